#include "ControllersConfig.h"
#include "FileDialogs.h"
#include "IpAddressText.h"
#include "LinkJob.h"
#include "StuckListener.h"
#include "UnitSimulator.h"
#include "WindowDriver.h"

#include <QFile>
#include <QLabel>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString SampleName = QStringLiteral("Hala A – vstup, južná brána");

// A port on which nothing listens.
quint16 ClosedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Fills slots 0..count-1 as if their units had been read: address, own address, name.
void FillUnits(WindowDriver &w, int count)
{
    TControllersConfig &store = w.Store();
    for (int i = 0; i < count; ++i) {
        store.SetCurrentIndex(i);
        store.set_ip_address(QStringLiteral("10.0.0.%1").arg(i + 1));
        store.set_ip_port(50000);
        store.set_cu_ip_addr_plain(QStringLiteral("10.1.0.%1").arg(i + 1));
        store.set_location(QStringLiteral("Jednotka %1").arg(i));
        w.Site().RecordChanged(i);
    }
}

// Entry `entry` of slot `from` refers to slot `to`.
void Refer(WindowDriver &w, int from, int entry, int to)
{
    TControllersConfig &store = w.Store();
    store.SetCurrentIndex(to);
    const quint32 address = store.CuIpAddrPacked();
    store.SetCurrentIndex(from);
    store.set_router_address(entry, {address, 50004, quint8(to), 0});
}

} // namespace

