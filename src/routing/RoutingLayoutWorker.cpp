#include "RoutingLayoutWorker.h"

#include <QTimer>

#include <atomic>
#include <thread>

namespace {

// How often the owner's thread looks at a running layout: the most a finished layout waits to be
// seen.
constexpr std::chrono::milliseconds LookInterval{20};

} // namespace

struct RoutingLayoutWorker::Job
{
    RoutingGraph graph;
    QList<QSizeF> nodeSizes;
    RoutingLayout layout; // written by the job's thread before `done`
    std::atomic<bool> done{false};
};

RoutingLayoutWorker::RoutingLayoutWorker(QObject *parent)
    : QObject(parent), layOut(LayOutRoutingGraph), look(new QTimer(this))
{
    look->setInterval(LookInterval);
    connect(look, &QTimer::timeout, this, &RoutingLayoutWorker::Look);
}

RoutingLayoutWorker::~RoutingLayoutWorker() = default;

void RoutingLayoutWorker::SetLayOut(LayOut stand)
{
    layOut = std::move(stand);
}

void RoutingLayoutWorker::SetLimit(std::chrono::milliseconds given)
{
    limit = given;
}

void RoutingLayoutWorker::Want(const RoutingGraph &graph, const QList<QSizeF> &nodeSizes)
{
    // The site went back to the graph being laid out: that layout is the one wanted again.
    if (running && !givenUp && running->graph == graph) {
        runningWanted = true;
        waiting.reset();
        return;
    }
    runningWanted = false;
    waiting = std::make_shared<Job>();
    waiting->graph = graph;
    waiting->nodeSizes = nodeSizes;
    if (!running)
        Start();
}

void RoutingLayoutWorker::Start()
{
    running = std::move(waiting);
    runningWanted = true;
    givenUp = false;
    runningFor.start();
    // The thread holds the job, which outlives the worker if need be, and nothing else.
    std::thread([job = running, layOut = layOut] {
        job->layout = layOut(job->graph, job->nodeSizes);
        job->done.store(true, std::memory_order_release);
    }).detach();
    look->start();
}

void RoutingLayoutWorker::Look()
{
    if (!running) {
        look->stop();
        return;
    }
    if (running->done.load(std::memory_order_acquire)) {
        const std::shared_ptr<Job> ended = std::move(running);
        const bool wanted = runningWanted && !givenUp;
        look->stop();
        if (waiting)
            Start();
        if (wanted)
            Q_EMIT LaidOut(ended->graph, ended->layout);
        return;
    }
    if (!givenUp && runningFor.elapsed() >= limit.count()) {
        givenUp = true;
        Q_EMIT GivenUp();
    }
}
