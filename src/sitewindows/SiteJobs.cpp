#include "SiteJobs.h"

#include "BatchWindow.h"
#include "ControllersFrame.h"
#include "CtrlConfigThread.h"
#include "EntryEdit.h"
#include "ErrorDlg.h"
#include "LinkJob.h"
#include "MessageBox.h"
#include "SiteCheck.h"
#include "SiteHistory.h"

#include <QApplication>
#include <QDateTime>

#include <algorithm>

TSiteJobs::TSiteJobs(TControllersFrame *list, SiteModel *site, TCtrlConfigThread *worker,
                     QWidget *window)
    : QObject(window), list(list), site(site), worker(worker), owner(window)
{}

TSiteJobs::~TSiteJobs()
{
    // The batch's threads are joined before the store they copy from goes.
    batch.reset();
    hold.reset();
}

bool TSiteJobs::ReadAll()
{
    return Start(Kind::Read);
}

bool TSiteJobs::ReadUnits(const QList<int> &slots)
{
    return !slots.isEmpty() && Start(Kind::Read, slots);
}

bool TSiteJobs::WriteAllChanges()
{
    return Start(Kind::Write);
}

bool TSiteJobs::SetComputerTimeInAll()
{
    return Start(Kind::ClockNow);
}

void TSiteJobs::Stop()
{
    if (batch)
        batch->Stop();
}

bool TSiteJobs::Start(Kind what, const QList<int> &only)
{
    if (!EntryEdit::CommitFocusedEdit() || batch || worker->IsBusy())
        return false;
    QList<BatchUnit> batchUnits;
    QList<UnitId> ids;
    QList<QString> names;
    for (int slot = 0; slot < SiteModel::SlotCount; ++slot) {
        const ControllerRecord &record = site->Record(slot);
        if (!site->HoldsUnit(slot) || (!only.isEmpty() && !only.contains(slot)))
            continue;
        BatchUnit unit{slot, record.ip_address.Text(), record.ip_port, {}};
        if (what == Kind::Read) {
            unit.jobs = {JobReadAll};
        } else if (what == Kind::ClockNow) {
            unit.jobs = {JobWriteClock};
        } else {
            for (int section = 0; section < EditorSectionCount; ++section) {
                if (site->IsUnwritten(slot, EditorSection(section)))
                    unit.jobs << WriteJobOf(EditorSection(section));
            }
            if (unit.jobs.isEmpty())
                continue;
        }
        batchUnits << unit;
        ids << site->IdOf(slot);
        names << record.location.Text();
    }
    if (batchUnits.isEmpty()) {
        ShowInfoMessage(
            what == Kind::Write
                ? QStringLiteral("Žiadna riadiaca jednotka nemá nezapísané zmeny.")
                : QStringLiteral("V zozname nie je žiadna riadiaca jednotka s adresou."));
        return false;
    }
    if (what == Kind::Write) {
        // What is wrong in the office is cheaper to mend than on the ladder.
        const QList<int> faulty = SlotsWithErrors(CheckSite(site->Store()));
        int written = 0;
        for (const BatchUnit &unit : std::as_const(batchUnits))
            written += faulty.contains(unit.slot) ? 1 : 0;
        if (written > 0) {
            // Asked over the window the command came from (the site table's keys too).
            TErrorDlg question(QApplication::activeWindow() ? nullptr : owner);
            question.SetMode(TErrorDlg::ModeYesNo);
            question.AddLine(
                QStringLiteral("Riadiace jednotky s chybou, ktoré sa majú zapísať: %1.")
                    .arg(written));
            question.AddLine(QStringLiteral("Chyby ukáže „Skontrolovať lokalitu“ v ponuke "
                                            "„Jednotky“. Zapísať aj tak?"));
            if (question.ShowModal() != TErrorDlg::ResultOk)
                return false;
        }
    }
    if (what == Kind::Read) {
        // A read replaces what was edited and not yet written: never without asking.
        int edited = 0;
        for (const UnitId unit : ids)
            edited += site->State(site->SlotOf(unit)).AnyUnwritten() ? 1 : 0;
        if (edited > 0) {
            TErrorDlg question(QApplication::activeWindow() ? nullptr : owner);
            question.SetMode(TErrorDlg::ModeYesNo);
            question.AddLine(
                QStringLiteral("Riadiace jednotky s nezapísanými zmenami: %1.").arg(edited));
            question.AddLine(QStringLiteral("Čítanie nahradí tieto zmeny hodnotami z jednotiek. "
                                            "Pokračovať?"));
            if (question.ShowModal() != TErrorDlg::ResultOk)
                return false;
        }
    }

    kind = what;
    BatchOptions batchOptions = options;
    batchOptions.clockNow = what == Kind::ClockNow;
    // The date and time last read from a unit would set its clock back: a site-wide write of
    // the clock section leaves the units' clocks running.
    batchOptions.clockKept = what == Kind::Write;
    if (history && what != Kind::Read)
        history->AskPriorReads(batchUnits);
    units = ids;
    hold = std::make_unique<SiteModel::Hold>(*site);
    batch = std::make_unique<UnitBatch>(site->Store(), batchUnits, batchOptions);
    connect(batch.get(), &UnitBatch::UnitsChanged, this, [this] {
        if (window && batch)
            window->Show(batch->Units());
    });
    connect(batch.get(), &UnitBatch::Finished, this, &TSiteJobs::OnFinished, Qt::QueuedConnection);

    if (!window) {
        window = new TBatchWindow(owner);
        connect(window, &TBatchWindow::StopRequested, this, &TSiteJobs::Stop);
    }
    const QString titles[] = {
        QStringLiteral("Čítanie všetkých riadiacich jednotiek"),
        QStringLiteral("Zápis všetkých zmien do riadiacich jednotiek"),
        QStringLiteral("Nastavenie času PC vo všetkých riadiacich jednotkách")};
    window->Begin(titles[int(what)], batch->Units(), names);
    // None is active as a dialog that gave the job closes (the search's read): the window then.
    startedFrom = QApplication::activeWindow();
    if (!startedFrom || startedFrom == window)
        startedFrom = owner;
    window->show();
    window->raise();

    list->SetSiteJobRunning(true);
    Q_EMIT Running(true);
    // A single read marks the site changed as it starts; so does reading all.
    if (what == Kind::Read)
        site->SetModified();
    batch->Start();
    return true;
}

