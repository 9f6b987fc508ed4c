// Reading 64 control units: `lumivar-cli read FILE all` (up to 8 units at once) beside 64
// `lumivar-cli read FILE SLOT` runs one after the other, against 64 simulated units that answer
// each frame after 2 ms. The same comparison in-process (several readers against one) shows how
// much of the gain is the parallel reading itself rather than the saved program starts.

#include "ConfigurationFile.h"
#include "ControllersConfig.h"
#include "ParallelRead.h"
#include "UnitSimulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Times the same units read in four ways and prints two ratios. The simulators live in main's
// thread, so they answer a child process only while RunCli spins an event loop; a blocking wait
// there would leave the tool without replies. Site turns the listening units into a store, which
// main writes to two files for the command-line runs and hands to InProcess for the others. A
// failed step ends the program before the table is printed.
constexpr int Units = 64;
constexpr int LatencyMs = 2;

// Runs the tool while this thread's event loop serves the simulated units; false on failure.
bool RunCli(const QStringList &arguments)
{
    QProcess process;
    process.setProgram(QStringLiteral(LUMIVAR_CLI));
    process.setArguments(arguments);
    // Error text of the tool appears with the benchmark's own, while its standard output stays in
    // the QProcess and out of the table.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // A program that cannot be started reports an error but no finished(), so the loop needs this
    // second way out.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    process.start();
    loop.exec();
    // An error signal can end the loop while the tool still runs, so the state is checked before
    // the exit code.
    return process.state() == QProcess::NotRunning &&
           process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

double Seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// A site whose slots point at the units, every unit-table entry empty.
std::unique_ptr<TControllersConfig> Site(const std::vector<std::unique_ptr<UnitSimulator>> &units)
{
    auto store = std::make_unique<TControllersConfig>();
    for (int slot = 0; slot < Units; ++slot) {
        // The setters below take no slot and write to the current one, so the index has to move
        // first.
        store->SetCurrentIndex(slot);
        for (int entry = 0; entry < UnitTableSize; ++entry)
            store->set_router_address(entry, {0, 0, UnitTableEntry::EmptyEntryIndex, 0});
        store->set_ip_address(units[std::size_t(slot)]->Address().toString());
        store->set_ip_port(units[std::size_t(slot)]->Port());
    }
    store->SetCurrentIndex(0);
    return store;
}

// Returns the seconds for reading the slots with at most `parallel` readers, or -1 as soon as one
// unit's result is a failure. The targets are built before the timer starts, so only ReadUnits is
// measured.
double InProcess(TControllersConfig &store, int parallel)
{
    QList<UnitReadTarget> targets;
    for (int slot = 0; slot < Units; ++slot) {
        const ControllerRecord &record = store.Record(slot);
        targets.append({slot, record.ip_address.Text(), record.ip_port});
    }
    ReadUnitsOptions options;
    options.maxParallel = parallel;
    QElapsedTimer timer;
    timer.start();
    const QList<UnitReadResult> results = ReadUnits(store, targets, options);
    const double seconds = Seconds(timer);
    for (const UnitReadResult &result : results) {
        if (!result.Succeeded())
            return -1;
    }
    return seconds;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::vector<std::unique_ptr<UnitSimulator>> units;
    for (int i = 0; i < Units; ++i) {
        units.push_back(std::make_unique<UnitSimulator>());
        units.back()->SetKeepFrames(false);
        units.back()->SetLatency(LatencyMs);
        if (!units.back()->Listen()) {
            std::fprintf(stderr, "cannot listen: %s\n", qPrintable(units.back()->ErrorText()));
            return 1;
        }
    }
    QTemporaryDir dir;
    const QString all = dir.filePath(QStringLiteral("all.ccf"));
    const QString single = dir.filePath(QStringLiteral("single.ccf"));
    const auto site = Site(units);
    for (const QString &path : {all, single}) {
        if (!WriteConfiguration(*site, path, QStringLiteral("1.0.0.8"),
                                QDateTime::currentDateTime())
                 .ok)
            return 1;
    }

    std::printf("%d units, %d ms per reply, %d exchanges each\n", Units, LatencyMs, ReadAllSteps);

    QElapsedTimer timer;
    timer.start();
    if (!RunCli({QStringLiteral("read"), all, QStringLiteral("all")}))
        return 1;
    const double allSeconds = Seconds(timer);

    // Starting the timer again resets it to zero, so the time of the run above is left out.
    timer.start();
    for (int slot = 0; slot < Units; ++slot) {
        if (!RunCli({QStringLiteral("read"), single, QString::number(slot)}))
            return 1;
    }
    const double oneByOneSeconds = Seconds(timer);

    const double parallel = InProcess(*site, 8);
    const double sequential = InProcess(*site, 1);
    if (parallel < 0 || sequential < 0)
        return 1;

    std::printf("%-40s %10s\n", "", "seconds");
    std::printf("%-40s %10.2f\n", "lumivar-cli read FILE all", allSeconds);
    std::printf("%-40s %10.2f\n", "64 x lumivar-cli read FILE SLOT", oneByOneSeconds);
    std::printf("%-40s %10.2f\n", "in-process, 8 readers", parallel);
    std::printf("%-40s %10.2f\n", "in-process, 1 reader", sequential);
    std::printf("ratio one by one / all: %.1fx (goal: at least 6x)\n",
                oneByOneSeconds / allSeconds);
    // 249 exchanges at 2 ms are about 0.5 s per unit, so 64 units keep one reader busy for at
    // least 32 s and eight readers for about 4 s: the latency alone allows a ratio near 8.
    std::printf("ratio in-process 1 reader / 8 readers: %.1fx\n", sequential / parallel);
    return 0;
}
