#include "BcdClock.h"
#include "ControllersConfig.h"
#include "LinkFrame.h"
#include "RTCPage.h"
#include "UnitSimulator.h"
#include "WindowDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>

namespace {

using Rule = TControllersConfig::Rule;

QRadioButton *ModeButton(WindowDriver &w, int mode)
{
    return w.Find<QGroupBox>("RadioGroupDateTime")->findChildren<QRadioButton *>().value(mode);
}

QString Shown(WindowDriver &w, const char *comboName)
{
    return w.Find<QComboBox>(comboName)->currentText();
}

bool RedFrame(WindowDriver &w)
{
    return w.Find<QWidget>("PanelWrite")->isVisible();
}

// year, month, weekday, day, hour, minute
QList<int> Parts(const TransitionRule &rule)
{
    return {rule.year, rule.month, rule.weekday, rule.day, rule.hour, rule.minute};
}

const TransitionRule SummerBegins{0, 3, 0, 5, 2, 0};
const TransitionRule SummerEnds{0, 10, 0, 5, 3, 0};
const QDate SomeDate(2024, 5, 6);
const QTime SomeTime(7, 8, 9);

// Slot 0 without NTP, its clock as last read, last Sundays of March and October every year.
void FillClockUnit(WindowDriver &w)
{
    FillEditorUnits(w, 1);
    TControllersConfig &store = w.Store();
    store.set_clock_date(SomeDate);
    store.set_clock_time(SomeTime);
    store.set_dlt_begin(SummerBegins);
    store.set_dlt_end(SummerEnds);
    w.SelectLine(0);
    ShowEditorPage(w, EditorPages::Clock);
}

} // namespace

