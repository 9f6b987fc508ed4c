#include "ControllersConfig.h"
#include "UnitSimulator.h"
#include "WindowDriver.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>

namespace {

QLineEdit *PowerEdit(WindowDriver &w, int luminaire)
{
    return w.Find<QLineEdit>(qPrintable(QStringLiteral("EditBalast%1").arg(luminaire + 1)));
}

bool RedFrame(WindowDriver &w)
{
    return w.Find<QWidget>("PanelWrite")->isVisible();
}

// Slot 0 with powers 10, 11, ... 73 and logging off, on the logging page.
void FillLoggerUnit(WindowDriver &w)
{
    FillEditorUnits(w, 2);
    TControllersConfig &store = w.Store();
    for (int luminaire = 0; luminaire < LuminaireCount; ++luminaire)
        store.set_max_powers(luminaire, quint16(10 + luminaire));
    w.SelectLine(0);
    ShowEditorPage(w, EditorPages::Logger);
}

} // namespace

class TestLoggerPage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showFillsFromReadUnit()
    {
        UnitSimulator unit;
        QVERIFY(unit.Listen(QHostAddress::LocalHost, 0));
        unit.Unit().set_max_powers(63, 65535);
        WindowDriver w;
        QVERIFY(w.WaitShown());
        QVERIFY(w.RunJob([&] { w.AddRead(QStringLiteral("127.0.0.1"), unit.Port()); }));
        ShowEditorPage(w, EditorPages::Logger);

        QVERIFY(w.Find<QCheckBox>("CheckBoxActive")->isChecked());
        for (int luminaire = 0; luminaire < LuminaireCount; ++luminaire) {
            QCOMPARE(PowerEdit(w, luminaire)->text(),
                     QString::number(unit.Record().max_powers[luminaire]));
            QCOMPARE(w.Find<QLabel>(qPrintable(QStringLiteral("LabelBalast%1").arg(luminaire + 1)))
                         ->text(),
                     QString::number(luminaire));
        }
        QCOMPARE(PowerEdit(w, 1)->text(), QStringLiteral("54"));
        QCOMPARE(PowerEdit(w, 63)->text(), QStringLiteral("65535"));
        // Eight rows of eight, luminaire 0 at the top left, numbers rising to the right.
        QCOMPARE(PowerEdit(w, 1)->y(), PowerEdit(w, 0)->y());
        QVERIFY(PowerEdit(w, 1)->x() > PowerEdit(w, 0)->x());
        QCOMPARE(PowerEdit(w, 8)->x(), PowerEdit(w, 0)->x());
        QVERIFY(PowerEdit(w, 8)->y() > PowerEdit(w, 0)->y());
        QCOMPARE(PowerEdit(w, 63)->x(), PowerEdit(w, 7)->x());
        QVERIFY(!RedFrame(w));
        QVERIFY(!w.Site().IsUnwritten(0, LoggerSection));
        QVERIFY(w.Find<QPushButton>("ButtonEraseLogData")->isEnabled());
    }

    void powerEdit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("stored");
        QTest::newRow("230") << "230"
                             << "230" << 230;
        QTest::newRow("highest") << "65535"
                                 << "65535" << 65535;
        QTest::newRow("zero") << "0"
                              << "0" << 0;
        QTest::newRow("65536 is refused") << "65536"
                                          << "15" << 15;
        QTest::newRow("99999 is refused") << "99999"
                                          << "15" << 15;
        QTest::newRow("empty is refused") << ""
                                          << "15" << 15;
        QTest::newRow("letters cannot be typed") << "2a3"
                                                 << "23" << 23;
        QTest::newRow("six digits are cut to five") << "123456"
                                                    << "12345" << 12345;
    }
    void powerEdit()
    {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillLoggerUnit(w);
        w.Type("EditBalast6", typed);
        QTEST(PowerEdit(w, 5)->text(), "shown");
        QCOMPARE(int(w.Store().max_powers(5)), stored);
        QCOMPARE(w.Store().max_powers(4), quint16(14));
        QCOMPARE(w.Store().max_powers(6), quint16(16));
        QVERIFY(TErrorDlg::AnsweredQuestions().isEmpty()); // refused silently
        // Shown again from the record, the power is what was stored.
        ShowEditorPage(w, EditorPages::Clock);
        ShowEditorPage(w, EditorPages::Logger);
        QCOMPARE(PowerEdit(w, 5)->text(), QString::number(stored));
    }

    void typedPowerMarksLoggerSection()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillLoggerUnit(w);
        QVERIFY(!w.Site().IsModified());
        w.Type("EditBalast1", QStringLiteral("100"));
        QVERIFY(RedFrame(w));
        QVERIFY(w.Site().IsUnwritten(0, LoggerSection));
        QVERIFY(!w.Site().IsUnwritten(0, ClockSection));
        QVERIFY(w.Site().IsModified());
        w.SelectLine(1);
        QVERIFY(!RedFrame(w)); // the other unit's own flag
        w.SelectLine(0);
        QVERIFY(RedFrame(w));
    }

    void loggingSwitch()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillLoggerUnit(w);
        QVERIFY(!w.Find<QCheckBox>("CheckBoxActive")->isChecked());
        Tick(w, "CheckBoxActive");
        QCOMPARE(w.Store().active(), quint16(1));
        QVERIFY(RedFrame(w));
        QVERIFY(w.Site().IsModified());
        Tick(w, "CheckBoxActive");
        QCOMPARE(w.Store().active(), quint16(0));
    }

    void setAllPowers()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillLoggerUnit(w);
        w.Type("EditBalastAll", QStringLiteral("100"));
        QVERIFY(!RedFrame(w)); // the value for all is no edit of the unit
        QVERIFY(!w.Site().IsModified());
        w.Click("ButtonBalastAll");
        for (int luminaire = 0; luminaire < LuminaireCount; ++luminaire) {
            QCOMPARE(PowerEdit(w, luminaire)->text(), QStringLiteral("100"));
            QCOMPARE(w.Store().max_powers(luminaire), quint16(100));
        }
        QVERIFY(RedFrame(w));
        QVERIFY(w.Site().IsUnwritten(0, LoggerSection));
        QVERIFY(w.Site().IsModified());
        QCOMPARE(w.Store().Record(1).max_powers[0], quint16(0)); // the current unit only

        // The value for all stays across pages and units.
        w.SelectLine(1);
        ShowEditorPage(w, EditorPages::Routing);
        ShowEditorPage(w, EditorPages::Logger);
        QCOMPARE(w.Find<QLineEdit>("EditBalastAll")->text(), QStringLiteral("100"));
    }

    void valueForAllRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("told");
        QTest::newRow("above 65535 brings the previous text back") << "99999"
                                                                   << ""
                                                                   << "" << true;
        QTest::newRow("empty") << ""
                               << ""
                               << "" << true;
        QTest::newRow("pasted text that is no number") << ""
                                                       << "12kW"
                                                       << "12kW" << true;
    }
    void valueForAllRefused()
    {
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillLoggerUnit(w);
        w.Type("EditBalastAll", typed);
        if (!pasted.isEmpty())
            w.Find<QLineEdit>("EditBalastAll")->setText(pasted);
        QTEST(w.Find<QLineEdit>("EditBalastAll")->text(), "shown");
        w.Click("ButtonBalastAll");
        const auto told = TErrorDlg::LastQuestion();
        QTEST(told.has_value(), "told");
        QCOMPARE(told->caption, QStringLiteral("Chyba"));
        QVERIFY(!told->lines.join(u' ').trimmed().isEmpty());
        for (int luminaire = 0; luminaire < LuminaireCount; ++luminaire)
            QCOMPARE(w.Store().max_powers(luminaire), quint16(10 + luminaire));
        QCOMPARE(PowerEdit(w, 0)->text(), QStringLiteral("10"));
        QVERIFY(!RedFrame(w));
        QVERIFY(!w.Site().IsModified());
    }

    void writeAfterSetAllReachesUnit()
    {
        UnitSimulator unit;
        QVERIFY(unit.Listen(QHostAddress::LocalHost, 0));
        WindowDriver w;
        QVERIFY(w.WaitShown());
        QVERIFY(w.RunJob([&] { w.AddRead(QStringLiteral("127.0.0.1"), unit.Port()); }));
        ShowEditorPage(w, EditorPages::Logger);
        w.Type("EditBalastAll", QStringLiteral("100"));
        w.Click("ButtonBalastAll");
        Tick(w, "CheckBoxActive");
        QVERIFY(RedFrame(w));

        unit.ClearReceivedFrames();
        QVERIFY(w.RunJob([&] { w.Click("ButtonWrite"); }));
        // The write and the read that checks it.
        QCOMPARE(unit.ReceivedFrames().size(), 67 + 65);
        QCOMPARE(unit.AppliedWrites(), 1);
        for (int luminaire = 0; luminaire < LuminaireCount; ++luminaire)
            QCOMPARE(unit.Record().max_powers[luminaire], quint16(100));
        QCOMPARE(unit.Record().active, quint16(0));
        QVERIFY(!w.Site().IsUnwritten(0, LoggerSection));
        QVERIFY(!RedFrame(w));
    }

    void eraseQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("erased");
        QTest::newRow("Pokračovať erases") << int(TErrorDlg::ResultOk) << 1;
        QTest::newRow("Zrušiť starts nothing") << int(TErrorDlg::ResultCancel) << 0;
    }
    void eraseQuestion()
    {
        QFETCH(int, answer);
        QFETCH(int, erased);
        UnitSimulator unit;
        QVERIFY(unit.Listen(QHostAddress::LocalHost, 0));
        WindowDriver w;
        QVERIFY(w.WaitShown());
        QVERIFY(w.RunJob([&] { w.AddRead(QStringLiteral("127.0.0.1"), unit.Port()); }));
        // Edits of two sections are pending.
        ShowEditorPage(w, EditorPages::Routing);
        w.Click("ButtonResetTables");
        ShowEditorPage(w, EditorPages::Logger);
        Tick(w, "CheckBoxActive");
        unit.ClearReceivedFrames();
        const int jobs = w.JobsFinished();

        TErrorDlg::SetNextAnswer(answer);
        w.Click("ButtonEraseLogData");
        const auto question = TErrorDlg::LastQuestion();
        QVERIFY(question);
        QVERIFY(question->red);
        QCOMPARE(question->caption, QStringLiteral("Správa"));
        QCOMPARE(question->lines,
                 QStringList{QStringLiteral("Všetky zaznamenané údaje budú vymazané.")});
        QVERIFY(w.WaitJobsFinished(jobs + erased));
        QCOMPARE(unit.EraseCount(), erased);
        // Erasing the log writes no section: the edits are still to be written either way.
        QVERIFY(w.Site().IsUnwritten(0, RoutingSection));
        QVERIFY(w.Site().IsUnwritten(0, LoggerSection));
        QVERIFY(RedFrame(w));

        // A job after it finds the erase done or never started.
        QVERIFY(w.RunJob([&] { w.Click("ButtonWrite"); }));
        QCOMPARE(w.JobsFinished(), jobs + erased + 1);
        QCOMPARE(unit.EraseCount(), erased);
        QCOMPARE(unit.ReceivedFrames().size(), erased + 67 + 65); // the write and its read-back
    }
};

QTEST_MAIN(TestLoggerPage)
#include "TestLoggerPage.moc"
