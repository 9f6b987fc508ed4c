// A write of the routing section (163 frames) against the simulated unit at 2 ms a reply, with
// and without the read-back that checks it (161 reads over a new connection). Prints the
// median times and their ratio.

#include "ControllersConfig.h"
#include "LinkClient.h"
#include "LinkFrame.h"
#include "LinkJobs.h"
#include "RouteSource.h"
#include "UnitComparison.h"
#include "UnitSimulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Runs = 5;
constexpr int LatencyMs = 2;

// Runs `work` on a thread of its own while this thread serves the unit; returns its result.
template <typename Work> qint64 OnThread(Work work)
{
    qint64 result = -1;
    std::unique_ptr<QThread> thread(QThread::create([&] { result = work(); }));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    thread->wait();
    return result;
}

// Microseconds from connecting to the end of the write (and of its check when `verify`).
qint64 Write(quint16 port, TControllersConfig &store, bool verify)
{
    return OnThread([&]() -> qint64 {
        const QString host = QStringLiteral("127.0.0.1");
        QElapsedTimer timer;
        timer.start();
        LinkClient client;
        if (!client.Connect(host, port))
            return -1;
        LinkFrame frame;
        JobOutcome outcome = RunLinkJob(JobWriteRouting, store, client, frame);
        client.Disconnect();
        if (verify) {
            VerifyCompletedWrite(outcome, store.CurrentRecord(), host, port);
            if (outcome.check != JobOutcome::WriteCheck::Verified)
                return -1;
        }
        return outcome.Succeeded() ? timer.nsecsElapsed() / 1000 : -1;
    });
}

qint64 Median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);

    auto store = std::make_unique<TControllersConfig>();
    store->ResetToStartUp();
    for (int source = 0; source < RouteSource::FirstController; ++source)
        store->set_router_routes(source, quint16(source * 37));

    UnitSimulator unit;
    unit.SetKeepFrames(false);
    unit.SetLatency(LatencyMs);
    if (!unit.Listen()) {
        std::fprintf(stderr, "cannot listen: %s\n", qPrintable(unit.ErrorText()));
        return 1;
    }
    std::vector<qint64> plain;
    std::vector<qint64> verified;
    for (int run = 0; run < Runs; ++run) {
        // Alternate the order so that neither side always runs on a warmer machine.
        if (run % 2 == 0) {
            plain.push_back(Write(unit.Port(), *store, false));
            verified.push_back(Write(unit.Port(), *store, true));
        } else {
            verified.push_back(Write(unit.Port(), *store, true));
            plain.push_back(Write(unit.Port(), *store, false));
        }
        if (plain.back() < 0 || verified.back() < 0) {
            std::fprintf(stderr, "a write failed\n");
            return 1;
        }
    }
    const double plainMs = Median(plain) / 1000.0;
    const double verifiedMs = Median(verified) / 1000.0;
    const double ratio = verifiedMs / plainMs;
    std::printf("Write of the routing section at %d ms a reply, median of %d runs\n", LatencyMs,
                Runs);
    std::printf("unverified write: %.1f ms\n", plainMs);
    std::printf("verified write: %.1f ms\n", verifiedMs);
    std::printf("goal: verified / unverified = %.2f <= 2.2 -> %s\n", ratio,
                ratio <= 2.2 ? "met" : "missed");
    return 0;
}
