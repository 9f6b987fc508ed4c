/*
 * Shows the About box with given version information and reads its labels back, then clicks its
 * logos and checks which pages were requested. Widgets are found by object name, so renaming one
 * in the box breaks these tests. The clicks start no real browser: a URL handler for https passes
 * each address to a BrowserStandIn, whose list is examined afterwards.
 */
#include "AboutBox.h"
#include "VersionInfo.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>

// Stands in for the browser: records the pages the box asks to open.
class BrowserStandIn final : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public Q_SLOTS:
    // QDesktopServices calls this by its name, given as a string, so it must remain a slot that
    // takes one QUrl.
    void Open(const QUrl &url) { opened << url; }
};

class TestAboutBox final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void labelsComeFromVersionInformation_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("company");
        QTest::newRow("the program's own table")
            << QByteArray() << QStringLiteral("Lumivar konfigurátor riadiacej jednotky")
            << QStringLiteral("1.0.0.8") << QStringLiteral("Lumivar s.r.o.");
        // Only the second table has a company, so the expected company is empty: a missing field
        // is not filled from another translation.
        QTest::newRow("first of two translations")
            << QByteArray("\\VarFileInfo\\Translation=041b04e2 04090000\n"
                          "\\StringFileInfo\\041b04e2\\ProductName=Produkt\n"
                          "\\StringFileInfo\\041b04e2\\FileVersion=2.3.4.5\n"
                          "\\StringFileInfo\\04090000\\ProductName=Product\n"
                          "\\StringFileInfo\\04090000\\CompanyName=Maker Ltd\n")
            << QStringLiteral("Produkt") << QStringLiteral("2.3.4.5") << QString();
        // The block must not be empty, since an empty one selects the program's own table in the
        // test below. A lone x holds no translation list, and all three labels end up blank.
        QTest::newRow("no version information")
            << QByteArray("x") << QString() << QString() << QString();
    }
    void labelsComeFromVersionInformation()
    {
        QFETCH(QByteArray, block);
        const TVersionInfo version = block.isEmpty() ? TVersionInfo() : TVersionInfo(block);
        TAboutBox box(nullptr, version);
        QCOMPARE(box.windowTitle(), QStringLiteral("O programe"));
        QTEST(box.findChild<QLabel *>(QStringLiteral("LabelProductName"))->text(), "product");
        QTEST(box.findChild<QLabel *>(QStringLiteral("LabelFileVersion"))->text(), "version");
        QTEST(box.findChild<QLabel *>(QStringLiteral("LabelCopyright"))->text(), "company");
        QCOMPARE(box.findChild<QLabel *>(QStringLiteral("LabelVersion"))->text(),
                 QStringLiteral("Verzia"));
    }

    void logosOpenTheMakersPagesAndLeaveTheBoxOpen()
    {
        BrowserStandIn browser;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "Open");
        TAboutBox box(nullptr);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        for (const char *logo : {"MakerLogo", "LumivarLogo"}) {
            auto *label = box.findChild<QLabel *>(QString::fromLatin1(logo));
            QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
            QVERIFY(!label->pixmap().isNull());
            QTest::mouseClick(label, Qt::LeftButton);
        }
        // The handler is removed while browser, a local object, still exists. The clicks have been
        // handled by now, so the list is complete.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        // The count is checked first because at(0) and at(1) need two entries.
        QCOMPARE(browser.opened.size(), 2);
        QVERIFY(browser.opened.at(0) != browser.opened.at(1));
        QVERIFY(box.isVisible());
        QVERIFY(box.findChild<QPushButton *>(QStringLiteral("OKButton"))->isDefault());
    }
};

QTEST_MAIN(TestAboutBox)
#include "TestAboutBox.moc"
