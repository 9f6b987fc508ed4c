#pragma once

#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// Threads that each run the same loop, as their owner sees them: started together, seen ended
// through a count the owner's thread polls (not through a queued call, so that what they leave
// behind is visibly theirs to hand over, to thread checkers too), joined and freed together.
class WorkerThreads final
{
public:
    WorkerThreads() = default;
    ~WorkerThreads() { Join(); }
    Q_DISABLE_COPY_MOVE(WorkerThreads)

    // Runs `loop` on each of `count` new threads.
    void Start(int count, std::function<void()> loop);
    // Every thread has left its loop (also when none was started).
    bool AllEnded() const { return ended.load(std::memory_order_acquire) == int(threads.size()); }
    // Waits for every thread and frees them.
    void Join();

private:
    std::function<void()> loop;
    std::vector<std::unique_ptr<QThread>> threads;
    std::atomic<int> ended{0};
};