class TestMainRoad final : public QObject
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
    }

    void readShowsProgressNameAndVersion()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        QSignalSpy progress(w.List(), &TControllersFrame::ProgressShown);
        QVERIFY(w.RunJob([&] { w.AddRead(QStringLiteral("127.0.0.1"), unit->Port()); }));

        // Every item shows its step; the titles come in the order of the read.
        QCOMPARE(progress.size(), 249);
        QStringList titles;
        for (const QList<QVariant> &step : progress) {
            if (titles.isEmpty() || titles.constLast() != step.at(0).toString())
                titles << step.at(0).toString();
        }
        QCOMPARE(titles, (QStringList{"Verzia", "Adresy ethernet a DALI", "Riadiace jednotky",
                                      "Smerovacia tabuľka", "Nastavenie a synchronizácia hodín",
                                      "Nastavenie zaznamenávania"}));
        QCOMPARE(progress.at(0).at(1).toString(), QStringLiteral("    1 / 1"));
        QCOMPARE(progress.at(1 + 13 + 16 + 144).at(1).toString(), QStringLiteral("  145 / 145"));

        QCOMPARE(w.Line(0).text(), SampleName);
        QCOMPARE(w.Find<QLineEdit>("EditLocation")->text(), SampleName);
        QCOMPARE(w.Find<QLineEdit>("EditVersion")->text(), QStringLiteral("  2.007"));
        QCOMPARE(w.Find<QLineEdit>("EditAddress")->text(), QStringLiteral("192.168.10.21"));
        QVERIFY(!w.Find<QLabel>("LabelTableName")->isVisible());
        QVERIFY(w.Find<QPushButton>("ButtonDelete")->isEnabled());
        QVERIFY(w.Find<QPushButton>("ButtonWrite")->isEnabled());
        QVERIFY(w.Site().IsModified());
        QVERIFY(TErrorDlg::AnsweredQuestions().isEmpty()); // nothing to report
        QCOMPARE(w.Store().ip_port(), unit->Port());
    }

    void addingKnownAddressReadsSameLine()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        QVERIFY(w.RunJob([&] { w.AddRead(QStringLiteral("127.0.0.1"), unit->Port()); }));
        w.SelectLine(3);
        QVERIFY(w.RunJob([&] {
            w.Type("EditIPAddress", QStringLiteral("127.0.0.1"));
            w.Type("EditPort", QString::number(unit->Port()));
            w.Click("ButtonAddRead");
        }));
        QCOMPARE(w.CurrentLine(), 0);
        QCOMPARE(w.Store().CurrentIndex(), 0);
        QVERIFY(w.Line(1).text().isEmpty());
        QCOMPARE(unit->AcceptedConnections(), 2);
    }

    void unreachableUnitKeepsItsAddress()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        const quint16 port = ClosedPort();
        w.AddRead(QStringLiteral("127.0.0.1"), port);
        // The worker connects; the error comes once its job has ended.
        QTRY_VERIFY(!w.Busy() && TErrorDlg::LastQuestion());
        const auto error = TErrorDlg::LastQuestion();
        QCOMPARE(error->caption, QStringLiteral("Chyba"));
        QVERIFY2(error->lines.join(u' ').contains(QStringLiteral("127.0.0.1:%1").arg(port)),
                 qPrintable(error->lines.join(u' ')));
        QVERIFY(!w.Busy());
        QVERIFY(!w.Site().IsModified());
        QCOMPARE(w.Store().ip_address(), QStringLiteral("127.0.0.1"));

        // Selecting the line again: address and port come back, but the unit was never read.
        w.SelectLine(5);
        w.SelectLine(0);
        QCOMPARE(w.Find<QLineEdit>("EditIPAddress")->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(w.Find<QLineEdit>("EditPort")->text(), QString::number(port));
        QVERIFY(w.Find<QPushButton>("ButtonMoveDown")->isEnabled());
        // The slot holds the unit by its address, read or not: a mistyped one can be deleted.
        QVERIFY(w.Find<QPushButton>("ButtonDelete")->isEnabled());
    }

    void connectWaitsBesideTheWindow()
    {
        StuckListener unreachable;
        if (!unreachable.IsStuck())
            QSKIP("this system answers every connect on loopback");
        WindowDriver w;
        QVERIFY(w.WaitShown());
        w.AddRead(QStringLiteral("127.0.0.1"), unreachable.Port());
        // Locked from the hand-over; the editor by the job's start step, before the connect ...
        QVERIFY(w.Busy());
        QVERIFY(!w.Find<QWidget>("EditIPAddress")->isEnabled());
        QTRY_VERIFY(!w.Find<QWidget>("PageControl")->isEnabled());
        // ... and the window goes on meanwhile.
        bool served = false;
        QTimer::singleShot(200, [&] { served = true; });
        QTRY_VERIFY(served);
        QVERIFY(w.Busy());
        // The connect's own limit ends it, with the error the user always got.
        QTRY_VERIFY_WITH_TIMEOUT(!w.Busy() && TErrorDlg::LastQuestion(), 10000);
        QVERIFY(TErrorDlg::LastQuestion()->lines.join(u' ').contains(
            QStringLiteral("Nepodarilo sa pripojiť k 127.0.0.1:%1").arg(unreachable.Port())));
        QVERIFY(w.Find<QWidget>("PageControl")->isEnabled());
    }

    void destroyingWindowDuringConnectEndsTheJob()
    {
        StuckListener unreachable;
        if (!unreachable.IsStuck())
            QSKIP("this system answers every connect on loopback");
        WindowDriver w;
        QVERIFY(w.WaitShown());
        w.AddRead(QStringLiteral("127.0.0.1"), unreachable.Port());
        QVERIFY(w.Busy());
        w.form.reset();
    }

    void newSlotFollowsInEditorWhenConnectionFails()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillUnits(w, 2);
        w.SelectLine(0);
        w.Type("EditPort", QString::number(ClosedPort()));
        w.Type("EditIPAddress", QStringLiteral("127.0.0.9"));
        w.Click("ButtonAddRead");
        QTRY_VERIFY(!w.Busy());
        QCOMPARE(w.CurrentLine(), 2);
        QCOMPARE(w.Store().CurrentIndex(), 2);
        QVERIFY(w.Find<QLineEdit>("EditLocation")->text().isEmpty()); // slot 2, not slot 0
    }

    void portEdit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("reported");
        QTest::newRow("highest port") << "65535" << 65535 << "65535" << false;
        QTest::newRow("above 65535 brings the stored port back")
            << "65536" << 50000 << "50000" << false;
        QTest::newRow("99999") << "99999" << 50000 << "50000" << false;
        QTest::newRow("empty is reported") << "" << 50000 << "" << true;
        QTest::newRow("letters cannot be typed") << "5a1" << 51 << "51" << false;
        QTest::newRow("six digits are cut to five") << "123456" << 12345 << "12345" << false;
    }
    void portEdit()
    {
        QFETCH(QString, typed);
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillUnits(w, 1);
        w.SelectLine(0);
        w.Type("EditPort", typed);
        QTEST(int(w.Store().ip_port()), "stored");
        QTEST(w.Find<QLineEdit>("EditPort")->text(), "shown");
        QTEST(TErrorDlg::LastQuestion().has_value(), "reported");
    }

    void moveUpAndDownKeepReferences()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillUnits(w, 4);
        Refer(w, 0, 0, 2);
        Refer(w, 3, 5, 1);
        w.SelectLine(2);
        w.Click("ButtonMoveUp");
        QCOMPARE(w.CurrentLine(), 1);
        QCOMPARE(w.Line(1).text(), QStringLiteral("Jednotka 2"));
        QCOMPARE(w.Line(2).text(), QStringLiteral("Jednotka 1"));
        QCOMPARE(w.Store().Record(0).router_address[0].index, quint8(1));
        QCOMPARE(w.Store().Record(3).router_address[5].index, quint8(2));
        QCOMPARE(w.Find<QLineEdit>("EditIPAddress")->text(), QStringLiteral("10.0.0.3"));

        w.SelectLine(0);
        QVERIFY(!w.Find<QPushButton>("ButtonMoveUp")->isEnabled());
        w.Click("ButtonMoveDown");
        QCOMPARE(w.CurrentLine(), 1);
        QCOMPARE(w.Store().Record(1).router_address[0].index, quint8(0)); // moved with its unit
        QCOMPARE(w.Line(0).text(), QStringLiteral("Jednotka 2"));
    }

    void deletingLineFiveOfTen()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillUnits(w, 10);
        Refer(w, 0, 0, 5);
        Refer(w, 0, 1, 6);
        w.SelectLine(5);

        TErrorDlg::SetNextAnswer(TErrorDlg::ResultCancel);
        w.Click("ButtonDelete");
        QCOMPARE(w.Line(5).text(), QStringLiteral("Jednotka 5"));

        TErrorDlg::SetNextAnswer(TErrorDlg::ResultOk);
        w.Click("ButtonDelete");
        const auto question = TErrorDlg::LastQuestion();
        QVERIFY(question && question->red);
        QCOMPARE(question->lines.value(0),
                 QStringLiteral("Vybraná riadiaca jednotka bude odstránená zo zoznamu."));
        QCOMPARE(w.ListBox()->model()->rowCount(), 64);
        QCOMPARE(w.CurrentLine(), 5);
        for (int line = 5; line < 9; ++line)
            QCOMPARE(w.Line(line).text(), QStringLiteral("Jednotka %1").arg(line + 1));
        QVERIFY(w.Line(9).text().isEmpty());
        QVERIFY(w.Store().Record(9).ip_address.IsEmpty());
        QCOMPARE(w.Store().Record(0).router_address[0].index, UnitTableEntry::EmptyEntryIndex);
        QCOMPARE(w.Store().Record(0).router_address[1].index, quint8(5));
        QCOMPARE(w.Find<QLineEdit>("EditLocation")->text(), QStringLiteral("Jednotka 6"));
    }

    void addressPageAcceptsAndRefuses_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("ordinary") << "192.168.1.10"
                                  << "192.168.1.10";
        // One address is one text to the check, the history and the map.
        QTest::newRow("leading zeros") << "001.002.003.004"
                                       << "1.2.3.4";
        QTest::newRow("15 characters") << "255.255.255.255"
                                       << "255.255.255.255";
        QTest::newRow("empty clears") << ""
                                      << "";
        QTest::newRow("256") << "192.168.1.256"
                             << "10.1.0.1";
        QTest::newRow("three groups") << "192.168.1"
                                      << "10.1.0.1";
        QTest::newRow("five groups") << "192.168.1.1.1"
                                     << "10.1.0.1";
        QTest::newRow("empty group") << "192.168..1"
                                     << "10.1.0.1";
        QTest::newRow("leading point") << ".1.2.3"
                                       << "10.1.0.1";
        QTest::newRow("trailing point") << "1.2.3."
                                        << "10.1.0.1";
        QTest::newRow("letter") << "1.2.3.a"
                                << "10.1.0.1";
        QTest::newRow("15 characters, 256") << "255.255.255.256"
                                            << "10.1.0.1";
        QTest::newRow("15 characters, 3 groups") << "1.2.34567890123"
                                                 << "10.1.0.1";
    }
    void addressPageAcceptsAndRefuses()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillUnits(w, 2);
        Refer(w, 1, 3, 0);
        w.Store().SetCurrentIndex(0);
        w.Store().set_mask(u"10.1.0.1");
        w.Store().set_dns2(u"10.1.0.1");
        w.SelectLine(0);
        for (const char *edit : {"EditMask", "EditDNS2"}) {
            w.Type(edit, typed);
            QCOMPARE(w.Find<QLineEdit>(edit)->text(), stored);
        }
        QCOMPARE(w.Store().mask(), stored);
        QCOMPARE(w.Store().dns2(), stored);
        // The unit's own address moves the references to it along.
        w.Type("EditAddress", typed);
        QCOMPARE(w.Store().cu_ip_addr(), stored);
        QCOMPARE(w.Store().Record(1).router_address[3].address, PackedIp(stored));
    }

    void redFrameAndModifiedRules()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillUnits(w, 1);
        auto *panel = w.Find<QWidget>("PanelWrite");

        w.SelectLine(4); // a free slot: "Zapísať" is disabled
        w.Type("EditLocation", QStringLiteral("Nová"));
        QVERIFY(!panel->isVisible());
        QVERIFY(w.Site().IsModified());
        QCOMPARE(w.Line(4).text(), QStringLiteral("Nová"));
        QVERIFY(!w.Site().IsUnwritten(4, AddressesSection));

        w.SelectLine(0);
        QVERIFY(!panel->isVisible());
        w.Type("EditLocation", QStringLiteral("Premenovaná"));
        QVERIFY(panel->isVisible());
        QVERIFY(w.Site().IsUnwritten(0, AddressesSection));
        QCOMPARE(w.Line(0).text(), QStringLiteral("Premenovaná"));
        w.SelectLine(4);
        QVERIFY(!panel->isVisible());
        w.SelectLine(0);
        QVERIFY(panel->isVisible()); // each unit keeps its own flags
    }

    void writingAddressesReachesTheUnit()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        QVERIFY(w.RunJob([&] { w.AddRead(QStringLiteral("127.0.0.1"), unit->Port()); }));
        w.Type("EditLocation", QStringLiteral("Sklad Žilina"));
        w.Type("EditMask", QStringLiteral("255.255.0.0"));
        QVERIFY(w.Find<QWidget>("PanelWrite")->isVisible());
        unit->ClearReceivedFrames();
        QVERIFY(w.RunJob([&] { w.Click("ButtonWrite"); }));
        QCOMPARE(unit->ReceivedFrames().size(), 15 + 13); // the write and its read-back
        QCOMPARE(unit->AppliedWrites(), 1);
        QCOMPARE(unit->Record().location.Text(), QStringLiteral("Sklad Žilina"));
        QCOMPARE(unit->Record().mask.Text(), QStringLiteral("255.255.0.0"));
        QVERIFY(!w.Find<QWidget>("PanelWrite")->isVisible());
        QVERIFY(!w.Site().IsUnwritten(0, AddressesSection));
    }

    void writeThatDoesNotCompleteStaysUnwritten()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        QVERIFY(w.RunJob([&] { w.AddRead(QStringLiteral("127.0.0.1"), unit->Port()); }));
        unit->SetDisconnectAfter(5);
        w.Type("EditLocation", QStringLiteral("Iný názov"));
        QVERIFY(w.RunJob([&] { w.Click("ButtonWrite"); }));
        QTRY_VERIFY(TErrorDlg::LastQuestion().has_value());
        const QString told = TErrorDlg::LastQuestion()->lines.join(u' ');
        QVERIFY2(told.contains(QStringLiteral("Adresy ethernet a DALI")), qPrintable(told));
        QVERIFY(w.Site().IsUnwritten(0, AddressesSection));
        QVERIFY(w.Find<QWidget>("PanelWrite")->isVisible());
        QCOMPARE(unit->AppliedWrites(), 0);
        QVERIFY(w.ListBox()->isEnabled());
        QVERIFY(w.Find<QPushButton>("ButtonWrite")->isEnabled());

        // The next job against a healthy unit works.
        unit->SetDisconnectAfter(0);
        QVERIFY(w.RunJob([&] { w.Click("ButtonWrite"); }));
        QCOMPARE(unit->AppliedWrites(), 1);
    }

    void secondCommandBeforeTheJobStartsIsRefused()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        QVERIFY(w.RunJob([&] { w.AddRead(QStringLiteral("127.0.0.1"), unit->Port()); }));
        const int before = w.JobsFinished();
        // Two commands without the event loop in between, as a quick double click delivers them.
        QVERIFY(w.List()->RunJob(JobWriteAddresses));
        QVERIFY(!w.List()->RunJob(JobWriteAddresses));
        QVERIFY(!w.List()->ReadCurrentUnit());
        QVERIFY(w.Busy());
        QVERIFY(w.WaitJobsFinished(before + 1));
        QCOMPARE(unit->AppliedWrites(), 1);
        QVERIFY(!w.Busy());
    }

    void closePromptAfterRead()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        QVERIFY(w.RunJob([&] { w.AddRead(QStringLiteral("127.0.0.1"), unit->Port()); }));
        QTemporaryDir folder;
        SetNextFileName(folder.filePath(QStringLiteral("hala")));
        TErrorDlg::SetNextAnswer(TErrorDlg::ResultOk);
        w.Form().close(); // the worker may be finishing the job's end step: then a moment later
        QTRY_VERIFY(!w.Form().isVisible());
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("hala.ccf"))));
        QCOMPARE(TErrorDlg::LastQuestion()->lines.value(0),
                 QStringLiteral("Konfigurácia nie je uložená. Uložiť?"));
    }

    void closingDuringReadWaitsForTheJob()
    {
        unit->SetLatency(2);
        WindowDriver w;
        QVERIFY(w.WaitShown());
        QSignalSpy progress(w.List(), &TControllersFrame::ProgressShown);
        w.AddRead(QStringLiteral("127.0.0.1"), unit->Port());
        QTRY_VERIFY(progress.size() > 10);
        w.Form().close();
        QVERIFY(w.Form().isVisible()); // the read goes on, with its progress
        QTRY_VERIFY_WITH_TIMEOUT(!w.Form().isVisible(), 30000);
        QCOMPARE(progress.size(), 249);
        QCOMPARE(unit->ReceivedFrames().size(), 249);
        QCOMPARE(TErrorDlg::LastQuestion()->lines.value(0),
                 QStringLiteral("Konfigurácia nie je uložená. Uložiť?"));
        w.form.reset(); // teardown with the worker idle
    }

    void destroyingWindowDuringReadCompletesTheJob()
    {
        unit->SetLatency(1);
        WindowDriver w;
        QVERIFY(w.WaitShown());
        QSignalSpy progress(w.List(), &TControllersFrame::ProgressShown);
        w.AddRead(QStringLiteral("127.0.0.1"), unit->Port());
        QTRY_VERIFY(progress.size() > 10);
        // Teardown while the worker runs: the job is completed, its steps still served.
        w.form.reset();
        QCOMPARE(progress.size(), 249);
    }
};

QTEST_MAIN(TestMainRoad)
#include "TestMainRoad.moc"
