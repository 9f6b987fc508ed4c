// Reading 64 control units that answer each frame after 2 ms, all at once beside one after the
// other, measured in one run: the batch engine (UnitBatch with its default, 64 units at a time)
// beside RunLinkJob unit by unit over one connection each, `lumivar-cli read FILE all` beside 64
// runs of `lumivar-cli read FILE SLOT`, and `lumivar-cli diff FILE all` beside that read of all.
// The units are one lumivar-unit-sim process with --count 64 on 127.0.0.1 to 127.0.0.64, so that
// serving them does not share this process's threads.

#include "ConfigurationFile.h"
#include "ControllersConfig.h"
#include "LinkClient.h"
#include "LinkFrame.h"
#include "LinkJobs.h"
#include "SimulatedUnits.h"
#include "UnitBatch.h"
#include "WireSections.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>

namespace {

constexpr int Units = 64;
constexpr int LatencyMs = 2;

// Runs the tool to its end; false on failure or another exit code.
bool RunCli(const QStringList &arguments, int expectedExitCode = 0)
{
    QProcess process;
    process.setProgram(QStringLiteral(LUMIVAR_CLI));
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == expectedExitCode;
}

double Seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// A port free on 127.0.0.1, for the units to share.
QString UnitHost(int slot)
{
    return QStringLiteral("127.0.0.%1").arg(slot + 1);
}

// A site whose slots point at the units, every unit-table entry empty.
std::unique_ptr<TControllersConfig> Site(quint16 port)
{
    auto store = std::make_unique<TControllersConfig>();
    store->ResetToStartUp();
    for (int slot = 0; slot < Units; ++slot) {
        store->SetCurrentIndex(slot);
        store->set_ip_address(UnitHost(slot));
        store->set_ip_port(port);
    }
    store->SetCurrentIndex(0);
    return store;
}

// The engine with its defaults; -1 when a unit was not read.
double Batch(TControllersConfig &store)
{
    QList<BatchUnit> units;
    for (int slot = 0; slot < Units; ++slot)
        units.append(
            {slot, store.Record(slot).ip_address.Text(), store.Record(slot).ip_port, {JobReadAll}});
    QElapsedTimer timer;
    timer.start();
    const QList<BatchUnitStatus> results = RunUnitBatch(store, units);
    const double seconds = Seconds(timer);
    for (const BatchUnitStatus &result : results) {
        if (result.state != BatchUnitState::Done)
            return -1;
    }
    return seconds;
}

// As the window reads them: one unit after the other, a connection each.
double OneByOne(TControllersConfig &store)
{
    QElapsedTimer timer;
    timer.start();
    for (int slot = 0; slot < Units; ++slot) {
        store.SetCurrentIndex(slot);
        LinkClient client;
        if (!client.Connect(store.ip_address(), store.ip_port()))
            return -1;
        LinkFrame frame;
        const JobOutcome outcome = RunLinkJob(JobReadAll, store, client, frame);
        client.Disconnect();
        if (!outcome.Succeeded())
            return -1;
    }
    return Seconds(timer);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const quint16 port = FreePort();
    QTemporaryDir dir;
    QProcess sim;
    if (!StartSimulatedUnits(sim, QStringLiteral(LUMIVAR_UNIT_SIM),
                             dir.filePath(QStringLiteral("units.log")), port, Units, LatencyMs)) {
        std::fprintf(stderr, "the simulated units did not start\n");
        return 1;
    }

    const QString all = dir.filePath(QStringLiteral("all.ccf"));
    const QString single = dir.filePath(QStringLiteral("single.ccf"));
    const auto site = Site(port);
    for (const QString &path : {all, single}) {
        if (!WriteConfiguration(*site, path, QStringLiteral("1.0.0.8"),
                                QDateTime::currentDateTime())
                 .ok)
            return 1;
    }

    std::printf("%d units, %d ms per reply, %d exchanges each\n", Units, LatencyMs, ReadAllSteps);

    const double batch = Batch(*Site(port));
    const double oneByOne = OneByOne(*Site(port));

    QElapsedTimer timer;
    timer.start();
    const bool cliAllRead = RunCli({QStringLiteral("read"), all, QStringLiteral("all")});
    const double cliAll = Seconds(timer);

    // The file now holds what the units hold: the comparison finds nothing.
    timer.start();
    const bool cliDiffRan = RunCli({QStringLiteral("diff"), all, QStringLiteral("all")});
    const double cliDiff = Seconds(timer);

    timer.start();
    bool cliSinglesRead = true;
    for (int slot = 0; slot < Units && cliSinglesRead; ++slot)
        cliSinglesRead = RunCli({QStringLiteral("read"), single, QString::number(slot)});
    const double cliSingles = Seconds(timer);

    sim.kill();
    sim.waitForFinished();
    if (batch < 0 || oneByOne < 0 || !cliAllRead || !cliSinglesRead) {
        std::fprintf(stderr, "a read failed\n");
        return 1;
    }
    if (!cliDiffRan) {
        std::fprintf(stderr, "the comparison failed or found differences\n");
        return 1;
    }

    const QByteArray engine =
        QStringLiteral("engine, %1 units at a time").arg(DefaultBatchParallel).toUtf8();
    std::printf("%-40s %10s\n", "", "seconds");
    std::printf("%-40s %10.2f\n", engine.constData(), batch);
    std::printf("%-40s %10.2f\n", "engine's reference, one by one", oneByOne);
    std::printf("%-40s %10.2f\n", "lumivar-cli read FILE all", cliAll);
    std::printf("%-40s %10.2f\n", "64 x lumivar-cli read FILE SLOT", cliSingles);
    std::printf("%-40s %10.2f\n", "lumivar-cli diff FILE all", cliDiff);
    std::printf("ratio engine / one by one: %.3f (goal: at most 0.04)\n", batch / oneByOne);
    std::printf("ratio cli all / 64 single reads: %.3f (goal: at most 0.04)\n",
                cliAll / cliSingles);
    std::printf("ratio cli diff all / cli read all: %.3f (goal: at most 1.5)\n", cliDiff / cliAll);
    return 0;
}
