#pragma once

#include "RoutingLayout.h"

#include <QElapsedTimer>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

class QTimer;

// How long a layout may run before the map gives it up and keeps what it shows.
inline constexpr std::chrono::milliseconds RoutingLayoutLimit{5000};

// Lays routing graphs out beside the thread that owns it, one at a time, so that a window waits
// for no layout. Only the graph wanted last counts: one wanted while another is laid out waits
// for it (Graphviz lays out one graph at a time) and takes the place of any that waited before,
// and the older layout is dropped when it ends. A layout that runs past the limit is given up;
// Graphviz cannot be stopped, so it runs on, and its result is dropped too. Nothing here waits
// for a layout: when the worker is destroyed, a running layout ends on its own thread and
// touches nothing of it.
class RoutingLayoutWorker final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RoutingLayoutWorker)

public:
    // How a graph is laid out around boxes of at least the given sizes; LayOutRoutingGraph
    // unless a test hands in a stand-in.
    using LayOut = std::function<RoutingLayout(const RoutingGraph &, const QList<QSizeF> &)>;

    explicit RoutingLayoutWorker(QObject *parent = nullptr);
    ~RoutingLayoutWorker() override;

    void SetLayOut(LayOut layOut);
    void SetLimit(std::chrono::milliseconds limit);

    // The layout of `graph` is wanted now, instead of any wanted before.
    void Want(const RoutingGraph &graph, const QList<QSizeF> &nodeSizes);
    // A layout runs, also one given up.
    bool Running() const { return running != nullptr; }

Q_SIGNALS:
    // The layout of the graph wanted last.
    void LaidOut(const RoutingGraph &graph, const RoutingLayout &layout);
    // The running layout passed the limit: it will be dropped, and what waits for it waits on.
    void GivenUp();

private:
    struct Job;

    void Start();
    // Looks at the running layout: its end, or the limit. Its thread tells nothing itself, so
    // that nothing it does after the layout reaches the worker, which may be gone by then.
    void Look();

    LayOut layOut;
    std::chrono::milliseconds limit = RoutingLayoutLimit;
    std::shared_ptr<Job> running;
    std::shared_ptr<Job> waiting;
    bool runningWanted = false; // the running layout is of the graph wanted last
    bool givenUp = false;
    QElapsedTimer runningFor;
    QTimer *look;
};
