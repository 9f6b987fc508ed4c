// The history's costs: recording after a read of one unit that answers after 2 ms, beside the
// read alone; listing 10,000 versions of a unit; `lumivar-cli backup` of 64 units answering after
// 2 ms beside `lumivar-cli read FILE all`; and how many versions 10,000 unchanged reads of 64
// units leave (--reads N for fewer rounds).

#include "BenchMedian.h"
#include "ConfigurationFile.h"
#include "ControllersConfig.h"
#include "LinkClient.h"
#include "LinkFrame.h"
#include "LinkJobs.h"
#include "SimulatedUnits.h"
#include "UnitHistory.h"
#include "UnitSimulator.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Runs four measurements in turn, each on a database of its own in one temporary directory, so
// that none lists or grows the versions of another. Each helper hands its figures back through
// reference parameters and returns false on failure, upon which main prints no further results.
// Where the simulated unit lives in this process, OnThread moves the client to a second thread and
// keeps the event loop here running. The backup measurement starts its units in another process
// and can therefore simply block.
constexpr int Runs = 7;
constexpr int Units = 64;
constexpr int LatencyMs = 2;
constexpr int ListedVersions = 10000;

double Ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Runs `work` on a thread of its own while this thread serves the unit.
template <typename Work> void OnThread(Work work)
{
    std::unique_ptr<QThread> thread(QThread::create(work));
    QEventLoop loop;
    // Connected before the start, and the signal comes from the other thread, so it is queued for
    // this loop: work that ends before exec() is reached still ends the loop.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    // finished() is emitted shortly before the thread is really gone; a QThread must not be
    // destroyed while it runs.
    thread->wait();
}

// A read of the unit, and the same read with its recording (each a new version): the medians.
bool ReadAndRecord(const QString &path, double &readMs, double &recordedMs)
{
    UnitSimulator unit;
    if (!unit.Listen(QHostAddress::LocalHost, 0))
        return false;
    unit.SetLatency(LatencyMs);
    std::vector<double> reads;
    std::vector<double> recorded;
    bool ok = true;
    OnThread([&] {
        UnitHistory history(path);
        // Plain and recorded reads alternate, even runs against odd ones, so a machine that slows
        // down or warms up affects both alike. 14 runs give 7 of each.
        for (int run = 0; run < 2 * Runs && ok; ++run) {
            // A new store per run, made before the timer starts, keeps values of an earlier read
            // and the allocation out of the result. Connecting and disconnecting are timed in both
            // kinds of run.
            auto store = std::make_unique<TControllersConfig>();
            QElapsedTimer timer;
            timer.start();
            LinkClient client;
            ok = client.Connect(unit.Address().toString(), unit.Port());
            LinkFrame frame;
            ok = ok && RunLinkJob(JobReadAll, *store, client, frame).Succeeded();
            client.Disconnect();
            if (run % 2 == 1) {
                // A value the unit never held: always a new version.
                store->set_max_powers(0, quint16(run));
                ok = ok && history
                               .Record(TakeSnapshot(store->CurrentRecord(), AllSections,
                                                    SnapshotKind::Read, unit.Address().toString(),
                                                    unit.Port(), QString()))
                               .recorded;
            }
            (run % 2 == 1 ? recorded : reads).push_back(Ms(timer));
        }
    });
    // The vectors were filled on the other thread; OnThread has waited for its end, so they can be
    // read here without a lock.
    readMs = Median(reads);
    recordedMs = Median(recorded);
    return ok;
}

