#include "CtrlConfigThread.h"

#include "ControllersConfig.h"
#include "LinkClient.h"
#include "LinkJobs.h"
#include "UnitComparison.h"
#include "UnitRecordCopy.h"
#include "WireSections.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>

#include <memory>

TCtrlConfigThread::TCtrlConfigThread(QObject *parent)
    : QThread(parent), stepEvent(QEvent::registerEventType()),
      exitEvent(QEvent::registerEventType())
{
    // Qt names the system thread after the object, for debuggers.
    setObjectName(QStringLiteral("CtrlConfigThread"));
    start();
}

TCtrlConfigThread::~TCtrlConfigThread()
{
    Stop();
}

void TCtrlConfigThread::Attach(JobObserver *listFrame, JobObserver *editorFrame,
                               TControllersConfig *store)
{
    this->listFrame = listFrame;
    this->editorFrame = editorFrame;
    this->store = store;
}

bool TCtrlConfigThread::RequestJob(LinkClient *client, int code)
{
    if (code == JobNone || !isRunning())
        return false;
    if (client && client->Thread() != QThread::currentThread())
        return false;
    bool idle = false;
    if (!busy.compare_exchange_strong(idle, true, std::memory_order_acq_rel))
        return false;
    if (client)
        client->MoveToThread(this);
    this->client = client;
    {
        std::lock_guard lock(wakeMutex);
        job.store(code, std::memory_order_release);
    }
    wake.notify_one();
    Q_EMIT JobRunning(true);
    return true;
}

void TCtrlConfigThread::Stop()
{
    {
        std::lock_guard lock(wakeMutex);
        stopRequested = true;
    }
    wake.notify_one();
    if (QThread::currentThread() == thread() && isRunning()) {
        // A job may still need its progress and end steps run here.
        QEventLoop loop;
        stopLoop = &loop;
        loop.exec();
        stopLoop = nullptr;
    }
    wait();
    // Whatever the worker did is seen here before its members go.
    std::lock_guard lock(stepMutex);
}

void TCtrlConfigThread::run()
{
    for (;;) {
        int code = JobNone;
        {
            std::unique_lock lock(wakeMutex);
            wake.wait(lock, [this] {
                return stopRequested || job.load(std::memory_order_acquire) != JobNone;
            });
            code = job.load(std::memory_order_acquire);
        }
        // A job handed over before the stop is still run.
        if (code == JobNone)
            break;
        RunJob(code);
    }
    // Under the step mutex, as every event the worker posts (see event()).
    std::lock_guard lock(stepMutex);
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(exitEvent)));
}

void TCtrlConfigThread::RunJob(int code)
{
    OnOwnerThread([this] {
        if (listFrame)
            listFrame->JobStarted();
        if (editorFrame)
            editorFrame->JobStarted();
    });

    JobOutcome outcome;
    outcome.job = code;
    if (client && store) {
        const auto progress = [this](const QString &title, int itemNumber, int itemTotal) {
            if (listFrame)
                OnOwnerThread([&] { listFrame->JobProgress(title, itemNumber, itemTotal); });
        };
        ReadBeforeWrite(code, progress);
        // A client that names no unit runs the job, which stops at its first exchange.
        if (client->IsConnected() || client->Host().isEmpty() || client->Reconnect()) {
            outcome = RunLinkJob(code, *store, *client, frame, progress);
        } else {
            outcome.completed = false;
            outcome.connected = false;
            outcome.reason = JobOutcome::StopReason::ConnectionLost;
            outcome.detail = client->ErrorText();
        }
        if (outcome.completed && StepsOfJob(code).writes) {
            // A completed write is read back over a new connection, made here on the worker; a
            // unit may serve one connection at a time, so the write's goes first. The window
            // stays locked meanwhile, so the record is still the one written.
            client->Disconnect();
            VerifyCompletedWrite(outcome, store->CurrentRecord(), client->Host(), client->Port(),
                                 client->Timeouts(), nullptr, progress);
        }
        // The end step disconnects the client on the owner's thread.
        client->MoveToThread(thread());
    } else if (IsKnownLinkJob(code)) {
        outcome.completed = false;
        outcome.reason = JobOutcome::StopReason::ConnectionLost;
        outcome.detail = QStringLiteral("Spojenie s jednotkou nie je nadviazané.");
    }
    client = nullptr;

    job.store(JobNone, std::memory_order_release);
    OnOwnerThread([this, &outcome] {
        if (listFrame)
            listFrame->JobFinished(outcome);
        if (editorFrame)
            editorFrame->JobFinished(outcome);
        // Free for the next job as soon as the end step is done, still on the owner's thread:
        // a command the user gives right after it must not find the worker busy. The worker
        // touches nothing of a job after this step.
        busy.store(false, std::memory_order_release);
        Q_EMIT JobRunning(false);
    });
}

void TCtrlConfigThread::ReadBeforeWrite(int code, const JobProgressFunction &progress)
{
    if (!priorReadKeeper || !StepsOfJob(code).writes || client->Host().isEmpty())
        return;
    const QString host = client->Host();
    const quint16 port = client->Port();
    unsigned sections = 0;
    OnOwnerThread([&] { sections = priorReadKeeper->SectionsToReadBeforeWrite(code, host, port); });
    // A unit that cannot be reached now is the write's to tell of.
    if (sections == 0 || (!client->IsConnected() && !client->Reconnect()))
        return;
    auto prior = std::make_unique<TControllersConfig>();
    prior->SetCurrentIndex(store->CurrentIndex());
    CopyUnitRecord(store->CurrentRecord(), *prior, CuIpAddrCopy::Plain);
    const JobOutcome read = RunLinkRead(sections, *prior, *client, frame, progress);
    // The write goes over a connection of its own, as after any read.
    client->Disconnect();
    if (!read.Succeeded())
        return;
    OnOwnerThread([&] {
        priorReadKeeper->ReadBeforeWrite(code, prior->CurrentRecord(), read.sectionsReadWhole, host,
                                         port);
    });
}

void TCtrlConfigThread::OnOwnerThread(std::function<void()> step)
{
    std::unique_lock lock(stepMutex);
    pendingStep = std::move(step);
    stepFinished = false;
    // `this` belongs to the owner's thread, so the event is handled there.
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(stepEvent)));
    stepDone.wait(lock, [this] { return stepFinished; });
    pendingStep = nullptr;
}

bool TCtrlConfigThread::event(QEvent *e)
{
    // The worker posts its events while it holds the mutex.
    std::unique_lock lock(stepMutex);
    if (e->type() == exitEvent) {
        if (stopLoop)
            stopLoop->quit();
        return true;
    }
    if (e->type() != stepEvent) {
        lock.unlock();
        return QThread::event(e);
    }
    // The worker leaves the step alone until it is marked finished; the step may run a local
    // event loop, so it runs without the lock.
    const std::function<void()> &step = pendingStep;
    lock.unlock();
    step();
    lock.lock();
    stepFinished = true;
    stepDone.notify_one();
    return true;
}
