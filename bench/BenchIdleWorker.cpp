// Wake-ups of the idle link worker, counted by the kernel as the thread's context switches
// (/proc/self/task/<tid>/status) over a few seconds, beside a thread that polls every 1 ms, the
// way a worker that looks at its job code each millisecond does.

#include "CtrlConfigThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

constexpr int MeasureMs = 5000;

// The kernel's id of the thread named `name` (names are cut to 15 bytes), or empty.
QString ThreadId(const QByteArray &name)
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name.left(15))
            return tid;
    }
    return QString();
}

// Voluntary plus involuntary context switches of the thread so far.
qint64 ContextSwitches(const QString &tid)
{
    QFile status(QStringLiteral("/proc/self/task/%1/status").arg(tid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    qint64 switches = 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("voluntary_ctxt_switches:") ||
            line.startsWith("nonvoluntary_ctxt_switches:"))
            switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return switches;
}

void Serve(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);

    TCtrlConfigThread worker; // running and idle from here on

    std::atomic<bool> stop{false};
    std::unique_ptr<QThread> poller(QThread::create([&stop] {
        while (!stop.load(std::memory_order_acquire))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }));
    poller->setObjectName(QStringLiteral("Poll1ms"));
    poller->start();

    Serve(500); // both threads settle
    const QString workerTid = ThreadId("CtrlConfigThread");
    const QString pollerTid = ThreadId("Poll1ms");
    if (workerTid.isEmpty() || pollerTid.isEmpty()) {
        std::fprintf(stderr, "threads not found in /proc/self/task\n");
        return 1;
    }
    const qint64 workerBefore = ContextSwitches(workerTid);
    const qint64 pollerBefore = ContextSwitches(pollerTid);
    QElapsedTimer timer;
    timer.start();
    Serve(MeasureMs);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const double workerRate = double(ContextSwitches(workerTid) - workerBefore) / seconds;
    const double pollerRate = double(ContextSwitches(pollerTid) - pollerBefore) / seconds;

    stop.store(true, std::memory_order_release);
    poller->wait();

    std::printf("Idle worker, context switches per second over %.1f s\n", seconds);
    std::printf("  link worker (idle)        %9.1f /s\n", workerRate);
    std::printf("  1 ms poll                 %9.1f /s\n", pollerRate);
    std::printf("  ratio                     %9.4f    (goal: at most 1 wake-up per second)\n",
                workerRate / pollerRate);
    return 0;
}