// 10,000 versions of one unit, then the time to list them (median), and to list one.
bool Listing(const QString &path, double &listMs, double &oneMs)
{
    UnitHistory history(path);
    auto store = std::make_unique<TControllersConfig>();
    for (int i = 0; i < ListedVersions; ++i) {
        // The values 0 to 9999 fit in a quint16 without wrapping, so no two of these snapshots
        // carry the same one. The count check further down relies on each being kept as a version.
        store->set_max_powers(0, quint16(i));
        if (!history
                 .Record(TakeSnapshot(store->CurrentRecord(), SectionBit(LoggerSection),
                                      SnapshotKind::Read, QStringLiteral("10.0.0.1"), 50000,
                                      QString()))
                 .recorded)
            return false;
    }
    // A second unit with a single version in the same file: listing it shows what a short answer
    // costs beside 10,000 foreign versions. Its result is not tested here, but a missing version
    // fails the size check below.
    history.Record(TakeSnapshot(store->CurrentRecord(), SectionBit(LoggerSection),
                                SnapshotKind::Read, QStringLiteral("10.0.0.2"), 50000, QString()));
    std::vector<double> lists;
    std::vector<double> ones;
    for (int run = 0; run < Runs; ++run) {
        UnitHistory fresh(path); // opening included, as the window's command and the tool do
        QElapsedTimer timer;
        timer.start();
        if (fresh.Versions(QStringLiteral("10.0.0.1"), 50000).size() != ListedVersions)
            return false;
        lists.push_back(Ms(timer));
        UnitHistory other(path);
        timer.start();
        if (other.Versions(QStringLiteral("10.0.0.2"), 50000).size() != 1)
            return false;
        ones.push_back(Ms(timer));
    }
    listMs = Median(lists);
    oneMs = Median(ones);
    return true;
}

// `reads` unchanged reads of 64 units recorded: the versions left and the file's size.
bool Unchanged(const QString &path, int reads, int &versions, double &perReadUs, qint64 &bytes)
{
    UnitHistory history(path);
    auto store = std::make_unique<TControllersConfig>();
    std::vector<UnitSnapshot> snapshots;
    for (int unit = 0; unit < Units; ++unit) {
        // A location of its own gives each unit different content. The snapshots are made once,
        // outside the timing, and reused in every round.
        store->set_location(QStringLiteral("Jednotka %1").arg(unit));
        snapshots.push_back(TakeSnapshot(store->CurrentRecord(), AllSections, SnapshotKind::Read,
                                         QStringLiteral("10.1.0.%1").arg(unit + 1), 50000,
                                         QString()));
    }
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < reads; ++round) {
        for (UnitSnapshot &snapshot : snapshots) {
            // Only the time changes from round to round, as in a repeated read of a unit nobody
            // has altered.
            snapshot.taken = QDateTime::currentDateTimeUtc();
            if (!history.Record(snapshot).recorded)
                return false;
        }
    }
    // Milliseconds to microseconds, divided by the single recordings: 10,000 rounds of 64 units
    // are 640,000, so 64,000 ms would give 100 us each. The product is formed in double, where a
    // large --reads cannot overflow an int.
    perReadUs = Ms(timer) * 1000.0 / (double(reads) * Units);
    versions = 0;
    for (int unit = 0; unit < Units; ++unit)
        versions += int(history.Versions(QStringLiteral("10.1.0.%1").arg(unit + 1), 50000).size());
    // The history is still open, so part of the data may sit in SQLite's write-ahead log rather
    // than in the main file. Without such a file QFileInfo gives 0.
    bytes = QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
    return true;
}

