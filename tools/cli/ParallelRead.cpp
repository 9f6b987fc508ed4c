#include "ParallelRead.h"

#include "ControllersConfig.h"
#include "LinkClient.h"
#include "LinkFrame.h"
#include "LinkJobs.h"
#include "ScopedCurrentSlot.h"
#include "UnitRecordCopy.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// How often the calling thread looks whether the readers are done.
constexpr int DonePollMs = 2;

// What the reading threads share with the calling thread while they run. Standard locks and
// atomics rather than Qt's: thread checkers see their ordering.
class SharedProgress
{
public:
    explicit SharedProgress(int unitsTotal)
    {
        state.unitsTotal = unitsTotal;
        state.stepsTotal = qint64(unitsTotal) * ReadAllSteps;
    }

    void Step(const QString &section, int item, int itemTotal)
    {
        const std::lock_guard lock(mutex);
        state.section = section;
        state.item = item;
        state.itemTotal = itemTotal;
        ++state.stepsDone;
    }

    // A unit is done: its steps count in full even if it stopped early.
    void UnitDone(qint64 stepsTaken)
    {
        const std::lock_guard lock(mutex);
        ++state.unitsDone;
        state.stepsDone += ReadAllSteps - stepsTaken;
    }

    ReadProgress Snapshot() const
    {
        const std::lock_guard lock(mutex);
        return state;
    }

private:
    mutable std::mutex mutex;
    ReadProgress state;
};

// Reads one unit into `record` (which holds the slot's contents beforehand) on the calling
// thread, over a connection that lives and dies on this thread.
UnitReadResult ReadOne(const UnitReadTarget &target, ControllerRecord &record,
                       const LinkTimeouts &timeouts, SharedProgress &shared)
{
    UnitReadResult result;
    result.target = target;
    qint64 steps = 0;

    auto copy = std::make_unique<TControllersConfig>();
    copy->SetCurrentIndex(target.slot);
    CopyUnitRecord(record, *copy, CuIpAddrCopy::Plain);

    LinkClient client(timeouts);
    result.connected = client.Connect(target.host, target.port);
    if (!result.connected) {
        result.connectError = client.ErrorText();
    } else {
        LinkFrame frame;
        result.outcome = RunLinkJob(JobReadAll, *copy, client, frame,
                                    [&](const QString &section, int item, int itemTotal) {
                                        ++steps;
                                        shared.Step(section, item, itemTotal);
                                    });
        client.Disconnect();
    }
    record = copy->Record(target.slot);
    shared.UnitDone(steps);
    return result;
}

} // namespace

QList<UnitReadResult> ReadUnits(TControllersConfig &store, QList<UnitReadTarget> targets,
                                const ReadUnitsOptions &options)
{
    std::sort(targets.begin(), targets.end(),
              [](const UnitReadTarget &a, const UnitReadTarget &b) { return a.slot < b.slot; });
    const qsizetype count = targets.size();

    // Taken on this thread before any reader starts; each reader then owns its own element.
    std::vector<ControllerRecord> records;
    records.reserve(std::size_t(count));
    for (const UnitReadTarget &target : targets)
        records.push_back(store.Record(target.slot));
    std::vector<UnitReadResult> results(static_cast<std::size_t>(count));

    SharedProgress shared(static_cast<int>(count));
    std::atomic<qsizetype> next{0};
    // The readers only look at the targets: no detaching copy of the list on their threads.
    const QList<UnitReadTarget> &order = targets;
    const auto readerLoop = [&] {
        for (qsizetype i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            results[std::size_t(i)] =
                ReadOne(order.at(i), records[std::size_t(i)], options.timeouts, shared);
        }
    };

    const int threadCount = int(std::min<qsizetype>(std::max(options.maxParallel, 1), count));
    std::atomic<int> readersDone{0};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back(QThread::create([&] {
            readerLoop();
            readersDone.fetch_add(1, std::memory_order_release);
        }));
    }
    if (threadCount > 0) {
        // The readers' end is seen through the atomic, not through a queued signal: their
        // results are then visibly theirs to hand over. Meanwhile this thread's event loop runs.
        QEventLoop loop;
        QTimer poll;
        QDeadlineTimer nextProgress(options.progressIntervalMs);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (readersDone.load(std::memory_order_acquire) == threadCount) {
                loop.quit();
            } else if (options.progress && nextProgress.hasExpired()) {
                options.progress(shared.Snapshot());
                nextProgress.setRemainingTime(options.progressIntervalMs);
            }
        });
        poll.start(DonePollMs);
        for (const auto &thread : threads)
            thread->start();
        loop.exec();
        for (const auto &thread : threads)
            thread->wait();
    }
    if (options.progress)
        options.progress(shared.Snapshot());

    QList<UnitReadResult> outcome;
    for (qsizetype i = 0; i < count; ++i) {
        const UnitReadResult &result = results[std::size_t(i)];
        if (result.Succeeded()) {
            // The renaming setter acts on the current record.
            const ScopedCurrentSlot unitSlot(store, result.target.slot);
            CopyUnitRecord(records[std::size_t(i)], store, CuIpAddrCopy::RenameReferences);
        }
        outcome.append(result);
    }
    return outcome;
}
