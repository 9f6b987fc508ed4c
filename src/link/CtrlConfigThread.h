#pragma once

#include "JobObserver.h"
#include "LinkFrame.h"
#include "LinkJob.h"
#include "LinkJobs.h"

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

class LinkClient;
struct ControllerRecord;
class QEventLoop;
class TControllersConfig;

// The one background thread of the program: it runs the jobs handed over by the controller
// list against a control unit, so that the window stays responsive. Its start, progress and end
// steps run on the thread that created it (the window's), while the worker waits for them.
//
// Hand-over: the caller names the unit (LinkClient::SetUnit) on its own thread, then RequestJob
// moves the client's socket to the worker, stores the client and then the job code (release).
// The worker sees the code (acquire), connects (so that the window never waits on the network),
// runs the job, moves the socket back, resets the code to 0 and runs the end step, in which the
// owner disconnects the client.
// Keeps what a unit held before a write: asked before each write which sections (bit n for wire
// section n) to read from the unit first, then handed what that read found, both on the owner's
// thread.
class PriorReadKeeper
{
public:
    virtual unsigned SectionsToReadBeforeWrite(int job, const QString &host, quint16 port) = 0;
    virtual void ReadBeforeWrite(int job, const ControllerRecord &held, unsigned sectionsReadWhole,
                                 const QString &host, quint16 port) = 0;

protected:
    ~PriorReadKeeper() = default;
};

class TCtrlConfigThread final : public QThread
{
    Q_OBJECT

public:
    // Starts the thread at once; it sleeps until a job is handed over.
    explicit TCtrlConfigThread(QObject *parent = nullptr);
    // Stops the thread (see Stop) if that has not been done.
    ~TCtrlConfigThread() override;
    Q_DISABLE_COPY_MOVE(TCtrlConfigThread)

    // Either observer may be null. Call before the first job.
    void Attach(JobObserver *listFrame, JobObserver *editorFrame, TControllersConfig *store);
    // Null for none. Call before the first job.
    void SetPriorReadKeeper(PriorReadKeeper *keeper) { priorReadKeeper = keeper; }

    // Hand a client and a job to the worker and return at once. A client not connected yet is
    // connected by the worker after the start step; when that fails, the end step gets an
    // outcome with `connected` false and the client's error text in `detail`. Refused (false,
    // nothing changes) while a job runs, until its end step has returned, and when the client
    // does not belong to the calling thread. A code that is no job still runs the start and
    // end steps.
    bool RequestReadAll(LinkClient *client) { return RequestJob(client, JobReadAll); }
    bool RequestJob(LinkClient *client, int code);

    // True from a hand-over until the job's end step has run.
    bool IsBusy() const { return busy.load(std::memory_order_acquire); }

Q_SIGNALS:
    // A job was handed over (true), and its end step has run and the worker is free (false).
    // The window's parts lock and unlock by it.
    void JobRunning(bool running);

public:
    // Asks the thread to end and waits until it has. A running job is completed first, end
    // step included; meanwhile this thread keeps serving the worker's steps (and everything
    // else in its event queue), so the two threads never wait for each other.
    void Stop();

protected:
    void run() override;
    bool event(QEvent *e) override;

private:
    void RunJob(int code);
    // Before a write: the read the keeper asks for, over a connection of its own.
    void ReadBeforeWrite(int code, const JobProgressFunction &progress);
    // Runs `step` on the owner's thread and waits until it has returned.
    void OnOwnerThread(std::function<void()> step);

    JobObserver *listFrame = nullptr;
    JobObserver *editorFrame = nullptr;
    TControllersConfig *store = nullptr;
    PriorReadKeeper *priorReadKeeper = nullptr;
    LinkClient *client = nullptr;
    std::atomic<int> job{JobNone};
    std::atomic<bool> busy{false};

    // Only for sleeping while idle: the worker is woken by a hand-over or by Stop.
    std::mutex wakeMutex;
    std::condition_variable wake;
    bool stopRequested = false;
    // The loop Stop serves the worker's steps in; the worker ends it when it leaves its loop.
    QEventLoop *stopLoop = nullptr;

    // A step the worker waits for: handed over under the mutex and announced by an event, so
    // that everything the step reads was written before it runs, visibly to thread checkers.
    const int stepEvent;
    const int exitEvent;
    std::mutex stepMutex;
    std::condition_variable stepDone;
    std::function<void()> pendingStep;
    bool stepFinished = true;

    // Belongs to the worker; all zero at creation and reused by every exchange.
    LinkFrame frame;
};