bool RunCli(const QStringList &arguments)
{
    QProcess process;
    process.setProgram(QStringLiteral(LUMIVAR_CLI));
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    // No event loop is needed, as the units answer from another process. -1 waits without a time
    // limit, and a tool that could not be started makes the wait return false.
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// `lumivar-cli backup` and `lumivar-cli read FILE all` of 64 units of one lumivar-unit-sim
// process, in seconds.
bool Backup(const QTemporaryDir &dir, double &backupS, double &readAllS)
{
    const quint16 port = FreePort();
    QProcess sim;
    if (!StartSimulatedUnits(sim, QStringLiteral(LUMIVAR_UNIT_SIM),
                             dir.filePath(QStringLiteral("units.log")), port, Units, LatencyMs))
        return false;
    auto site = std::make_unique<TControllersConfig>();
    site->ResetToStartUp();
    for (int slot = 0; slot < Units; ++slot) {
        site->SetCurrentIndex(slot);
        site->set_ip_address(QStringLiteral("127.0.0.%1").arg(slot + 1));
        site->set_ip_port(port);
    }
    const QString file = dir.filePath(QStringLiteral("site.ccf"));
    if (!WriteConfiguration(*site, file, QStringLiteral("1.0.0.8"), QDateTime::currentDateTime())
             .ok)
        return false;
    const QString history = dir.filePath(QStringLiteral("backup.sqlite"));
    std::vector<double> backups;
    std::vector<double> reads;
    bool ok = true;
    for (int run = 0; run < 3 && ok; ++run) {
        QElapsedTimer timer;
        timer.start();
        // The read is given the same history file as the backup, so both commands are timed with a
        // history in use. In the first run this read comes before anything has been written there.
        ok = RunCli({QStringLiteral("read"), file, QStringLiteral("all"),
                     QStringLiteral("--history"), history});
        reads.push_back(Ms(timer) / 1000.0);
        timer.start();
        // After a failed read the backup is skipped. The time pushed next is then meaningless, but
        // false is returned and the caller prints neither median.
        ok = ok && RunCli({QStringLiteral("backup"), file, QStringLiteral("--history"), history});
        backups.push_back(Ms(timer) / 1000.0);
    }
    // Reached after failed runs too, so the simulator process does not outlive the measurement;
    // the wait lets it end before sim is destroyed.
    sim.kill();
    sim.waitForFinished();
    backupS = Median(backups);
    readAllS = Median(reads);
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int reads = 10000;
    const QStringList arguments = app.arguments();
    // Index 0 is the program itself and -1 means the option is absent. With --reads as the last
    // argument, value() yields an empty string, toInt() 0, and the count becomes 1.
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--reads")); at > 0)
        reads = std::max(1, arguments.value(at + 1).toInt());
    QTemporaryDir dir;

    double readMs = 0;
    double recordedMs = 0;
    if (!ReadAndRecord(dir.filePath(QStringLiteral("one.sqlite")), readMs, recordedMs)) {
        std::fprintf(stderr, "the read or its recording failed\n");
        return 1;
    }
    std::printf("read of one unit at %d ms: %.1f ms\n", LatencyMs, readMs);
    std::printf("read and recorded: %.1f ms\n", recordedMs);

    double listMs = 0;
    double oneMs = 0;
    if (!Listing(dir.filePath(QStringLiteral("list.sqlite")), listMs, oneMs)) {
        std::fprintf(stderr, "listing failed\n");
        return 1;
    }
    std::printf("listing %d versions: %.2f ms\n", ListedVersions, listMs);
    std::printf("listing 1 version: %.2f ms\n", oneMs);

    double backupS = 0;
    double readAllS = 0;
    if (!Backup(dir, backupS, readAllS)) {
        std::fprintf(stderr, "backup or read all failed\n");
        return 1;
    }
    std::printf("lumivar-cli backup, %d units: %.2f s\n", Units, backupS);
    std::printf("lumivar-cli read FILE all, %d units: %.2f s\n", Units, readAllS);

    int versions = 0;
    double perReadUs = 0;
    qint64 bytes = 0;
    if (!Unchanged(dir.filePath(QStringLiteral("unchanged.sqlite")), reads, versions, perReadUs,
                   bytes)) {
        std::fprintf(stderr, "recording unchanged reads failed\n");
        return 1;
    }
    std::printf("versions after %d unchanged reads of %d units: %d\n", reads, Units, versions);
    // Printed for comparison with the line above: the two numbers are equal when each unit kept
    // just its first version.
    std::printf("units: %d\n", Units);
    std::printf("unchanged read recorded: %.0f us, database %.1f kB\n", perReadUs,
                double(bytes) / 1024.0);
    return 0;
}