void TSiteJobs::OnFinished()
{
    if (!batch)
        return;
    const QList<BatchUnitStatus> statuses = batch->Units();
    QList<UnitJobsEnded> ended;
    QList<QString> names;
    const QDateTime now = QDateTime::currentDateTime();
    for (qsizetype i = 0; i < statuses.size(); ++i) {
        const BatchUnitStatus &unit = statuses[i];
        const QString name = site->Record(unit.unit.slot).location.Text();
        names << name;
        UnitJobsEnded jobs;
        jobs.unit = units.value(i);
        for (const JobOutcome &outcome : unit.outcomes) {
            // A read that did not succeed was not put into the store.
            if (outcome.job != JobReadAll || outcome.Succeeded())
                jobs.applied << outcome;
        }
        jobs.ran = unit.state == BatchUnitState::Done || unit.state == BatchUnitState::Failed ||
                   !unit.outcomes.isEmpty();
        const int job =
            unit.outcomes.isEmpty() ? unit.unit.jobs.value(0) : unit.outcomes.constLast().job;
        const bool stopped = unit.state == BatchUnitState::Stopped;
        jobs.lastJob = {job,
                        unit.state == BatchUnitState::Failed,
                        unit.Reason(name).join(u'\n'),
                        now,
                        stopped,
                        unit.WriteNotVerified()};
        ended << jobs;
    }
    // What the units held before the writes goes into the history before what they wrote.
    if (history)
        history->RecordPriorReads(statuses, batch->PriorRecords());
    site->JobsEnded(ended);
    window->End(statuses, names);
    // Nothing in Priebeh needs the user: the next command is given where the job was.
    const bool allDone = std::all_of(statuses.cbegin(), statuses.cend(), [](const auto &unit) {
        return unit.state == BatchUnitState::Done && !unit.WriteNotVerified();
    });
    if (allDone && startedFrom && window->isActiveWindow())
        startedFrom->activateWindow();
    // The batch's threads are gone once it has finished; it is freed outside its own signal.
    batch.release()->deleteLater();
    units.clear();
    list->SetSiteJobRunning(false);
    Q_EMIT Running(false);
    // Let go last: a file waiting for the site may open now.
    hold.reset();
}

TBatchWindow *TSiteJobs::Window() const
{
    return window;
}
