// "Zastaviť" in a batch read of 64 units of which 16 accept the connection and never answer:
// the time from the engine's Stop until its end, once the answering units are read and the
// batch waits on the silent ones, with the program's own exchange limit. The reference is that
// limit, which a stop waited out when the waits did not look at the stop (computed, not run).
// The units are served by this thread's event loop, on 127.0.0.1 to 127.0.0.64.

#include "ControllersConfig.h"
#include "LinkJob.h"
#include "LinkTimeouts.h"
#include "SimulatedUnits.h"
#include "UnitBatch.h"
#include "UnitSimulator.h"
#include "WireSections.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QSet>
#include <QTcpServer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Units = 64;
constexpr int SilentUnits = 16;
constexpr int LatencyMs = 2;
// The batch has waited this long on the silent units at least when it is stopped.
constexpr int WaitBeforeStopMs = 1000;

// Every 4th unit, so that the silent ones lie among the others.
bool IsSilent(int slot)
{
    return slot % (Units / SilentUnits) == 3;
}

QString UnitHost(int slot)
{
    return QStringLiteral("127.0.0.%1").arg(slot + 1);
}

// Every item a read asks for.
QSet<UnitSimulator::FrameKind> AllReadItems()
{
    QSet<UnitSimulator::FrameKind> kinds;
    for (const WireSection &section : WireSections::All) {
        for (int item = 0; item < section.itemsRead; ++item)
            kinds.insert({section.code, item});
    }
    return kinds;
}

// Serves the units until `done` holds or the time is up.
template <typename Predicate> bool ServeUntil(Predicate done, int ms)
{
    const QDeadlineTimer deadline(ms);
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    check.start(1);
    if (!done())
        loop.exec();
    return done();
}

int Count(const QList<BatchUnitStatus> &units, BatchUnitState state)
{
    return int(std::count_if(units.begin(), units.end(),
                             [state](const BatchUnitStatus &unit) { return unit.state == state; }));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const quint16 port = FreePort();
    std::vector<std::unique_ptr<UnitSimulator>> simulators;
    QList<BatchUnit> batchUnits;
    TControllersConfig store;
    store.ResetToStartUp();
    for (int slot = 0; slot < Units; ++slot) {
        auto unit = std::make_unique<UnitSimulator>();
        unit->SetKeepFrames(false);
        unit->SetLatency(LatencyMs);
        if (IsSilent(slot))
            unit->SetSilent(AllReadItems());
        if (!unit->Listen(QHostAddress(UnitHost(slot)), port)) {
            std::fprintf(stderr, "cannot listen: %s\n", qPrintable(unit->ErrorText()));
            return 1;
        }
        simulators.push_back(std::move(unit));
        batchUnits.append({slot, UnitHost(slot), port, {JobReadAll}});
    }

    const BatchOptions options; // the program's own: 64 at a time, 10000 ms per exchange
    UnitBatch batch(store, batchUnits, options);
    QElapsedTimer sinceStop;
    double stopSeconds = -1;
    QObject::connect(&batch, &UnitBatch::Finished, &batch,
                     [&] { stopSeconds = double(sinceStop.nsecsElapsed()) / 1e9; });
    QElapsedTimer sinceStart;
    sinceStart.start();
    batch.Start();

    const int answering = Units - SilentUnits;
    const bool answeredRead = ServeUntil(
        [&] {
            return Count(batch.Units(), BatchUnitState::Done) == answering &&
                   sinceStart.hasExpired(WaitBeforeStopMs);
        },
        60000);
    const double stoppedAfter = double(sinceStart.nsecsElapsed()) / 1e9;
    const int waiting = Count(batch.Units(), BatchUnitState::Running);
    sinceStop.start();
    batch.Stop();
    ServeUntil([&] { return !batch.IsRunning(); }, 60000);

    const QList<BatchUnitStatus> ended = batch.Units();
    const int done = Count(ended, BatchUnitState::Done);
    const int stopped = Count(ended, BatchUnitState::Stopped);
    const double referenceSeconds = options.timeouts.ExchangeMs / 1000.0;
    std::printf("Batch read of %d units, %d answering after %d ms and %d that never answer, "
                "%d at a time, stopped after %.1f s with %d waiting\n",
                Units, answering, LatencyMs, SilentUnits, options.maxParallel, stoppedAfter,
                waiting);
    std::printf("stop to end: %.3f s (%d done, %d stopped)\n", stopSeconds, done, stopped);
    std::printf("exchange limit: %.1f s (computed, waited out by a stop that does not cut the "
                "wait short)\n",
                referenceSeconds);
    std::printf("ratio: %.4f (goal: stop to end at most 0.5 s)\n", stopSeconds / referenceSeconds);
    const bool asExpected = answeredRead && stopSeconds >= 0 && done == answering &&
                            stopped == SilentUnits && waiting == SilentUnits;
    if (!asExpected)
        std::fprintf(stderr, "the batch did not end as expected\n");
    return asExpected ? 0 : 1;
}
