// The window's work on the whole site: reading, writing and setting the clocks of many units at
// once, finding units, comparing one with its record, and each unit's mark in the list.

#include "BatchWindow.h"
#include "CompareWindow.h"
#include "ControllersConfig.h"
#include "LinkCatalogue.h"
#include "LinkFrame.h"
#include "ScanDialog.h"
#include "SiteJobs.h"
#include "TopLevelWindows.h"
#include "UnitMarks.h"
#include "UnitPort.h"
#include "UnitSimulator.h"
#include "WindowDriver.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Simulated units on 127.0.0.1, 127.0.0.2, ... all at one port, as a site's units are; each
// has a name and an own address of its own.
struct Site
{
    std::vector<std::unique_ptr<UnitSimulator>> units;
    quint16 port = 0;

    bool Start(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto unit = std::make_unique<UnitSimulator>();
            const QHostAddress address(QStringLiteral("127.0.0.%1").arg(i + 1));
            if (!unit->Listen(address, port))
                return false;
            port = unit->Port();
            unit->Unit().set_location(QStringLiteral("Budova %1").arg(QChar(u'A' + i)));
            unit->Unit().set_cu_ip_addr_plain(QStringLiteral("10.9.0.%1").arg(i + 1));
            units.push_back(std::move(unit));
        }
        return true;
    }
    UnitSimulator &operator[](int i) { return *units[std::size_t(i)]; }
};

// Puts units into the list as a file would: address, port and a name the units do not have.
void ListUnits(WindowDriver &w, const QStringList &addresses, quint16 port)
{
    TControllersConfig &store = w.Store();
    for (int i = 0; i < addresses.size(); ++i) {
        store.SetCurrentIndex(i);
        store.set_ip_address(addresses[i]);
        store.set_ip_port(port);
        store.set_location(QStringLiteral("Zo súboru %1").arg(i));
        w.Site().RecordChanged(i);
    }
    store.SetCurrentIndex(0);
    w.SelectLine(0);
}

// Opens "Vyhľadať jednotky" from the menu and lets `drive` work in it, with short waits; a
// failure closes the dialog rather than leaving the test waiting on it.
bool DriveScanDialog(WindowDriver &w, const std::function<void(TScanDialog *)> &drive)
{
    bool driven = false;
    QTimer::singleShot(0, &w.Form(), [&] {
        auto *dialog = TopLevel<TScanDialog>("ScanDialog");
        QVERIFY(dialog);
        dialog->SetScanOptions({300, 300, 16});
        drive(dialog);
        driven = !QTest::currentTestFailed();
        if (!driven)
            dialog->close();
    });
    w.Find<QAction>("FindUnits")->trigger();
    return driven;
}

BatchOptions ShortWaits()
{
    BatchOptions options;
    options.timeouts = WindowDriver::TestTimeouts();
    return options;
}

// Slow units read one at a time, so that a test can act while the first one is being read.
void StartSlowReadAll(WindowDriver &w, Site &site)
{
    for (auto &unit : site.units)
        unit->SetLatency(15);
    BatchOptions options = ShortWaits();
    options.maxParallel = 1;
    w.Form().SiteJobs().SetOptions(options);
    QStringList addresses;
    for (std::size_t i = 0; i < site.units.size(); ++i)
        addresses << QStringLiteral("127.0.0.%1").arg(i + 1);
    ListUnits(w, addresses, site.port);
    w.Find<QAction>("ReadAll")->trigger();
}

bool WaitSiteJob(WindowDriver &w)
{
    return QTest::qWaitFor([&] { return !w.Form().SiteJobs().IsRunning(); }, 60000);
}

TBatchWindow *Progress(WindowDriver &w)
{
    return w.Form().SiteJobs().Window();
}

QStringList Column(QTreeWidget *tree, int column)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(column);
    return texts;
}

QStringList States(WindowDriver &w)
{
    return Column(Progress(w)->findChild<QTreeWidget *>("ListBatchUnits"), 2);
}

// The unit received a write of the section with its closing frame.
bool WriteClosed(const UnitSimulator &unit, int section)
{
    bool sectionSeen = false;
    for (const QByteArray &bytes : unit.ReceivedFrames()) {
        LinkFrame frame;
        frame.Assign(bytes);
        if (frame.code() == section && frame.length() > 0)
            sectionSeen = true;
        if (frame.code() == CommandClose && sectionSeen)
            return true;
    }
    return false;
}

} // namespace

