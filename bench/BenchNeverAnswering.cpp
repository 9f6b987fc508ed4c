// A unit that accepts the connection but never answers: the time from the hand-over of a
// complete read until the window is told (the job's end step), with the program's own exchange
// limit, against the 249 full waits of a client that goes on to the last item (computed, not
// run: 41.5 minutes).

#include "ControllersConfig.h"
#include "CtrlConfigThread.h"
#include "JobObserver.h"
#include "LinkClient.h"
#include "LinkFrame.h"
#include "LinkJobs.h"
#include "UnitSimulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <cstdio>

namespace {

constexpr int ReadExchanges = 249;

// Every item of a complete read.
QSet<UnitSimulator::FrameKind> AllReadItems()
{
    QSet<UnitSimulator::FrameKind> kinds;
    const int sections[][2] = {{SectionVersion, 1},  {SectionAddresses, 13}, {SectionUnitTable, 16},
                               {SectionRoutes, 145}, {SectionClock, 9},      {SectionLogger, 65}};
    for (const auto &[section, total] : sections) {
        for (int item = 0; item < total; ++item)
            kinds.insert({section, item});
    }
    return kinds;
}

// Stands in for the list frame: notes the end and disconnects.
class EndWatch final : public JobObserver
{
public:
    explicit EndWatch(LinkClient &client) : client(client) {}
    void JobStarted() override {}
    void JobFinished(const JobOutcome &finished) override
    {
        outcome = finished;
        client.Disconnect();
        loop.quit();
    }
    LinkClient &client;
    QEventLoop loop;
    JobOutcome outcome;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);

    UnitSimulator unit;
    unit.SetKeepFrames(false);
    unit.SetSilent(AllReadItems());
    if (!unit.Listen()) {
        std::fprintf(stderr, "cannot listen: %s\n", qPrintable(unit.ErrorText()));
        return 1;
    }

    const LinkTimeouts timeouts; // the program's own: 10000 ms per exchange
    TControllersConfig store;
    LinkClient client(timeouts);
    EndWatch watch(client);
    TCtrlConfigThread worker;
    worker.Attach(&watch, nullptr, &store);

    if (!client.Connect(QStringLiteral("127.0.0.1"), unit.Port())) {
        std::fprintf(stderr, "%s\n", qPrintable(client.ErrorText()));
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    if (!worker.RequestReadAll(&client))
        return 1;
    watch.loop.exec(); // serves the unit and the worker's steps
    const double oursSeconds = double(timer.nsecsElapsed()) / 1e9;
    const double originalSeconds = ReadExchanges * timeouts.ExchangeMs / 1000.0;

    const bool stoppedForNoAnswer =
        !watch.outcome.completed && watch.outcome.reason == JobOutcome::StopReason::NoAnswer;
    std::printf("Unit that accepts the connection and never answers, complete read, %d ms per "
                "exchange\n",
                timeouts.ExchangeMs);
    std::printf("  told after                %9.1f s  (%s after %d unanswered)\n", oursSeconds,
                stoppedForNoAnswer ? "stopped" : "NOT stopped", watch.outcome.unansweredItems);
    std::printf("  waiting out every item    %9.1f s  (%d x %d ms, computed)\n", originalSeconds,
                ReadExchanges, timeouts.ExchangeMs);
    std::printf("  ratio                     %9.4f    (goal: at most %.4f, told within %d s)\n",
                oursSeconds / originalSeconds, 35.0 / originalSeconds, 35);
    return stoppedForNoAnswer ? 0 : 1;
}
