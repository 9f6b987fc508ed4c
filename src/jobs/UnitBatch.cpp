#include "UnitBatch.h"

#include "ControllersConfig.h"
#include "JobOutcomeText.h"
#include "LinkClient.h"
#include "LinkFrame.h"
#include "LinkJobs.h"
#include "ScopedCurrentSlot.h"
#include "UnitComparison.h"
#include "UnitRecordCopy.h"
#include "WireSections.h"
#include "WorkerThreads.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

bool BatchUnitStatus::JobSucceeded(int job) const
{
    return std::any_of(outcomes.begin(), outcomes.end(), [job](const JobOutcome &outcome) {
        return outcome.job == job && outcome.Succeeded();
    });
}

bool BatchUnitStatus::WriteNotVerified() const
{
    return state == BatchUnitState::Done &&
           std::any_of(outcomes.begin(), outcomes.end(), [](const JobOutcome &outcome) {
               return outcome.check == JobOutcome::WriteCheck::NotVerified;
           });
}

int BatchUnitStatus::StepsTotal() const
{
    int steps = 0;
    if (unit.priorRead != 0)
        steps += StepsOfJob(JobReadAll).Items(unit.priorRead);
    for (const int job : unit.jobs)
        steps += StepsOfJob(job).Items(job == JobReadAll ? unit.readSections : ~0u);
    return steps;
}

QString BatchUnitStatus::Cause() const
{
    switch (state) {
    case BatchUnitState::Waiting:
    case BatchUnitState::Running:
    case BatchUnitState::NotStarted:
        return {};
    case BatchUnitState::Done:
    case BatchUnitState::Stopped:
    case BatchUnitState::Failed:
        break;
    }
    if (!connected && !connectError.isEmpty())
        return ConnectCause(connectError, unit.host, unit.port);
    if (outcomes.isEmpty())
        return state == BatchUnitState::Stopped ? QStringLiteral("zastavené používateľom")
                                                : QString();
    QStringList causes;
    for (const JobOutcome &outcome : outcomes) {
        // A unit done has only notes (a write not verified); one that ended early, its last job.
        if (state != BatchUnitState::Done && &outcome != &outcomes.constLast())
            continue;
        const QString cause = OutcomeCause(outcome);
        if (!cause.isEmpty())
            causes << cause;
    }
    return causes.join(QStringLiteral("; "));
}

QStringList BatchUnitStatus::Reason(const QString &unitName) const
{
    const QString label = UnitLabel(unitName, unit.host, unit.port);
    switch (state) {
    case BatchUnitState::Waiting:
    case BatchUnitState::Running:
    case BatchUnitState::NotStarted:
        return {};
    case BatchUnitState::Done: {
        QStringList sentences;
        for (const JobOutcome &outcome : outcomes) {
            if (outcome.check == JobOutcome::WriteCheck::NotVerified)
                sentences << DescribeJobOutcome(outcome, label).sentences;
        }
        return sentences;
    }
    case BatchUnitState::Stopped:
        if (!outcomes.isEmpty() && outcomes.last().reason == JobOutcome::StopReason::Cancelled)
            return DescribeJobOutcome(outcomes.last(), label).sentences;
        {
            // Stopped before it started, or while it connected: no job of it ran.
            JobOutcome stopped;
            stopped.completed = false;
            stopped.reason = JobOutcome::StopReason::Cancelled;
            return DescribeJobOutcome(stopped, label).sentences;
        }
    case BatchUnitState::Failed:
        break;
    }
    if (!connected && !connectError.isEmpty())
        return {connectError};
    if (outcomes.isEmpty())
        return {};
    const JobOutcome &last = outcomes.last();
    QStringList sentences = DescribeJobOutcome(last, label).sentences;
    if (sentences.isEmpty() && !last.checkDetail.isEmpty())
        sentences << last.checkDetail;
    return sentences;
}

