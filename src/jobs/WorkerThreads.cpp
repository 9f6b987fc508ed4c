#include "WorkerThreads.h"

void WorkerThreads::Start(int count, std::function<void()> work)
{
    Join();
    loop = std::move(work);
    ended.store(0);
    for (int t = 0; t < count; ++t) {
        threads.emplace_back(QThread::create([this] {
            loop();
            ended.fetch_add(1, std::memory_order_release);
        }));
    }
    for (const auto &thread : threads)
        thread->start();
}

void WorkerThreads::Join()
{
    for (const auto &thread : threads)
        thread->wait();
    // Orders the threads' last writes before what follows, in terms thread checkers see (they do
    // not see inside QThread::wait); every thread has counted itself by now.
    [[maybe_unused]] const int all = ended.load(std::memory_order_acquire);
    threads.clear();
}
