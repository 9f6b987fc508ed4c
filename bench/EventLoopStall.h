#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

// Watches the thread's event loop while it runs: a timer ticks every IntervalMs, and the longest
// gap between two ticks beyond the interval is how long the loop was kept from its events.
class EventLoopStall
{
public:
    static constexpr int IntervalMs = 5;

    EventLoopStall()
    {
        clock.start();
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
    }

    // Starts watching anew, forgetting what was seen.
    void Restart()
    {
        longest = 0;
        last = clock.nsecsElapsed();
        if (!tick.isActive())
            tick.start(IntervalMs);
    }
    double LongestMs() const { return std::max(0.0, double(longest) / 1e6 - IntervalMs); }
    qint64 ElapsedMs() const { return clock.elapsed(); }

private:
    QElapsedTimer clock;
    QTimer tick;
    qint64 last = 0;
    qint64 longest = 0;
};

// The longest stall of the event loop until `until` is true, the loop running meanwhile.
template <typename Until> double LongestStallMs(Until until)
{
    EventLoopStall stall;
    stall.Restart();
    while (!until())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return stall.LongestMs();
}
