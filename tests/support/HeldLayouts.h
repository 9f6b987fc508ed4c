#pragma once

#include "RoutingLayoutWorker.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

// A limit that no held layout reaches while a test looks at it, however slow the build (the
// sanitizers) or the machine.
inline constexpr std::chrono::milliseconds HeldLimit = std::chrono::hours(1);

// A stand-in for Graphviz that holds every layout until the test lets it go, so that a test sees
// the window or the worker while a layout runs, for as long as it likes, without waiting out any
// time. The n-th layout to start ends once Release has been called n times; each places the
// boxes in a row and gives each arrow a curve from its unit to its destination. Its
// state is shared with the layouts' threads, which may outlive the test's worker and window.
class HeldLayouts
{
public:
    RoutingLayoutWorker::LayOut Function() const
    {
        return [state = state](const RoutingGraph &graph, const QList<QSizeF> &nodeSizes) {
            {
                std::unique_lock lock(state->mutex);
                const int turn = ++state->started;
                state->changed.wait(lock, [&] { return state->released >= turn; });
            }
            RoutingLayout layout;
            layout.ok = true;
            qreal left = 0;
            for (qsizetype n = 0; n < graph.nodes.size(); ++n) {
                const QSizeF size = nodeSizes.value(n, QSizeF(100, 30));
                layout.nodes << QRectF(QPointF(left, 0), size);
                left += size.width() + 20;
            }
            layout.size = QSizeF(left, 200);
            for (const RoutingArrow &arrow : graph.arrows) {
                const QPointF from = layout.nodes[arrow.from].bottomLeft();
                const QPointF to = layout.nodes[arrow.to].bottomRight();
                RoutingLayout::Arrow placed;
                placed.curve = {from, from + QPointF(0, 40), to + QPointF(0, 40), to};
                placed.head = to;
                placed.label = (from + to) / 2 + QPointF(0, 30);
                layout.arrows << placed;
            }
            const std::lock_guard lock(state->mutex);
            ++state->ended;
            state->changed.notify_all();
            return layout;
        };
    }

    // Lets the next held layout end.
    void Release()
    {
        const std::lock_guard lock(state->mutex);
        ++state->released;
        state->changed.notify_all();
    }
    int Started() const
    {
        const std::lock_guard lock(state->mutex);
        return state->started;
    }
    int Ended() const
    {
        const std::lock_guard lock(state->mutex);
        return state->ended;
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable changed;
        int started = 0;
        int released = 0;
        int ended = 0;
    };
    std::shared_ptr<State> state = std::make_shared<State>();
};
