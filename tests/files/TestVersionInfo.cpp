/*
 * Checks what TVersionInfo reads from version information, first the program's own and then blocks
 * written out by hand. A block is a run of lines, each a path, an equals sign and a value. The
 * translation list names the tables, and the getters are expected to answer from the table named
 * first. Every test builds its own object, so none depends on another having run.
 * QTEST_GUILESS_MAIN is enough, as nothing here needs a window.
 */
#include <QTest>

#include <VersionInfo.h>

class TestVersionInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void programCarriesItsVersion();
    void firstTranslationOnly();
    void keysOfTheBlock();
    void withoutTranslationsNothingIsRead_data();
    void withoutTranslationsNothingIsRead();
};

void TestVersionInfo::programCarriesItsVersion()
{
    // Built without a block, the object answers with the program's own data, so these literals
    // have to change together with the program's version. The file and product versions differ in
    // the last number, 8 against 0, which exposes a getter that reads the other's key.
    const TVersionInfo info;
    QVERIFY(info.Valid());
    QCOMPARE(info.ProductName(), QStringLiteral("Lumivar konfigurátor riadiacej jednotky"));
    QCOMPARE(info.FileVersion(), QStringLiteral("1.0.0.8"));
    QCOMPARE(info.ProductVersion(), QStringLiteral("1.0.0.0"));
    QVERIFY(!info.CompanyName().isEmpty());
    // A field the program leaves out gives an empty string and does not make the object invalid.
    QVERIFY(info.FileDescription().isEmpty());
    QVERIFY(info.InternalName().isEmpty());
    QVERIFY(info.LegalCopyright().isEmpty());
    QVERIFY(info.LegalTrademarks().isEmpty());
    QVERIFY(info.OriginalFilename().isEmpty());
    QVERIFY(info.Comments().isEmpty());
}

void TestVersionInfo::firstTranslationOnly()
{
    const TVersionInfo info(
        QByteArrayLiteral("\\VarFileInfo\\Translation=040904b0 041b04e2\n"
                          "\\StringFileInfo\\041b04e2\\ProductName=Slovenský názov\n"
                          "\\StringFileInfo\\041b04e2\\FileVersion=9.9.9.9\n"
                          "\\StringFileInfo\\041b04e2\\Comments=len po slovensky\n"
                          "\\StringFileInfo\\040904b0\\ProductName=English name\n"
                          "\\StringFileInfo\\040904b0\\FileVersion=1.2.3.4\n"));
    QVERIFY(info.Valid());
    QCOMPARE(info.ProductName(), QStringLiteral("English name"));
    QCOMPARE(info.FileVersion(), QStringLiteral("1.2.3.4"));
    // Absent from the first table, so empty even though another table has it.
    QVERIFY(info.Comments().isEmpty());
}

void TestVersionInfo::keysOfTheBlock()
{
    // Lines end in CR LF here, so a carriage return left on a value would fail the comparisons.
    // The values are all different, so that two swapped keys show.
    const TVersionInfo info(QByteArrayLiteral("\\VarFileInfo\\Translation=041b04e2\r\n"
                                              "\\StringFileInfo\\041b04e2\\CompanyName=A=B\r\n"
                                              "\\StringFileInfo\\041b04e2\\FileDescription=1\r\n"
                                              "\\StringFileInfo\\041b04e2\\InternalName=2\r\n"
                                              "\\StringFileInfo\\041b04e2\\LegalCopyright=3\r\n"
                                              "\\StringFileInfo\\041b04e2\\LegalTrademarks=4\r\n"
                                              "\\StringFileInfo\\041b04e2\\OriginalFilename=5\r\n"
                                              "\\StringFileInfo\\041b04e2\\Comments=6\r\n"));
    QVERIFY(info.Valid());
    // Only the first equals sign divides path from value; the second one stays in the text.
    QCOMPARE(info.CompanyName(), QStringLiteral("A=B"));
    QCOMPARE(info.FileDescription(), QStringLiteral("1"));
    QCOMPARE(info.InternalName(), QStringLiteral("2"));
    QCOMPARE(info.LegalCopyright(), QStringLiteral("3"));
    QCOMPARE(info.LegalTrademarks(), QStringLiteral("4"));
    QCOMPARE(info.OriginalFilename(), QStringLiteral("5"));
    QCOMPARE(info.Comments(), QStringLiteral("6"));
    QVERIFY(info.ProductName().isEmpty());
    QVERIFY(info.FileVersion().isEmpty());
}

void TestVersionInfo::withoutTranslationsNothingIsRead_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::newRow("no version information") << QByteArray();
    // The table is there, but with no list to name it the product name must stay empty.
    QTest::newRow("no translation list")
        << QByteArrayLiteral("\\StringFileInfo\\041b04e2\\ProductName=Názov\n");
    QTest::newRow("empty translation list")
        << QByteArrayLiteral("\\VarFileInfo\\Translation=\n"
                             "\\StringFileInfo\\041b04e2\\ProductName=Názov\n");
}

void TestVersionInfo::withoutTranslationsNothingIsRead()
{
    QFETCH(QByteArray, block);
    const TVersionInfo info(block);
    QVERIFY(!info.Valid());
    QVERIFY(info.ProductName().isEmpty());
    QVERIFY(info.FileVersion().isEmpty());
    QVERIFY(info.CompanyName().isEmpty());
}

QTEST_GUILESS_MAIN(TestVersionInfo)
#include "TestVersionInfo.moc"
