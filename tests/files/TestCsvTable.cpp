// The comma-separated table a spreadsheet opens and saves (RFC 4180): what is quoted, what is
// read, and what is refused with its line.

#include "CsvTable.h"

#include <QTemporaryDir>
#include <QTest>

class TestCsvTable final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cellIsQuotedWhenItMustBe_data();
    void cellIsQuotedWhenItMustBe();
    void tableIsRead_data();
    void tableIsRead();
    void brokenTextIsRefusedWithItsLine_data();
    void brokenTextIsRefusedWithItsLine();
    void everyCellComesBackFromAFile();
};

void TestCsvTable::cellIsQuotedWhenItMustBe_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("plain") << QStringLiteral("Hala A") << QByteArray("Hala A");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("comma") << QStringLiteral("Hala A, vstup") << QByteArray("\"Hala A, vstup\"");
    QTest::newRow("quotes") << QStringLiteral("Hala \"A\"") << QByteArray("\"Hala \"\"A\"\"\"");
    QTest::newRow("line feed") << QStringLiteral("a\nb") << QByteArray("\"a\nb\"");
    QTest::newRow("carriage return") << QStringLiteral("a\rb") << QByteArray("\"a\rb\"");
    QTest::newRow("blank at the start") << QStringLiteral(" a") << QByteArray("\" a\"");
    QTest::newRow("blanks inside") << QStringLiteral("UTC + 2:00") << QByteArray("UTC + 2:00");
    QTest::newRow("diacritics") << QStringLiteral("Žilina") << QByteArray("\xc5\xbdilina");
}

void TestCsvTable::cellIsQuotedWhenItMustBe()
{
    QFETCH(QString, cell);
    QFETCH(QByteArray, written);

    CsvTable table;
    table.AppendRow({QStringLiteral("1"), cell});
    table.AppendRow({QStringLiteral("2"), QStringLiteral("x")});
    QCOMPARE(table.ToUtf8(), "1," + written + "\r\n2,x\r\n");
}

void TestCsvTable::tableIsRead_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QList<int>>("lines");

    const QList<QStringList> twoByTwo = {{QStringLiteral("a"), QStringLiteral("b")},
                                         {QStringLiteral("1"), QStringLiteral("2")}};
    QTest::newRow("CR LF") << QByteArray("a,b\r\n1,2\r\n") << twoByTwo << QList<int>{1, 2};
    QTest::newRow("LF") << QByteArray("a,b\n1,2\n") << twoByTwo << QList<int>{1, 2};
    QTest::newRow("no end of the last line")
        << QByteArray("a,b\r\n1,2") << twoByTwo << QList<int>{1, 2};
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf"
                                                   "a,b\r\n1,2\r\n")
                                     << twoByTwo << QList<int>{1, 2};
    QTest::newRow("empty lines") << QByteArray("a,b\r\n\r\n1,2\r\n\r\n") << twoByTwo
                                 << QList<int>{1, 3};
    QTest::newRow("empty fields") << QByteArray("a,,\r\n,\"\",x\r\n")
                                  << QList<QStringList>{{QStringLiteral("a"), QString(), QString()},
                                                        {QString(), QString(), QStringLiteral("x")}}
                                  << QList<int>{1, 2};
    QTest::newRow("quoted comma, quotes and line break")
        << QByteArray("n,v\r\n1,\"Hala \"\"A\"\",\r\nvstup\"\r\n2,x\r\n")
        << QList<QStringList>{{QStringLiteral("n"), QStringLiteral("v")},
                              {QStringLiteral("1"), QStringLiteral("Hala \"A\",\r\nvstup")},
                              {QStringLiteral("2"), QStringLiteral("x")}}
        << QList<int>{1, 2, 4};
    QTest::newRow("blanks kept") << QByteArray(" a , b \r\n")
                                 << QList<QStringList>{{QStringLiteral(" a "),
                                                        QStringLiteral(" b ")}}
                                 << QList<int>{1};
    QTest::newRow("nothing") << QByteArray() << QList<QStringList>{} << QList<int>{};
}

void TestCsvTable::tableIsRead()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QList<int>, lines);

    QString error = QStringLiteral("not cleared");
    const CsvTable table = CsvTable::FromUtf8(text, &error);
    QCOMPARE(error, QString());
    QCOMPARE(table.Rows(), rows);
    for (qsizetype row = 0; row < lines.size(); ++row)
        QCOMPARE(table.LineOf(row), lines[row]);
}

void TestCsvTable::brokenTextIsRefusedWithItsLine_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");

    QTest::newRow("quotes left open") << QByteArray("a,b\r\n1,\"Hala\r\n2,x\r\n")
                                      << QStringLiteral("riadok 2: úvodzovky poľa nie sú uzavreté");
    QTest::newRow("quote inside a plain field")
        << QByteArray("a,b\r\n1,Hala \"A\"\r\n")
        << QStringLiteral("riadok 2: úvodzovky v poli, ktoré nezačína úvodzovkami");
    QTest::newRow("text after the closing quote")
        << QByteArray("a,b\r\n1,\"x\ny\"z\r\n")
        << QStringLiteral("riadok 3: za uzatváracími úvodzovkami poľa nasleduje text");
    QTest::newRow("windows-1250") << QByteArray("a,b\r\n1,\x8a"
                                                "ala\r\n")
                                  << QStringLiteral("text nie je v kódovaní UTF-8");
}

void TestCsvTable::brokenTextIsRefusedWithItsLine()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);

    QString reason;
    const CsvTable table = CsvTable::FromUtf8(text, &reason);
    QVERIFY2(reason.startsWith(error), qPrintable(reason));
    QVERIFY(table.Rows().isEmpty());
}

void TestCsvTable::everyCellComesBackFromAFile()
{
    const QStringList cells = {QStringLiteral("Hala \"A\", vstup"),
                               QString(),
                               QStringLiteral("  s medzerami  "),
                               QStringLiteral("a\r\nb\nc\rd"),
                               QStringLiteral("\""),
                               QStringLiteral(","),
                               QStringLiteral("Žilina")};
    CsvTable table;
    table.AppendRow(cells);
    table.AppendRow(QStringList(cells.size(), QStringLiteral("x")));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("site.csv"));
    QVERIFY(table.Save(path).ok);

    FileResult loaded;
    const CsvTable back = CsvTable::Load(path, &loaded);
    QVERIFY2(loaded.ok, qPrintable(loaded.error));
    QCOMPARE(back.Rows(), table.Rows());
    QCOMPARE(back.LineOf(1), 5);

    const CsvTable missing = CsvTable::Load(dir.filePath(QStringLiteral("none.csv")), &loaded);
    QVERIFY(!loaded.ok);
    QVERIFY2(loaded.error.contains(QStringLiteral("none.csv")), qPrintable(loaded.error));
}

QTEST_GUILESS_MAIN(TestCsvTable)
#include "TestCsvTable.moc"