class TestRTCPage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showFillsFromReadUnit()
    {
        UnitSimulator unit;
        QVERIFY(unit.Listen(QHostAddress::LocalHost, 0));
        WindowDriver w;
        QVERIFY(w.WaitShown());
        QVERIFY(w.RunJob([&] { w.AddRead(QStringLiteral("127.0.0.1"), unit.Port()); }));
        ShowEditorPage(w, EditorPages::Clock);
        const TControllersConfig &store = w.Store();

        QVERIFY(ModeButton(w, 3)->isChecked());
        QVERIFY(w.Find<QLineEdit>("EditNTPServer")->isEnabled());
        QCOMPARE(w.Find<QLineEdit>("EditNTPServer")->text(), QStringLiteral("sk.pool.ntp.org"));
        QVERIFY(!w.Find<QDateEdit>("DatePicker")->isEnabled());
        QVERIFY(!w.Find<QTimeEdit>("TimePicker")->isEnabled());
        QVERIFY(store.clock_date().isValid());
        QCOMPARE(w.Find<QDateEdit>("DatePicker")->date(), store.clock_date());
        QCOMPARE(w.Find<QTimeEdit>("TimePicker")->time(), store.clock_time());
        QCOMPARE(Shown(w, "ComboBoxPlusMinus"), QStringLiteral("+"));
        QCOMPARE(Shown(w, "ComboBoxHour"), QStringLiteral("1"));
        QCOMPARE(Shown(w, "ComboBoxMinute"), QStringLiteral("00"));
        QVERIFY(w.Find<QCheckBox>("CheckBoxAutomaticDLTime")->isChecked());
        QVERIFY(w.Find<QCheckBox>("CheckBoxDLYear")->isChecked());
        QVERIFY(!w.Find<QLineEdit>("EditDLYear")->isEnabled());
        QCOMPARE(w.Find<QLineEdit>("EditDLYear")->text(), QStringLiteral("0"));
        QCOMPARE(Shown(w, "ComboBoxDLBMonth"), QStringLiteral("Marec"));
        QCOMPARE(Shown(w, "ComboBoxDLBDay"), QStringLiteral("5."));
        QCOMPARE(Shown(w, "ComboBoxDLBWeekDay"), QStringLiteral("Nedeľa"));
        QCOMPARE(Shown(w, "ComboBoxDLBHour"), QStringLiteral("2"));
        QCOMPARE(Shown(w, "ComboBoxDLBMinute"), QStringLiteral("00"));
        QCOMPARE(Shown(w, "ComboBoxDLEMonth"), QStringLiteral("Október"));
        QCOMPARE(Shown(w, "ComboBoxDLEWeekDay"), QStringLiteral("Nedeľa"));
        QCOMPARE(Shown(w, "ComboBoxDLEHour"), QStringLiteral("3"));
        QVERIFY(!RedFrame(w));
        QVERIFY(!w.Find<QPushButton>("ButtonResetTables")->isVisible());
        // Filling the page changed nothing.
        QCOMPARE(store.server_enebled(), 1u);
        QCOMPARE(store.time_zone(), -60);
        QCOMPARE(store.dlt_begin(), SummerBegins);
        QCOMPARE(store.dlt_end(), SummerEnds);
        QVERIFY(!w.Site().IsUnwritten(0, ClockSection));
    }

    // A unit without NTP shows "Nechať aktuálny čas"; when that is a change of the choice, the
    // unit's clock is left alone by the next write: its date becomes unset.
    void unitWithoutNtpClearsClockOnlyWhenModeChanges()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillEditorUnits(w, 3);
        TControllersConfig &store = w.Store();
        for (int slot = 0; slot < 3; ++slot) {
            store.SetCurrentIndex(slot);
            store.set_server_enebled(slot == 0 ? 1 : 0);
            store.set_clock_date(SomeDate.addDays(slot));
            store.set_clock_time(SomeTime);
        }
        w.SelectLine(0);
        ShowEditorPage(w, EditorPages::Clock);
        QVERIFY(ModeButton(w, 3)->isChecked());

        w.SelectLine(1);
        QVERIFY(ModeButton(w, 0)->isChecked());
        QVERIFY(!store.clock_date().isValid());
        QCOMPARE(store.clock_time(), QTime(0, 0));
        auto *date = w.Find<QDateEdit>("DatePicker");
        QVERIFY2(date->text().trimmed().isEmpty(), qPrintable(date->text())); // no false date
        QCOMPARE(w.Find<QTimeEdit>("TimePicker")->time(), QTime(0, 0));
        QVERIFY(!date->isEnabled());
        QVERIFY(!w.Find<QLineEdit>("EditNTPServer")->isEnabled());

        w.SelectLine(2);
        QCOMPARE(store.clock_date(), SomeDate.addDays(2));
        QCOMPARE(store.clock_time(), SomeTime);
        QCOMPARE(date->date(), SomeDate.addDays(2));

        QCOMPARE(store.Record(0).clock_date, SomeDate);
        QCOMPARE(store.Record(0).server_enebled, 1u);
        QVERIFY(!RedFrame(w));
        QVERIFY(!w.Site().IsModified());
    }

    void modeChoice_data()
    {
        QTest::addColumn<QList<int>>("modes");
        QTest::addColumn<bool>("dateKept");
        QTest::addColumn<bool>("pickersEnabled");
        QTest::addColumn<bool>("serverEnabled");
        QTest::newRow("computer time") << QList<int>{1} << false << false << false;
        QTest::newRow("manual") << QList<int>{2} << true << true << false;
        QTest::newRow("NTP") << QList<int>{3} << true << false << true;
        QTest::newRow("manual, then keep") << QList<int>{2, 0} << false << false << false;
        QTest::newRow("NTP, then manual") << QList<int>{3, 2} << true << true << false;
    }
    void modeChoice()
    {
        QFETCH(QList<int>, modes);
        QFETCH(bool, dateKept);
        QFETCH(bool, pickersEnabled);
        QFETCH(bool, serverEnabled);
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillClockUnit(w);
        const TControllersConfig &store = w.Store();
        QCOMPARE(store.clock_date(), SomeDate); // already "Nechať aktuálny čas": kept
        for (int mode : modes)
            Tick(ModeButton(w, mode));

        QCOMPARE(store.clock_date().isValid(), dateKept);
        QCOMPARE(store.clock_time(), dateKept ? SomeTime : QTime(0, 0));
        QCOMPARE(w.Find<QDateEdit>("DatePicker")->isEnabled(), pickersEnabled);
        QCOMPARE(w.Find<QTimeEdit>("TimePicker")->isEnabled(), pickersEnabled);
        QCOMPARE(w.Find<QLineEdit>("EditNTPServer")->isEnabled(), serverEnabled);
        QCOMPARE(store.server_enebled(), serverEnabled ? 1u : 0u);
        QCOMPARE(w.Editor()->findChild<RTCPage *>()->SetsComputerTime(),
                 modes.constLast() == RTCPage::ModeComputerTime);
        // The mode decides what a write sends: the section is edited.
        QVERIFY(RedFrame(w));
        QVERIFY(w.Site().IsUnwritten(0, ClockSection));
        QVERIFY(w.Site().IsModified());
    }

    void pickersStoreDateAndTime()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillClockUnit(w);
        Tick(ModeButton(w, RTCPage::ModeManual));
        const TControllersConfig &store = w.Store();
        auto *date = w.Find<QDateEdit>("DatePicker");
        auto *time = w.Find<QTimeEdit>("TimePicker");

        date->setDate(QDate(2030, 12, 24));
        QCOMPARE(store.clock_date(), QDate(2030, 12, 24));
        QVERIFY(RedFrame(w));
        QVERIFY(w.Site().IsUnwritten(0, ClockSection));
        QVERIFY(w.Site().IsModified());
        time->setTime(QTime(13, 45, 7));
        QCOMPARE(store.clock_time(), QTime(13, 45, 7));

        // The blank step below the first date stands for no date.
        date->setDate(date->minimumDate());
        QVERIFY(!store.clock_date().isValid());
        QVERIFY(date->text().trimmed().isEmpty());
    }

    void ntpServerName()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillClockUnit(w);
        Tick(ModeButton(w, RTCPage::ModeNtp));
        w.Type("EditNTPServer", QStringLiteral("čas.example.sk-and-a-long-tail-beyond"));
        QCOMPARE(w.Store().server_name(), QStringLiteral("čas.example.sk-and-a-long-tail"));
        QVERIFY(RedFrame(w));
        QVERIFY(w.Site().IsModified());
    }

    // sign item ("+", "-"), hour item, minute item and the stored bias, both ways.
    void timeZone_data()
    {
        QTest::addColumn<int>("sign");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("stored");
        QTest::newRow("UTC+1:00") << 0 << 1 << 0 << -60;
        QTest::newRow("UTC-2:30") << 1 << 2 << 6 << 150;
        QTest::newRow("UTC+0:00") << 0 << 0 << 0 << 0;
        QTest::newRow("UTC+12:55") << 0 << 12 << 11 << -775;
        QTest::newRow("UTC-12:55") << 1 << 12 << 11 << 775;
    }
    void timeZone()
    {
        QFETCH(int, sign);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(int, stored);
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillClockUnit(w);
        TControllersConfig &store = w.Store();
        Choose(w, "ComboBoxPlusMinus", sign);
        Choose(w, "ComboBoxHour", hour);
        Choose(w, "ComboBoxMinute", minute);
        QCOMPARE(store.time_zone(), stored);
        QVERIFY(RedFrame(w));
        QVERIFY(w.Site().IsModified());

        // Shown again from the record: first another zone, then the one chosen.
        auto showZone = [&](int zone) {
            store.set_time_zone(zone);
            ShowEditorPage(w, EditorPages::Logger);
            ShowEditorPage(w, EditorPages::Clock);
            return QList<int>{w.Find<QComboBox>("ComboBoxPlusMinus")->currentIndex(),
                              w.Find<QComboBox>("ComboBoxHour")->currentIndex(),
                              w.Find<QComboBox>("ComboBoxMinute")->currentIndex()};
        };
        QCOMPARE(showZone(333), (QList<int>{1, 5, 6}));
        QCOMPARE(showZone(stored), (QList<int>{sign, hour, minute}));
    }

    void everyYearBox()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillClockUnit(w);
        const TControllersConfig &store = w.Store();
        auto *year = w.Find<QLineEdit>("EditDLYear");
        QVERIFY(w.Find<QCheckBox>("CheckBoxDLYear")->isChecked());

        Tick(w, "CheckBoxDLYear");
        QCOMPARE(year->text(), QStringLiteral("2015"));
        QVERIFY(year->isEnabled());
        QCOMPARE(store.dlt_begin().year, quint16(2015));
        QCOMPARE(store.dlt_end().year, quint16(2015));
        QVERIFY(RedFrame(w));
        QVERIFY(w.Site().IsModified());

        Tick(w, "CheckBoxDLYear");
        QCOMPARE(year->text(), QStringLiteral("0"));
        QVERIFY(!year->isEnabled());
        QCOMPARE(store.dlt_begin().year, quint16(0));
        QCOMPARE(store.dlt_end().year, quint16(0));

        Tick(w, "CheckBoxAutomaticDLTime");
        QCOMPARE(store.dst_dlt_change(), 1u);
        Tick(w, "CheckBoxAutomaticDLTime");
        QCOMPARE(store.dst_dlt_change(), 0u);
    }

    void yearEdit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("stored");
        QTest::newRow("2030") << "2030"
                              << "2030" << 2030;
        QTest::newRow("first year") << "2015"
                                    << "2015" << 2015;
        QTest::newRow("last year") << "2100"
                                   << "2100" << 2100;
        QTest::newRow("2101 is refused") << "2101"
                                         << "2020" << 2020;
        QTest::newRow("2014 is refused") << "2014"
                                         << "2020" << 2020;
        QTest::newRow("empty is refused") << ""
                                          << "2020" << 2020;
        QTest::newRow("letters cannot be typed") << "20a3"
                                                 << "2020" << 2020;
        QTest::newRow("five digits are cut to four") << "20456"
                                                     << "2045" << 2045;
    }
    void yearEdit()
    {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillEditorUnits(w, 1);
        TControllersConfig &store = w.Store();
        store.set_dlt_begin({2020, 3, 0, 5, 2, 0});
        store.set_dlt_end({2020, 10, 0, 5, 3, 0});
        w.SelectLine(0);
        ShowEditorPage(w, EditorPages::Clock);
        w.Type("EditDLYear", typed);
        QTEST(w.Find<QLineEdit>("EditDLYear")->text(), "shown");
        QCOMPARE(int(store.dlt_begin().year), stored);
        QCOMPARE(int(store.dlt_end().year), stored);
    }

    void yearOfUnitShownAfterEveryYearUnit()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillEditorUnits(w, 2);
        TControllersConfig &store = w.Store();
        store.SetCurrentIndex(1);
        store.set_dlt_begin({2020, 3, 0, 5, 2, 0});
        store.set_dlt_end({2020, 10, 0, 5, 3, 0});
        w.SelectLine(0);
        ShowEditorPage(w, EditorPages::Clock);
        QVERIFY(w.Find<QCheckBox>("CheckBoxDLYear")->isChecked());
        w.SelectLine(1);
        QVERIFY(!w.Find<QCheckBox>("CheckBoxDLYear")->isChecked());
        QCOMPARE(w.Find<QLineEdit>("EditDLYear")->text(), QStringLiteral("2020"));
        QVERIFY(w.Find<QLineEdit>("EditDLYear")->isEnabled());
        QCOMPARE(store.dlt_begin().year, quint16(2020));
        QCOMPARE(store.dlt_end().year, quint16(2020));
        QVERIFY(!RedFrame(w));
        QVERIFY(!w.Site().IsModified());
    }

    void ruleBoxes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("item");
        QTest::addColumn<QList<int>>("begin"); // year, month, weekday, day, hour, minute
        QTest::addColumn<QList<int>>("end");
        const QList<int> begin = Parts(SummerBegins);
        const QList<int> end = Parts(SummerEnds);
        QTest::newRow("begin month December")
            << "ComboBoxDLBMonth" << 11 << QList<int>{0, 12, 0, 5, 2, 0} << end;
        QTest::newRow("end in the first week")
            << "ComboBoxDLEDay" << 0 << begin << QList<int>{0, 10, 0, 1, 3, 0};
        QTest::newRow("Saturday is 6")
            << "ComboBoxDLBWeekDay" << 5 << QList<int>{0, 3, 6, 5, 2, 0} << end;
        QTest::newRow("Monday is 1")
            << "ComboBoxDLEWeekDay" << 0 << begin << QList<int>{0, 10, 1, 5, 3, 0};
        QTest::newRow("Sunday is 0") << "ComboBoxDLBWeekDay" << 6 << begin << end;
        QTest::newRow("end hour 23")
            << "ComboBoxDLEHour" << 23 << begin << QList<int>{0, 10, 0, 5, 23, 0};
        QTest::newRow("begin minute 55")
            << "ComboBoxDLBMinute" << 11 << QList<int>{0, 3, 0, 5, 2, 55} << end;
    }
    void ruleBoxes()
    {
        QFETCH(QString, box);
        QFETCH(int, item);
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillClockUnit(w);
        Choose(w, qPrintable(box), item);
        QTEST(Parts(w.Store().dlt_begin()), "begin");
        QTEST(Parts(w.Store().dlt_end()), "end");
        QVERIFY(RedFrame(w));
        QVERIFY(w.Site().IsUnwritten(0, ClockSection));
        QVERIFY(w.Site().IsModified());
    }

    void writeWithComputerTimeSetsUnitClock()
    {
        UnitSimulator unit;
        QVERIFY(unit.Listen(QHostAddress::LocalHost, 0));
        WindowDriver w;
        QVERIFY(w.WaitShown());
        QVERIFY(w.RunJob([&] { w.AddRead(QStringLiteral("127.0.0.1"), unit.Port()); }));
        unit.SetClock(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
        ShowEditorPage(w, EditorPages::Clock);
        Choose(w, "ComboBoxPlusMinus", 1);
        Choose(w, "ComboBoxHour", 2);
        Choose(w, "ComboBoxMinute", 6);
        Choose(w, "ComboBoxDLEMonth", 8);
        Tick(ModeButton(w, RTCPage::ModeComputerTime));

        unit.ClearReceivedFrames();
        // The unit gets the computer's clock of the moment of the click, to the second.
        const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
        QVERIFY(w.RunJob([&] { w.Click("ButtonWrite"); }));
        const QDateTime after = QDateTime::currentDateTime();

        QCOMPARE(unit.ReceivedFrames().size(), 12 + 9); // the write and its read-back
        QCOMPARE(unit.AppliedWrites(), 1);
        QCOMPARE(unit.Record().time_zone, 150);
        QCOMPARE(unit.Record().server_enebled, 0u);
        QCOMPARE(unit.Record().dlt_end.month, quint16(9));
        LinkFrame dateItem;
        dateItem.Assign(unit.ReceivedFrames().at(1 + 8));
        QCOMPARE(dateItem.item(), quint8(8));
        const QDate sent = DateFromBcdWord(dateItem.DataU32(0));
        QVERIFY(sent >= before.date() && sent <= after.date());
        const QDateTime clock = unit.Clock();
        QVERIFY2(clock >= before && clock <= QDateTime::currentDateTime(),
                 qPrintable(clock.toString(Qt::ISODate)));
        QVERIFY(!w.Site().IsUnwritten(0, ClockSection));
        QVERIFY(!RedFrame(w));
    }
};

QTEST_MAIN(TestRTCPage)
#include "TestRTCPage.moc"
