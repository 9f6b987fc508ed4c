// The window during "Čítať všetky" of 64 units answering after 2 ms: the longest stall of its
// event loop (the largest gap of a 5 ms timer beyond its interval), beside the same timer while
// the window is idle; and its resident memory after the 1st and the 20th round.
//
// The units are a lumivar-unit-sim process of their own, so that serving them takes nothing
// from the window's thread.

#include "ControllersConfig.h"
#include "ControllersFrame.h"
#include "CtrlConfigForm.h"
#include "EventLoopStall.h"
#include "LumivarApplication.h"
#include "SiteJobs.h"
#include "SiteModel.h"

#include <QAction>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr int Units = 64;
constexpr int Rounds = 20;
constexpr quint16 Port = 50400;

void Wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Resident memory in MB: the working set on Windows, else from /proc/self/statm.
double ResidentMb()
{
#ifdef Q_OS_WIN
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return -1;
    return double(counters.WorkingSetSize) / 1048576.0;
#else
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1048576.0
                             : -1;
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    LumivarApplication app(argc, argv);

    QProcess units;
    units.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    units.start(QStringLiteral(LUMIVAR_UNIT_SIM),
                {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(Port),
                 QStringLiteral("--count"), QString::number(Units), QStringLiteral("--latency"),
                 QStringLiteral("2")});
    if (!units.waitForStarted(10000)) {
        std::fprintf(stderr, "lumivar-unit-sim did not start\n");
        return 1;
    }
    Wait(1000);

    TCtrlConfigForm window;
    window.show();
    TControllersConfig &store = window.Store();
    for (int slot = 0; slot < Units; ++slot) {
        store.SetCurrentIndex(slot);
        store.set_ip_address(QStringLiteral("127.0.0.%1").arg(slot + 1));
        store.set_ip_port(Port);
        window.Site().RecordChanged(slot);
    }
    store.SetCurrentIndex(0);
    QAction *readAll = window.findChild<QAction *>(QStringLiteral("ReadAll"));
    TSiteJobs &jobs = window.SiteJobs();

    double stall = 0;
    double roundMs = 0;
    double firstMb = 0;
    double lastMb = 0;
    for (int round = 1; round <= Rounds; ++round) {
        QElapsedTimer took;
        took.start();
        readAll->trigger();
        if (!jobs.IsRunning()) {
            std::fprintf(stderr, "round %d did not start\n", round);
            return 1;
        }
        const double roundStall = LongestStallMs([&] { return !jobs.IsRunning(); });
        roundMs = double(took.nsecsElapsed()) / 1e6;
        // Let the finished batch go, as the window does between rounds.
        Wait(200);
        if (round == 1) {
            stall = roundStall;
            firstMb = ResidentMb();
            std::printf("read all round 1: %.0f ms\n", roundMs);
        } else {
            stall = std::max(stall, roundStall);
        }
        lastMb = ResidentMb();
    }
    QElapsedTimer idleFor;
    idleFor.start();
    const double idleStall =
        LongestStallMs([&] { return idleFor.elapsed() > qint64(std::max(roundMs, 1000.0)); });

    std::printf("event loop longest stall during read all: %.1f ms\n", stall);
    std::printf("event loop longest stall while idle: %.1f ms\n", idleStall);
    std::printf("resident memory after round 1: %.2f MB\n", firstMb);
    std::printf("resident memory after round %d: %.2f MB\n", Rounds, lastMb);
    std::printf("memory growth over %d rounds: %.2f MB\n", Rounds - 1, lastMb - firstMb);

    units.terminate();
    units.waitForFinished(5000);
    return 0;
}