namespace {

// What a unit's worker hands back to the owner when the unit has ended.
struct UnitWork
{
    ControllerRecord record; // the private copy: the slot at Start, then what the jobs left
    ControllerRecord prior;  // what the read before the jobs found
    bool readSucceeded = false;
    bool clockSent = false; // a clock write with the computer's time succeeded
};

// How often the owner's thread looks whether the workers are done.
constexpr int EndPollMs = 5;

int ParallelOf(const BatchOptions &options)
{
    return std::clamp(options.maxParallel, 1, MaxBatchParallel);
}

} // namespace

class UnitBatch::Private
{
public:
    Private(UnitBatch *q, TControllersConfig &store, QList<BatchUnit> list,
            const BatchOptions &options)
        : q(q), store(store), options(options), units(list.begin(), list.end())
    {
        std::stable_sort(units.begin(), units.end(),
                         [](const BatchUnit &a, const BatchUnit &b) { return a.slot < b.slot; });
        statuses.resize(units.size());
        for (std::size_t i = 0; i < units.size(); ++i)
            statuses[i].unit = units[i];
        work.resize(units.size());
    }

    void Start();
    void Stop();
    void WorkerLoop();
    void RunUnit(std::size_t i);
    void Poll();
    void ApplyToStore();
    void Finish();

    template <typename Change> void Update(std::size_t i, Change change)
    {
        const std::lock_guard lock(mutex);
        change(statuses[i]);
        changed = true;
    }

    UnitBatch *q;
    TControllersConfig &store;
    const BatchOptions options;
    std::vector<BatchUnit> units; // in slot order; read only once started
    std::vector<UnitWork> work;   // element i belongs to the worker running unit i until it ends

    // Shared with the workers. Standard locks and atomics rather than Qt's: thread checkers see
    // their ordering.
    mutable std::mutex mutex;
    std::vector<BatchUnitStatus> statuses; // guarded by mutex
    bool changed = false;                  // guarded by mutex
    std::atomic<bool> cancel{false};
    std::atomic<std::size_t> next{0};

    // The owner's thread only.
    WorkerThreads workers;
    QTimer poll;
    QDeadlineTimer nextProgress;
    bool started = false;
    bool running = false;
    bool stopping = false;
    QList<ControllerRecord> readRecords;  // once finished without applyReads
    QList<ControllerRecord> priorRecords; // once finished
};

void UnitBatch::Private::Start()
{
    if (started)
        return;
    started = true;
    running = true;
    // Taken on this thread before any worker starts; each worker then owns the units it takes.
    for (std::size_t i = 0; i < units.size(); ++i) {
        work[i].record = store.Record(units[i].slot);
        work[i].prior = work[i].record;
    }

    const int threadCount =
        int(std::min<std::size_t>(std::size_t(ParallelOf(options)), units.size()));
    if (threadCount == 0) {
        QMetaObject::invokeMethod(
            q, [this] { Finish(); }, Qt::QueuedConnection);
        return;
    }
    // The workers' end is seen through the count, not through a queued call: their results are
    // then visibly theirs to hand over, to thread checkers too.
    QObject::connect(&poll, &QTimer::timeout, q, [this] { Poll(); });
    nextProgress.setRemainingTime(options.progressIntervalMs);
    poll.start(EndPollMs);
    workers.Start(int(threadCount), [this] { WorkerLoop(); });
}

void UnitBatch::Private::Stop()
{
    if (!running || stopping)
        return;
    stopping = true;
    cancel.store(true);
    const std::lock_guard lock(mutex);
    for (BatchUnitStatus &status : statuses) {
        if (status.state == BatchUnitState::Waiting) {
            status.state = BatchUnitState::NotStarted;
            changed = true;
        }
    }
}

void UnitBatch::Private::WorkerLoop()
{
    for (std::size_t i = next.fetch_add(1); i < units.size(); i = next.fetch_add(1))
        RunUnit(i);
}

