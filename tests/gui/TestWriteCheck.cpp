// A write from the editor is read back: a unit that did not keep it leaves the section to be
// written and the user is told which fields differ.

#include "EditorSection.h"
#include "UnitSimulator.h"
#include "WindowDriver.h"

#include <QTest>

class TestWriteCheck final : public QObject
{
    Q_OBJECT

    UnitSimulator *unit = nullptr;

private Q_SLOTS:
    void init()
    {
        unit = new UnitSimulator(this);
        QVERIFY(unit->Listen(QHostAddress::LocalHost, 0));
    }
    void cleanup()
    {
        delete unit;
        unit = nullptr;
        TErrorDlg::ClearNextAnswer();
    }

    void writeTheUnitDidNotKeepStaysUnwritten_data()
    {
        QTest::addColumn<bool>("ignoreWrites");
        QTest::addColumn<bool>("unwritten");
        QTest::addColumn<QStringList>("told");

        QTest::newRow("kept") << false << false << QStringList();
        QTest::newRow("not kept")
            << true << true
            << QStringList{QStringLiteral("po zápise neobsahuje zapísané hodnoty:"),
                           QStringLiteral("mask: zapísané 255.255.0.0, v jednotke 255.255.255.0")};
    }
    void writeTheUnitDidNotKeepStaysUnwritten()
    {
        QFETCH(bool, ignoreWrites);
        QFETCH(bool, unwritten);
        QFETCH(QStringList, told);

        WindowDriver w;
        QVERIFY(w.WaitShown());
        QVERIFY(w.RunJob([&] { w.AddRead(QStringLiteral("127.0.0.1"), unit->Port()); }));
        QVERIFY(TErrorDlg::AnsweredQuestions().isEmpty());
        const int slot = w.Store().CurrentIndex();
        ShowEditorPage(w, EditorPages::Addresses);
        w.Type("EditMask", QStringLiteral("255.255.0.0"));
        QVERIFY(w.Site().IsUnwritten(slot, AddressesSection));
        unit->SetIgnoreWrites(ignoreWrites);

        QVERIFY(w.RunJob([&] { w.Click("ButtonWrite"); }));

        QCOMPARE(w.Site().IsUnwritten(slot, AddressesSection), unwritten);
        QCOMPARE(w.Find<QWidget>("PanelWrite")->isVisible(), unwritten);
        if (told.isEmpty()) {
            QCoreApplication::processEvents(); // a message would be shown after the end step
            QVERIFY(TErrorDlg::AnsweredQuestions().isEmpty());
            QCOMPARE(unit->Unit().mask(), QStringLiteral("255.255.0.0"));
            return;
        }
        QTRY_VERIFY(TErrorDlg::LastQuestion().has_value());
        const QStringList lines = TErrorDlg::LastQuestion()->lines;
        QVERIFY2(lines.size() >= told.size(), qPrintable(lines.join(u'\n')));
        QVERIFY2(lines[0].endsWith(told[0]), qPrintable(lines.join(u'\n')));
        QVERIFY2(lines.contains(told[1]), qPrintable(lines.join(u'\n')));
    }
};

QTEST_MAIN(TestWriteCheck)
#include "TestWriteCheck.moc"