class TestSiteCommands final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { TErrorDlg::ClearNextAnswer(); }

    // With no unit in the list, the commands that work on units are not offered.
    void unitCommandsWaitForAUnit()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        const char *commands[] = {"ReadAll", "WriteAllChanges", "SetTimeAll", "CompareUnit",
                                  "SetForSelected"};
        for (const char *command : commands)
            QVERIFY2(!w.Find<QAction>(command)->isEnabled(), command);
        QVERIFY(w.Find<QAction>("FindUnits")->isEnabled());
        ListUnits(w, {"127.0.0.1"}, DefaultUnitPort);
        for (const char *command : commands)
            QVERIFY2(w.Find<QAction>(command)->isEnabled(), command);
    }

    // Every unit with an address is read at once; the list shows each one's result.
    void readAllReadsEveryUnitAndMarksTheFailed()
    {
        Site site;
        QVERIFY(site.Start(3));
        site[2].SetDisconnectAfter(5);
        WindowDriver w;
        QVERIFY(w.WaitShown());
        w.Form().SiteJobs().SetOptions(ShortWaits());
        // The fourth unit's address has nobody listening.
        ListUnits(w, {"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4"}, site.port);

        QSignalSpy running(&w.Form().SiteJobs(), &TSiteJobs::Running);
        w.Find<QAction>("ReadAll")->trigger();
        QCOMPARE(running.count(), 1);
        // Locked as during a single job.
        QVERIFY(!w.ListBox()->isEnabled());
        QVERIFY(!w.Find<QAction>("ReadAll")->isEnabled());
        QVERIFY(!w.Find<QAction>("Save")->isEnabled());
        QVERIFY(Progress(w)->isVisible());
        QCOMPARE(Progress(w)->windowTitle(), QStringLiteral("Priebeh"));
        QCOMPARE(Progress(w)->windowFlags() &
                     (Qt::CustomizeWindowHint | Qt::WindowMinMaxButtonsHint),
                 Qt::WindowFlags(Qt::CustomizeWindowHint));
        QVERIFY(Progress(w)->findChild<QPushButton *>("ButtonStop")->isVisible());
        QVERIFY(WaitSiteJob(w));

        QCOMPARE(States(w), QStringList({"Hotovo", "Hotovo", "Chyba", "Chyba"}));
        QVERIFY(!Progress(w)->findChild<QPushButton *>("ButtonStop")->isVisible());
        QVERIFY(Progress(w)->findChild<QPushButton *>("ButtonClose")->isVisible());
        // The row names the unit: "Dôvod" says the cause alone, its tooltip the whole message.
        auto *lines = Progress(w)->findChild<QTreeWidget *>("ListBatchUnits");
        const QStringList reasons = Column(lines, 3);
        QCOMPARE(reasons[3], QStringLiteral("nepodarilo sa pripojiť: spojenie bolo odmietnuté"));
        QVERIFY2(reasons[2].startsWith(QStringLiteral("spojenie sa prerušilo (Adresy a verzia, "
                                                      "položka ")),
                 qPrintable(reasons[2]));
        QVERIFY(lines->topLevelItem(3)->toolTip(3).contains(QStringLiteral("127.0.0.4")));
        QVERIFY(reasons[0].isEmpty());
        QCOMPARE(Progress(w)->findChild<QProgressBar *>("ProgressBatch")->value(),
                 Progress(w)->findChild<QProgressBar *>("ProgressBatch")->maximum());
        QCOMPARE(Progress(w)->findChild<QLabel *>("LabelBatchSummary")->text(),
                 QStringLiteral("Hotovo: 2 z 4, chyby: 2"));

        // Read units show their names; failed ones keep what they had.
        QCOMPARE(w.Line(0).text(), QStringLiteral("Budova A"));
        QCOMPARE(w.Line(1).text(), QStringLiteral("Budova B"));
        QCOMPARE(w.Line(2).text(), QStringLiteral("Zo súboru 2"));
        QCOMPARE(w.Store().Record(1).cu_ip_addr.Text(), QStringLiteral("10.9.0.2"));
        QVERIFY(w.Site().IsModified());
        QVERIFY(w.ListBox()->isEnabled());
        QVERIFY(w.Find<QAction>("ReadAll")->isEnabled());
        QVERIFY(w.Line(3).toolTip().contains(QStringLiteral("Čítanie – chyba")));
        QVERIFY(w.Line(0).toolTip().contains(QStringLiteral("Čítanie – v poriadku")));
        QVERIFY(!w.Line(0).icon().isNull());
        QVERIFY(w.Line(5).icon().isNull());
    }

    // Priebeh has the keyboard while the job runs (Escape stops it); a job where every unit is
    // done gives it back to the window, one with a failure keeps it.
    void priebehKeepsTheKeyboardOnlyWhenNeeded_data()
    {
        QTest::addColumn<bool>("failing");
        QTest::newRow("every unit done") << false;
        QTest::newRow("a unit failed") << true;
    }
    void priebehKeepsTheKeyboardOnlyWhenNeeded()
    {
        QFETCH(bool, failing);
        Site site;
        QVERIFY(site.Start(2));
        WindowDriver w;
        QVERIFY(w.WaitShown());
        w.Form().SiteJobs().SetOptions(ShortWaits());
        ListUnits(w, {"127.0.0.1", failing ? "127.0.0.9" : "127.0.0.2"}, site.port);

        w.Find<QAction>("ReadAll")->trigger();
        QTRY_VERIFY(Progress(w)->isActiveWindow());
        QVERIFY(WaitSiteJob(w));
        QVERIFY(Progress(w)->isVisible());
        if (failing)
            QVERIFY(Progress(w)->isActiveWindow());
        else
            QTRY_VERIFY(w.Form().isActiveWindow());
    }

    // Reading all over edits not yet written asks first; "Nie" reads nothing.
    void readAllOverUnwrittenEditsAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("read");
        QTest::newRow("Áno reads and replaces the edits") << int(TErrorDlg::ResultOk) << true;
        QTest::newRow("Nie reads nothing") << int(TErrorDlg::ResultCancel) << false;
        QTest::newRow("Escape reads nothing") << int(TErrorDlg::ResultClosed) << false;
    }
    void readAllOverUnwrittenEditsAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, read);
        Site site;
        QVERIFY(site.Start(2));
        WindowDriver w;
        QVERIFY(w.WaitShown());
        w.Form().SiteJobs().SetOptions(ShortWaits());
        ListUnits(w, {"127.0.0.1", "127.0.0.2"}, site.port);
        w.Type("EditLocation", QStringLiteral("Upravená"));
        QVERIFY(w.Site().IsUnwritten(0, AddressesSection));

        TErrorDlg::SetNextAnswer(answer);
        w.Find<QAction>("ReadAll")->trigger();
        const auto question = TErrorDlg::LastQuestion();
        QVERIFY(question);
        QCOMPARE(question->lines.value(0),
                 QStringLiteral("Riadiace jednotky s nezapísanými zmenami: 1."));
        QCOMPARE(w.Form().SiteJobs().IsRunning(), read);
        if (read)
            QVERIFY(WaitSiteJob(w));
        QCOMPARE(w.Line(0).text(), read ? QStringLiteral("Budova A") : QStringLiteral("Upravená"));
        QCOMPARE(w.Site().IsUnwritten(0, AddressesSection), !read);
    }

    // Each unit gets its unwritten sections; a section that did not arrive stays marked.
    void writeAllChangesWritesTheMarkedSections()
    {
        Site site;
        QVERIFY(site.Start(3));
        WindowDriver w;
        QVERIFY(w.WaitShown());
        w.Form().SiteJobs().SetOptions(ShortWaits());
        ListUnits(w, {"127.0.0.1", "127.0.0.2", "127.0.0.3"}, site.port);
        for (int line = 0; line < 3; ++line) {
            w.SelectLine(line);
            w.Type("EditLocation", QStringLiteral("Nový názov %1").arg(line));
            QVERIFY(w.Site().IsUnwritten(line, AddressesSection));
        }
        // Unit 1 also has its logging changed; unit 2 drops every write.
        w.SelectLine(1);
        ShowEditorPage(w, EditorPages::Logger);
        w.Type("EditBalast6", QStringLiteral("77"));
        QVERIFY(w.Site().IsUnwritten(1, LoggerSection));
        QVERIFY(w.Line(1).toolTip().contains(
            QStringLiteral("Nezapísané zmeny: Adresy a verzia, Zaznamenávanie príkonu")));
        site[2].SetDisconnectAfter(3);

        w.Find<QAction>("WriteAllChanges")->trigger();
        QVERIFY(WaitSiteJob(w));

        QCOMPARE(States(w), QStringList({"Hotovo", "Hotovo", "Chyba"}));
        QCOMPARE(site[0].Unit().location(), QStringLiteral("Nový názov 0"));
        QCOMPARE(site[1].Unit().location(), QStringLiteral("Nový názov 1"));
        QCOMPARE(site[1].Unit().max_powers(5), 77);
        QVERIFY(!WriteClosed(site[0], SectionLogger)); // unit 0 had no logging change
        QVERIFY(!w.Site().IsUnwritten(0, AddressesSection));
        QVERIFY(!w.Site().IsUnwritten(1, LoggerSection));
        QVERIFY(w.Site().IsUnwritten(2, AddressesSection));
        QVERIFY(w.Line(2).toolTip().contains(QStringLiteral("chyba")));
        QVERIFY(w.Line(2).toolTip().contains(QStringLiteral("Nezapísané zmeny")));
        // The mark says both: red on the left for the failure, orange on the right for the edits.
        const QImage mark = w.Line(2).icon().pixmap(UnitMarks::IconSize).toImage();
        const int middle = UnitMarks::IconSize / 2;
        QVERIFY(mark.pixelColor(2, middle).red() > 150 && mark.pixelColor(2, middle).green() < 80);
        QVERIFY(mark.pixelColor(UnitMarks::IconSize - 3, middle).green() > 120);

        // Nothing left to write: the command says so.
        TErrorDlg::SetNextAnswer(TErrorDlg::ResultOk);
        site[2].SetDisconnectAfter(0);
        w.Find<QAction>("WriteAllChanges")->trigger();
        QVERIFY(WaitSiteJob(w));
        w.Find<QAction>("WriteAllChanges")->trigger();
        QVERIFY(TErrorDlg::LastQuestion()->lines.join(u' ').contains(
            QStringLiteral("nemá nezapísané zmeny")));
    }

    void setTimeInAllSetsEveryClock()
    {
        Site site;
        QVERIFY(site.Start(2));
        const QDateTime old(QDate(2001, 3, 4), QTime(5, 6, 7));
        for (auto &unit : site.units)
            unit->SetClock(old);
        WindowDriver w;
        QVERIFY(w.WaitShown());
        w.Form().SiteJobs().SetOptions(ShortWaits());
        ListUnits(w, {"127.0.0.1", "127.0.0.2"}, site.port);
        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);

        w.Find<QAction>("SetTimeAll")->trigger();
        QVERIFY(WaitSiteJob(w));

        QCOMPARE(States(w), QStringList({"Hotovo", "Hotovo"}));
        for (auto &unit : site.units) {
            QVERIFY2(unit->Clock() >= before, qPrintable(unit->Clock().toString()));
            QVERIFY(unit->Clock() <= QDateTime::currentDateTime().addSecs(2));
        }
        QVERIFY(w.Store().Record(1).clock_date >= before.date());
    }

    // A write is done only when the unit is found holding it: a clock that kept its own time is
    // an error, a unit gone to its new own address is told apart, never passed as done.
    void writesUncheckedOrNotKeptAreNotDone()
    {
        Site site;
        QVERIFY(site.Start(2));
        const QDateTime old(QDate(2001, 3, 4), QTime(5, 6, 7));
        for (auto &unit : site.units)
            unit->SetClock(old);
        site[0].SetIgnoredItems({{SectionClock, ClockDateItem}, {SectionClock, ClockTimeItem}});
        WindowDriver w;
        QVERIFY(w.WaitShown());
        w.Form().SiteJobs().SetOptions(ShortWaits());
        ListUnits(w, {"127.0.0.1", "127.0.0.2"}, site.port);

        w.Find<QAction>("SetTimeAll")->trigger();
        QVERIFY(WaitSiteJob(w));
        QCOMPARE(States(w), QStringList({"Chyba", "Hotovo"}));
        QVERIFY(w.Line(0).toolTip().contains(QStringLiteral("date_time: zapísané")));
        QVERIFY(w.Site().IsUnwritten(0, ClockSection));
        QVERIFY(!w.Site().IsUnwritten(1, ClockSection));
        Progress(w)->close();
        QApplication::setActiveWindow(&w.Form());

        site[1].SetMoveOnAddressChange(true);
        w.SelectLine(1);
        w.Type("EditAddress", QStringLiteral("10.1.2.3"));
        w.SelectLine(0);
        w.Find<QAction>("WriteAllChanges")->trigger();
        QVERIFY(WaitSiteJob(w));
        QCOMPARE(States(w).value(1), QStringLiteral("Neoverené"));
        QVERIFY(Column(Progress(w)->findChild<QTreeWidget *>("ListBatchUnits"), 3)
                    .value(1)
                    .contains(QStringLiteral("novú vlastnú adresu 10.1.2.3")));
        QVERIFY(Progress(w)
                    ->findChild<QLabel *>("LabelBatchSummary")
                    ->text()
                    .contains(QStringLiteral("neoverené: 1")));
        QVERIFY(w.Line(1).toolTip().contains(QStringLiteral("neoverené")));
        QVERIFY(!w.Line(1).toolTip().contains(QStringLiteral("chyba")));
    }

    // "Zastaviť" lets the running units end cleanly and starts no other.
    void stopLeavesTheRestUntouched()
    {
        Site site;
        QVERIFY(site.Start(4));
        WindowDriver w;
        QVERIFY(w.WaitShown());
        StartSlowReadAll(w, site);
        QTRY_VERIFY(!site[0].ReceivedFrames().isEmpty());
        QTRY_VERIFY(States(w).value(0).startsWith(QStringLiteral("Číta sa ")));
        // Escape is "Zastaviť" while the job runs; it asks nothing.
        QTest::keyClick(Progress(w), Qt::Key_Escape);
        QVERIFY(WaitSiteJob(w));
        QVERIFY(Progress(w)->isVisible());

        QCOMPARE(States(w), QStringList({"Zastavené", "Nespustené", "Nespustené", "Nespustené"}));
        for (int i = 1; i < 4; ++i)
            QVERIFY(site[i].ReceivedFrames().isEmpty());
        QCOMPARE(Progress(w)->findChild<QLabel *>("LabelBatchSummary")->text(),
                 QStringLiteral("Hotovo: 0 z 4, chyby: 0, zastavené: 1, nespustené: 3"));
        // The unit stopped in the middle of its read changed nothing, and neither is a failure.
        QCOMPARE(w.Store().Record(0).location.Text(), QStringLiteral("Zo súboru 0"));
        QVERIFY(w.ListBox()->isEnabled());
        QVERIFY(w.Line(0).toolTip().contains(QStringLiteral("Čítanie – zastavené")));
        QVERIFY(!w.Line(0).toolTip().contains(QStringLiteral("chyba")));
        QVERIFY(!w.Line(1).toolTip().contains(QStringLiteral("Posledná úloha")));
    }

    // Closing the window stops the units at work and closes once they have let go.
    void closeDuringAJobWaitsForIt()
    {
        Site site;
        QVERIFY(site.Start(4));
        WindowDriver w;
        QVERIFY(w.WaitShown());
        StartSlowReadAll(w, site);
        QTRY_VERIFY(!site[0].ReceivedFrames().isEmpty());

        w.Form().close();
        QVERIFY(w.Form().isVisible());
        // The read changed the site; the question is answered "Nie".
        TErrorDlg::SetNextAnswer(TErrorDlg::ResultCancel);
        QTRY_VERIFY_WITH_TIMEOUT(!w.Form().isVisible(), 20000);
        QVERIFY(!w.Form().SiteJobs().IsRunning());
        QVERIFY(site[2].ReceivedFrames().isEmpty());
    }

    void findUnitsAddsTheChecked()
    {
        Site site;
        QVERIFY(site.Start(3));
        WindowDriver w;
        QVERIFY(w.WaitShown());
        // One of them is in the list already.
        ListUnits(w, {"127.0.0.2"}, site.port);

        QVERIFY(DriveScanDialog(w, [&](TScanDialog *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Vyhľadať jednotky"));
            dialog->findChild<QLineEdit *>("EditFrom")->setText(QStringLiteral("127.0.0.1"));
            dialog->findChild<QLineEdit *>("EditTo")->setText(QStringLiteral("127.0.0.6"));
            dialog->findChild<QLineEdit *>("EditScanPort")->setText(QString::number(site.port));
            QSignalSpy finished(dialog, &TScanDialog::ScanFinished);
            QTest::mouseClick(dialog->findChild<QPushButton *>("ButtonSearch"), Qt::LeftButton);
            QVERIFY(finished.wait(20000));
            auto *found = dialog->findChild<QTreeWidget *>("ListFoundUnits");
            QCOMPARE(Column(found, 0), QStringList({"127.0.0.1", "127.0.0.2", "127.0.0.3"}));
            QCOMPARE(Column(found, 2), QStringList({"Budova A", "Budova B", "Budova C"}));
            QCOMPARE(Column(found, 5), QStringList({"", "áno", ""}));
            QCOMPARE(found->topLevelItem(1)->checkState(0), Qt::Unchecked);
            // The user leaves out the third one.
            found->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
            QTest::mouseClick(dialog->findChild<QPushButton *>("ButtonAddSelected"),
                              Qt::LeftButton);
            QCOMPARE(Column(found, 5), QStringList({"pridaná", "áno", ""}));
            QCOMPARE(dialog->findChild<QLabel *>("LabelScanState")->text(),
                     QStringLiteral("Pridané riadiace jednotky: 1. Ich konfigurácia sa prečíta "
                                    "po zatvorení okna."));
            // The columns fit the dialog: no scrolling sideways to see "V zozname".
            QVERIFY(!found->horizontalScrollBar()->isVisible());
            dialog->findChild<QPushButton *>("ButtonClose")->click();
        }));
        // The added unit, and only it, is read as the dialog closes.
        QVERIFY(w.Form().SiteJobs().IsRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!w.Form().SiteJobs().IsRunning(), 20000);
        QCOMPARE(w.Site().State(1).lastJob.job, int(JobReadAll));
        QVERIFY(!w.Site().State(1).lastJob.failed);
        QVERIFY(!w.Site().State(0).lastJob.IsKnown());

        const ControllerRecord &added = w.Store().Record(1);
        QCOMPARE(added.ip_address.Text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(added.ip_port, site.port);
        QCOMPARE(added.location.Text(), QStringLiteral("Budova A"));
        QCOMPARE(w.Line(1).text(), QStringLiteral("Budova A"));
        QVERIFY(w.Store().Record(2).ip_address.IsEmpty());
        QVERIFY(w.Site().IsModified());
    }

    // The dialog proposes the range around the list's units and sends nothing before "Hľadať"
    // (Enter); "Hľadať" during a search starts over, and only the new search's units are shown.
    // Enter then adds what was found and closes; what is added stays selected in the list.
    void findUnitsSearchesOnRequestAndStartsOver()
    {
        Site site;
        QVERIFY(site.Start(4));
        WindowDriver w;
        QVERIFY(w.WaitShown());
        ListUnits(w, {"127.0.0.2"}, site.port);

        QVERIFY(DriveScanDialog(w, [&](TScanDialog *dialog) {
            QCOMPARE(dialog->findChild<QLineEdit *>("EditScanPort")->text(),
                     QString::number(site.port));
            QCOMPARE(dialog->findChild<QLineEdit *>("EditFrom")->text(),
                     QStringLiteral("127.0.0.1"));
            QTest::qWait(100);
            QVERIFY(!dialog->IsScanning());
            auto *found = dialog->findChild<QTreeWidget *>("ListFoundUnits");
            QCOMPARE(found->topLevelItemCount(), 0);

            QSignalSpy finished(dialog, &TScanDialog::ScanFinished);
            auto *to = dialog->findChild<QLineEdit *>("EditTo");
            to->setFocus();
            QTest::keyClick(to, Qt::Key_Return);
            QVERIFY(dialog->IsScanning());
            QVERIFY(finished.wait(20000));
            QCOMPARE(Column(found, 0),
                     QStringList({"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4"}));

            auto *search = dialog->findChild<QPushButton *>("ButtonSearch");
            QTest::mouseClick(search, Qt::LeftButton);
            QVERIFY(dialog->IsScanning());
            to->setText(QStringLiteral("127.0.0.3"));
            QTest::mouseClick(search, Qt::LeftButton);
            QVERIFY(finished.wait(20000));
            QCOMPARE(Column(found, 0), QStringList({"127.0.0.1", "127.0.0.2", "127.0.0.3"}));
            // Enter again, still in the range's edit: the found units are added.
            to->setFocus();
            QTest::keyClick(to, Qt::Key_Return);
        }));
        QVERIFY(!TopLevel<TScanDialog>("ScanDialog"));
        QCOMPARE(w.List()->SelectedLines(), QList<int>({1, 2}));
        QCOMPARE(w.Store().CurrentIndex(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!w.Form().SiteJobs().IsRunning(), 20000);
        QCOMPARE(w.Store().Record(2).ip_address.Text(), QStringLiteral("127.0.0.3"));
        // The search given up never ended the one that replaced it.
        QCOMPARE(w.Store().Record(3).ip_address.Text(), QString());
    }

    void compareShowsTakesAndWrites_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("take from the unit") << "take";
        QTest::newRow("write to the unit") << "write";
    }
    void compareShowsTakesAndWrites()
    {
        QFETCH(QString, action);
        Site site;
        QVERIFY(site.Start(1));
        WindowDriver w;
        QVERIFY(w.WaitShown());
        TCompareWindow::SetTimeouts(WindowDriver::TestTimeouts());
        QVERIFY(w.RunJob([&] { w.AddRead(QStringLiteral("127.0.0.1"), site.port); }));
        site[0].Unit().set_mask(QStringLiteral("255.255.0.0"));
        const QString recorded = w.Store().mask();

        bool driven = false;
        WhenShown<TCompareWindow>("CompareWindow", [&](TCompareWindow *window) {
            driven = true;
            QVERIFY(window->findChild<QGroupBox *>("GroupCompareAddresses"));
            QVERIFY(!window->findChild<QGroupBox *>("GroupCompareLogger"));
            auto *rows = window->findChild<QTreeWidget *>("ListCompareAddresses");
            QCOMPARE(rows->topLevelItemCount(), 1);
            QCOMPARE(rows->topLevelItem(0)->text(0), QStringLiteral("Mask"));
            QCOMPARE(rows->topLevelItem(0)->toolTip(0), QStringLiteral("mask"));
            QCOMPARE(rows->topLevelItem(0)->text(1), recorded);
            QCOMPARE(rows->topLevelItem(0)->text(2), QStringLiteral("255.255.0.0"));
            if (action == "take") {
                QTest::mouseClick(window->findChild<QPushButton *>("ButtonTakeAddresses"),
                                  Qt::LeftButton);
                window->findChild<QPushButton *>("ButtonClose")->click();
            } else {
                QTest::mouseClick(window->findChild<QPushButton *>("ButtonWriteAddresses"),
                                  Qt::LeftButton);
            }
        });
        if (action == "take") {
            w.Find<QAction>("CompareUnit")->trigger();
            QVERIFY(driven);
            QCOMPARE(w.Store().mask(), QStringLiteral("255.255.0.0"));
            QCOMPARE(w.Find<QLineEdit>("EditMask")->text(), QStringLiteral("255.255.0.0"));
            QVERIFY(w.Site().IsModified());
        } else {
            QVERIFY(w.RunJob([&] { w.Find<QAction>("CompareUnit")->trigger(); }));
            QVERIFY(driven);
            QCOMPARE(site[0].Unit().mask(), recorded);
        }

        // Now they agree.
        TErrorDlg::SetNextAnswer(TErrorDlg::ResultOk);
        QVERIFY(!TopLevel<TCompareWindow>("CompareWindow"));
        w.Find<QAction>("CompareUnit")->trigger();
        QCOMPARE(TErrorDlg::LastQuestion()->caption, QStringLiteral("Správa"));
        QVERIFY(TErrorDlg::LastQuestion()->lines.join(u' ').contains(
            QStringLiteral("obsahuje to isté")));
    }

    // Values read as their pages show them, whatever the file writes.
    void compareShowsValuesAsThePages()
    {
        Site site;
        QVERIFY(site.Start(1));
        WindowDriver w;
        QVERIFY(w.WaitShown());
        TCompareWindow::SetTimeouts(WindowDriver::TestTimeouts());
        QVERIFY(w.RunJob([&] { w.AddRead(QStringLiteral("127.0.0.1"), site.port); }));
        TControllersConfig &unit = site[0].Unit();
        unit.set_time_zone(w.Store().time_zone() == -120 ? -60 : -120);
        unit.set_dst_dlt_change(w.Store().dst_dlt_change() != 0 ? 0 : 1);
        TransitionRule begin = w.Store().dlt_begin();
        begin.month = begin.month == 4 ? 5 : 4;
        begin.weekday = begin.weekday == 0 ? 1 : 0;
        unit.set_dlt_begin(begin);
        const QString tz = unit.time_zone() == -120 ? "UTC + 2:00" : "UTC + 1:00";

        QStringList shown;
        WhenShown<TCompareWindow>("CompareWindow", [&](TCompareWindow *window) {
            auto *rows = window->findChild<QTreeWidget *>("ListCompareClock");
            QVERIFY(rows);
            for (int i = 0; i < rows->topLevelItemCount(); ++i) {
                const QTreeWidgetItem *row = rows->topLevelItem(i);
                shown << row->toolTip(0) + u'=' + row->text(2);
            }
            window->findChild<QPushButton *>("ButtonClose")->click();
        });
        w.Find<QAction>("CompareUnit")->trigger();
        QVERIFY2(shown.contains(QStringLiteral("time_zone=") + tz), qPrintable(shown.join(u' ')));
        QVERIFY(shown.contains(QStringLiteral("dst_dlt_change=") +
                               (unit.dst_dlt_change() != 0 ? "Áno" : "Nie")));
        QVERIFY(shown.contains(QStringLiteral("dlt_begin.month=") +
                               (begin.month == 4 ? "Apríl" : "Máj")));
        QVERIFY(shown.contains(QStringLiteral("dlt_begin.weekday=") +
                               (begin.weekday == 0 ? "Nedeľa" : "Pondelok")));
    }

    // A file handed over by a second start (a double click in the file manager) while the
    // comparison works on a unit waits until the window is closed: taking the unit's values
    // goes into the unit compared, never into a slot of the other site.
    void fileHandedOverWhileComparingWaitsForTheWindow()
    {
        Site site;
        QVERIFY(site.Start(2));
        WindowDriver w;
        QVERIFY(w.WaitShown());
        TCompareWindow::SetTimeouts(WindowDriver::TestTimeouts());
        ListUnits(w, {"127.0.0.1", "127.0.0.2"}, site.port);
        w.SelectLine(1);
        const QString file = QStringLiteral(LUMIVAR_FILES_DATA "/three-units.ccf");

        bool driven = false;
        WhenShown<TCompareWindow>("CompareWindow", [&](TCompareWindow *window) {
            driven = true;
            QVERIFY(!w.Form().OpenFile(file));
            QCOMPARE(w.Form().CurrentFileName(), QString());
            QCOMPARE(w.Store().Record(1).location.Text(), QStringLiteral("Zo súboru 1"));
            QTest::mouseClick(window->findChild<QPushButton *>("ButtonTakeAddresses"),
                              Qt::LeftButton);
            window->findChild<QPushButton *>("ButtonClose")->click();
        });
        w.Find<QAction>("CompareUnit")->trigger();
        QVERIFY(driven);
        // Taken into the unit compared, in the site it belongs to...
        QCOMPARE(w.Store().Record(1).location.Text(), QStringLiteral("Budova B"));
        // ...and then the file opens ("Nie" to saving the changes).
        QTRY_COMPARE(w.Form().CurrentFileName(), file);
        QCOMPARE(w.Store().Record(0).location.Text(), QStringLiteral("Hala A – vstup"));
        QVERIFY(!w.Site().IsModified());
    }

    // A port typed and not left is the unit's before a site-wide job takes its copy, and the
    // address and port cannot be edited while the job runs.
    void portTypedBeforeReadAllIsKept()
    {
        Site site;
        QVERIFY(site.Start(1));
        WindowDriver w;
        QVERIFY(w.WaitShown());
        w.Form().SiteJobs().SetOptions(ShortWaits());
        ListUnits(w, {"127.0.0.1"}, 1);
        auto *port = w.Find<QLineEdit>("EditPort");
        port->setFocus(Qt::MouseFocusReason);
        port->selectAll();
        QTest::keyClicks(port, QString::number(site.port));
        w.Find<QAction>("ReadAll")->trigger();
        QVERIFY(w.Form().SiteJobs().IsRunning());
        QVERIFY(!port->isEnabled());
        QVERIFY(!w.Find<QLineEdit>("EditIPAddress")->isEnabled());
        QVERIFY(WaitSiteJob(w));
        QCOMPARE(w.Store().Record(0).ip_port, site.port);
        QCOMPARE(w.Line(0).text(), QStringLiteral("Budova A"));
        QVERIFY(port->isEnabled());
        QCOMPARE(port->text(), QString::number(site.port));
    }

    // The marks belong to the units: they move with them.
    void marksMoveWithTheUnits()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        ListUnits(w, {"10.0.0.1", "10.0.0.2"}, 50000);
        w.SelectLine(0);
        w.Type("EditLocation", QStringLiteral("Upravená"));
        const QString marked = w.Line(0).toolTip();
        QVERIFY(marked.contains(QStringLiteral("Nezapísané zmeny: Adresy a verzia")));
        QVERIFY(w.Line(1).toolTip().contains(QStringLiteral("Všetky zmeny sú zapísané")));
        w.Click("ButtonMoveDown");
        QCOMPARE(w.Line(1).text(), QStringLiteral("Upravená"));
        QCOMPARE(w.Line(1).toolTip(), marked);
        QVERIFY(w.Line(0).toolTip().contains(QStringLiteral("Všetky zmeny sú zapísané")));
    }
};

QTEST_MAIN(TestSiteCommands)
#include "TestSiteCommands.moc"
