#include "SiteJobs.h"

#include "BatchWindow.h"
#include "ControllersConfig.h"
#include "ControllersFrame.h"
#include "CtrlConfigThread.h"
#include "CtrlDataFrame.h"
#include "EntryEdit.h"
#include "LinkJob.h"
#include "MessageBox.h"

TSiteJobs::TSiteJobs(TControllersFrame *list, TCtrlDataFrame *editor, TControllersConfig *store,
                     TCtrlConfigThread *worker, QWidget *window)
    : QObject(window), list(list), editor(editor), store(store), worker(worker), owner(window)
{}

TSiteJobs::~TSiteJobs()
{
    // The batch's threads are joined before the store they copy from goes.
    batch.reset();
}

bool TSiteJobs::ReadAll()
{
    return Start(Kind::Read);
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

bool TSiteJobs::Start(Kind what)
{
    if (!EntryEdit::CommitFocusedEdit() || batch || worker->IsBusy())
        return false;
    QList<BatchUnit> units;
    QList<QString> names;
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
        const ControllerRecord &record = store->Record(slot);
        if (record.ip_address.IsEmpty())
            continue;
        BatchUnit unit{slot, record.ip_address.Text(), record.ip_port, {}};
        if (what == Kind::Read) {
            unit.jobs = {JobReadAll};
        } else if (what == Kind::ClockNow) {
            unit.jobs = {JobWriteClock};
        } else {
            for (int section = 0; section < EditorSectionCount; ++section) {
                if (editor->IsUnwritten(slot, EditorSection(section)))
                    unit.jobs << WriteJobOf(EditorSection(section));
            }
            if (unit.jobs.isEmpty())
                continue;
        }
        units << unit;
        names << record.location.Text();
    }
    if (units.isEmpty()) {
        ShowInfoMessage(
            what == Kind::Write
                ? QStringLiteral("Žiadna riadiaca jednotka nemá nezapísané zmeny.")
                : QStringLiteral("V zozname nie je žiadna riadiaca jednotka s adresou."));
        return false;
    }

    kind = what;
    BatchOptions batchOptions = options;
    batchOptions.clockNow = what == Kind::ClockNow;
    // The date and time last read from a unit would set its clock back: a site-wide write of
    // the clock section leaves the units' clocks running.
    batchOptions.clockKept = what == Kind::Write;
    batch = std::make_unique<UnitBatch>(*store, units, batchOptions);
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
    window->show();
    window->raise();

    list->SetSiteJobRunning(true);
    Q_EMIT Running(true);
    // A single read marks the site changed as it starts; so does reading all.
    if (what == Kind::Read)
        editor->SetModified();
    batch->Start();
    return true;
}

void TSiteJobs::OnFinished()
{
    if (!batch)
        return;
    const QList<BatchUnitStatus> units = batch->Units();
    for (const BatchUnitStatus &unit : units) {
        const int slot = unit.unit.slot;
        for (const JobOutcome &outcome : unit.outcomes) {
            if (!outcome.Succeeded())
                continue;
            if (outcome.job == JobReadAll)
                editor->ReadOfUnitApplied(slot, outcome);
            else
                editor->SectionWritten(slot, SectionOfWriteJob(outcome.job));
        }
        if (unit.state == BatchUnitState::Done || unit.state == BatchUnitState::Failed ||
            !unit.outcomes.isEmpty()) {
            const int job =
                unit.outcomes.isEmpty() ? unit.unit.jobs.value(0) : unit.outcomes.constLast().job;
            const QString name = store->Record(slot).location.Text();
            list->SetLastJob(slot, job, unit.state != BatchUnitState::Done,
                             unit.Reason(name).join(u'\n'));
        }
    }
    QList<QString> names;
    for (const BatchUnitStatus &unit : units)
        names << store->Record(unit.unit.slot).location.Text();
    window->End(units, names);
    // The batch's threads are gone once it has finished; it is freed outside its own signal.
    batch.release()->deleteLater();
    list->SetSiteJobRunning(false);
    Q_EMIT Running(false);
}

TBatchWindow *TSiteJobs::Window() const
{
    return window;
}
