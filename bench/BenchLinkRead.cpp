// A complete read of one control unit (249 exchanges) through the link worker, against the
// simulated unit, beside a bare blocking QTcpSocket client doing the same round trips in the
// same run. Prints the times and the ratio link / bare per unit latency.

#include "ControllersConfig.h"
#include "CtrlConfigThread.h"
#include "JobObserver.h"
#include "LinkClient.h"
#include "LinkFrame.h"
#include "UnitSimulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Runs = 7;

// The requests of a complete read, in the order the job sends them.
std::vector<LinkFrame> ReadRequests()
{
    std::vector<LinkFrame> requests;
    const int sections[][2] = {{0, 1}, {1, 13}, {3, 16}, {4, 145}, {5, 9}, {2, 65}};
    for (const auto &[section, total] : sections) {
        for (int item = 0; item < total; ++item) {
            LinkFrame frame;
            frame.SetReadRequest(quint8(section), quint8(item));
            requests.push_back(frame);
        }
    }
    return requests;
}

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

// Microseconds for the round trips of a read over a plain socket: no worker, no steps.
qint64 BareRead(quint16 port)
{
    const std::vector<LinkFrame> requests = ReadRequests();
    return OnThread([&]() -> qint64 {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        if (!socket.waitForConnected(5000))
            return -1;
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        QElapsedTimer timer;
        timer.start();
        for (const LinkFrame &request : requests) {
            socket.write(reinterpret_cast<const char *>(request.Bytes()), LinkFrame::Size);
            socket.waitForBytesWritten(10000);
            while (socket.bytesAvailable() < LinkFrame::Size) {
                if (!socket.waitForReadyRead(10000))
                    return -1;
            }
            socket.read(LinkFrame::Size);
        }
        return timer.nsecsElapsed() / 1000;
    });
}

// Stands in for the list frame: a progress display that does nothing, and the disconnect.
class QuietList final : public JobObserver
{
public:
    explicit QuietList(LinkClient &client) : client(client) {}
    void JobStarted() override {}
    void JobProgress(const QString &, int, int) override {}
    void JobFinished(const JobOutcome &outcome) override
    {
        completed = outcome.completed;
        client.Disconnect();
        if (loop)
            loop->quit();
    }
    LinkClient &client;
    QEventLoop *loop = nullptr;
    bool completed = false;
};

// Microseconds from the hand-over to the end of the end step of a read through the worker.
qint64 LinkRead(quint16 port, TCtrlConfigThread &worker, LinkClient &client, QuietList &list)
{
    if (!client.Connect(QStringLiteral("127.0.0.1"), port))
        return -1;
    QEventLoop loop;
    list.loop = &loop;
    QElapsedTimer timer;
    timer.start();
    if (!worker.RequestReadAll(&client))
        return -1;
    loop.exec();
    const qint64 elapsed = timer.nsecsElapsed() / 1000;
    list.loop = nullptr;
    while (worker.IsBusy())
        QThread::yieldCurrentThread();
    return list.completed ? elapsed : -1;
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

    TControllersConfig store;
    LinkClient client;
    QuietList list(client);
    TCtrlConfigThread worker;
    worker.Attach(&list, nullptr, &store);

    std::printf("Complete read of one unit, 249 exchanges, median of %d runs\n", Runs);
    std::printf("%-10s %12s %12s %8s\n", "latency", "bare (ms)", "link (ms)", "ratio");
    bool failed = false;
    double ratioAt2 = 0;
    for (int latency : {0, 2}) {
        UnitSimulator unit;
        unit.SetKeepFrames(false);
        unit.SetLatency(latency);
        if (!unit.Listen()) {
            std::fprintf(stderr, "cannot listen: %s\n", qPrintable(unit.ErrorText()));
            return 1;
        }
        std::vector<qint64> bare;
        std::vector<qint64> link;
        for (int run = 0; run < Runs; ++run) {
            // Alternate the order so that neither side always runs on a warmer machine.
            if (run % 2 == 0) {
                bare.push_back(BareRead(unit.Port()));
                link.push_back(LinkRead(unit.Port(), worker, client, list));
            } else {
                link.push_back(LinkRead(unit.Port(), worker, client, list));
                bare.push_back(BareRead(unit.Port()));
            }
            if (bare.back() < 0 || link.back() < 0)
                failed = true;
        }
        if (failed) {
            std::fprintf(stderr, "a read failed at latency %d ms\n", latency);
            return 1;
        }
        const double bareMs = Median(bare) / 1000.0;
        const double linkMs = Median(link) / 1000.0;
        const double ratio = linkMs / bareMs;
        if (latency == 2)
            ratioAt2 = ratio;
        std::printf("%-10s %12.1f %12.1f %8.2f\n", qPrintable(QStringLiteral("%1 ms").arg(latency)),
                    bareMs, linkMs, ratio);
    }
    std::printf("goal at 2 ms: link / bare <= 1.10 -> %s\n", ratioAt2 <= 1.10 ? "met" : "missed");
    return 0;
}