void UnitBatch::Private::RunUnit(std::size_t i)
{
    const BatchUnit &unit = units[i];
    {
        const std::lock_guard lock(mutex);
        BatchUnitStatus &status = statuses[i];
        changed = true;
        if (status.state != BatchUnitState::Waiting || cancel.load()) {
            status.state = BatchUnitState::NotStarted;
            return;
        }
        status.state = BatchUnitState::Running;
    }

    // Item 9 of the addresses tells the unit its position: the slot is the copy's current one.
    auto copy = std::make_unique<TControllersConfig>();
    copy->SetCurrentIndex(unit.slot);
    CopyUnitRecord(work[i].record, *copy, CuIpAddrCopy::Plain);

    const JobProgressFunction progress = [this, i](const QString &section, int item,
                                                   int itemTotal) {
        Update(i, [&](BatchUnitStatus &status) {
            status.section = section;
            status.item = item;
            status.itemTotal = itemTotal;
            ++status.stepsDone;
        });
    };

    if (unit.priorRead != 0 && !cancel.load()) {
        // Over a connection of its own: a failure here is the jobs' to tell, they connect anew.
        LinkClient client(options.timeouts);
        client.SetCancel(&cancel);
        if (client.Connect(unit.host, unit.port)) {
            auto prior = std::make_unique<TControllersConfig>();
            prior->SetCurrentIndex(unit.slot);
            CopyUnitRecord(work[i].record, *prior, CuIpAddrCopy::Plain);
            LinkFrame frame;
            const JobOutcome read =
                RunLinkRead(unit.priorRead, *prior, client, frame, progress, &cancel);
            client.Disconnect();
            if (read.Succeeded()) {
                work[i].prior = prior->Record(unit.slot);
                Update(i, [&](BatchUnitStatus &status) {
                    status.priorSectionsRead = read.sectionsReadWhole;
                });
            }
        }
    }

    BatchUnitState end = BatchUnitState::Done;
    for (const int job : unit.jobs) {
        LinkClient client(options.timeouts);
        client.SetCancel(&cancel);
        if (!client.Connect(unit.host, unit.port)) {
            const QString error = client.ErrorText();
            Update(i, [&](BatchUnitStatus &status) {
                status.connected = false;
                status.connectError = error;
            });
            end = cancel.load() ? BatchUnitState::Stopped : BatchUnitState::Failed;
            break;
        }
        Update(i, [](BatchUnitStatus &status) {
            status.connected = true;
            status.connectError.clear();
        });

        const bool sendsNow = options.clockNow && job == JobWriteClock;
        if (sendsNow)
            copy->SetClock(QDateTime::currentDateTime());
        else if (options.clockKept && job == JobWriteClock)
            copy->SetClockKept();
        LinkFrame frame;
        JobOutcome outcome =
            job == JobReadAll
                ? RunLinkRead(unit.readSections, *copy, client, frame, progress, &cancel)
                : RunLinkJob(job, *copy, client, frame, progress, &cancel);
        // The read-back makes a connection of its own; a unit may serve one at a time.
        client.Disconnect();
        if (options.verifyWrites && outcome.completed && StepsOfJob(job).writes) {
            Update(i, [](BatchUnitStatus &status) { status.verifying = true; });
            VerifyCompletedWrite(outcome, copy->Record(unit.slot), unit.host, unit.port,
                                 options.timeouts, &cancel);
            Update(i, [](BatchUnitStatus &status) { status.verifying = false; });
        }
        Update(i, [&](BatchUnitStatus &status) { status.outcomes.append(outcome); });

        if (!outcome.Succeeded()) {
            end = outcome.reason == JobOutcome::StopReason::Cancelled || cancel.load()
                      ? BatchUnitState::Stopped
                      : BatchUnitState::Failed;
            break;
        }
        if (job == JobReadAll)
            work[i].readSucceeded = true;
        if (sendsNow)
            work[i].clockSent = true;
    }
    work[i].record = copy->Record(unit.slot);

    Update(i, [&](BatchUnitStatus &status) {
        status.state = end;
        status.section.clear();
        status.item = 0;
        status.itemTotal = 0;
        // A unit that ended early counts in full, so that a progress display reaches its end.
        status.stepsDone = status.StepsTotal();
    });
}

void UnitBatch::Private::Poll()
{
    if (!running)
        return;
    if (workers.AllEnded()) {
        Finish();
        return;
    }
    if (!nextProgress.hasExpired())
        return;
    nextProgress.setRemainingTime(options.progressIntervalMs);
    bool emitChange = false;
    {
        const std::lock_guard lock(mutex);
        emitChange = changed;
        changed = false;
    }
    if (emitChange)
        Q_EMIT q->UnitsChanged();
}

void UnitBatch::Private::ApplyToStore()
{
    // In slot order, through the renaming setter: the store ends as reading the units one after
    // the other would leave it.
    for (std::size_t i = 0; i < units.size(); ++i) {
        const UnitWork &done = work[i];
        if (done.readSucceeded) {
            const ScopedCurrentSlot unitSlot(store, units[i].slot);
            CopyUnitRecord(done.record, store, CuIpAddrCopy::RenameReferences);
        } else if (done.clockSent) {
            const ScopedCurrentSlot unitSlot(store, units[i].slot);
            store.set_clock_date(done.record.clock_date);
            store.set_clock_time(done.record.clock_time);
        }
    }
}

void UnitBatch::Private::Finish()
{
    if (!running)
        return;
    poll.stop();
    workers.Join();

    for (const UnitWork &done : work)
        priorRecords.append(done.prior);
    if (options.applyReads) {
        ApplyToStore();
    } else {
        for (UnitWork &done : work)
            readRecords.append(std::move(done.record));
    }
    work.clear();
    work.shrink_to_fit();

    running = false;
    stopping = false;
    Q_EMIT q->UnitsChanged();
    Q_EMIT q->Finished();
}

UnitBatch::UnitBatch(TControllersConfig &store, QList<BatchUnit> units, const BatchOptions &options,
                     QObject *parent)
    : QObject(parent), d(std::make_unique<Private>(this, store, std::move(units), options))
{}

UnitBatch::~UnitBatch()
{
    // Nothing reaches the store any more: whoever owns it may be going too.
    d->cancel.store(true);
    d->poll.stop();
    d->workers.Join();
}

void UnitBatch::Start()
{
    d->Start();
}

void UnitBatch::Stop()
{
    d->Stop();
}

bool UnitBatch::IsRunning() const
{
    return d->running;
}

bool UnitBatch::IsStopping() const
{
    return d->stopping;
}

QList<BatchUnitStatus> UnitBatch::Units() const
{
    const std::lock_guard lock(d->mutex);
    return QList<BatchUnitStatus>(d->statuses.begin(), d->statuses.end());
}

QList<ControllerRecord> UnitBatch::ReadRecords() const
{
    return d->readRecords;
}

QList<ControllerRecord> UnitBatch::PriorRecords() const
{
    return d->priorRecords;
}

QList<BatchUnitStatus>
RunUnitBatch(TControllersConfig &store, QList<BatchUnit> units, const BatchOptions &options,
             const std::function<void(const QList<BatchUnitStatus> &)> &progress,
             QList<ControllerRecord> *readRecords, QList<ControllerRecord> *priorRecords)
{
    UnitBatch batch(store, std::move(units), options);
    QEventLoop loop;
    QObject::connect(&batch, &UnitBatch::UnitsChanged, &loop, [&] {
        if (progress)
            progress(batch.Units());
    });
    QObject::connect(&batch, &UnitBatch::Finished, &loop, &QEventLoop::quit);
    batch.Start();
    if (batch.IsRunning())
        loop.exec();
    if (readRecords)
        *readRecords = batch.ReadRecords();
    if (priorRecords)
        *priorRecords = batch.PriorRecords();
    return batch.Units();
}
