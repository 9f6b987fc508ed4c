#pragma once

#include "SiteModel.h"
#include "UnitBatch.h"

#include <QObject>
#include <QPointer>

#include <memory>

class SiteHistory;
class TBatchWindow;
class TControllersFrame;
class TCtrlConfigThread;
class QWidget;

// The window's jobs on the whole site: read every unit, write every unit's unwritten sections,
// set every unit's clock to the computer's. Each runs on many units at once beside the window,
// shows its units in "Priebeh" and locks the list and the editor as a single job does.
class TSiteJobs final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSiteJobs)

public:
    TSiteJobs(TControllersFrame *list, SiteModel *site, TCtrlConfigThread *worker, QWidget *window);
    ~TSiteJobs() override;

    // False when nothing started (a refused edit, the worker busy, no unit to work on).
    bool ReadAll();
    // Reads the units of these slots only (units just added from a search).
    bool ReadUnits(const QList<int> &slots);
    bool WriteAllChanges();
    bool SetComputerTimeInAll();

    bool IsRunning() const { return batch != nullptr; }
    void Stop();

    // Writes read first what the units hold when the history does not know it, and keep it
    // there. Null for none.
    void SetHistory(SiteHistory *unitHistory) { history = unitHistory; }

    // Tests shorten the waits and choose how many units run at once.
    void SetOptions(const BatchOptions &batchOptions) { options = batchOptions; }
    TBatchWindow *Window() const;

Q_SIGNALS:
    // A job started (true) and ended with its results in the store (false).
    void Running(bool running);

private:
    enum class Kind
    {
        Read,
        Write,
        ClockNow
    };
    bool Start(Kind kind, const QList<int> &only = {});
    void OnFinished();

    TControllersFrame *list;
    SiteModel *site;
    TCtrlConfigThread *worker;
    // The units of the running job, in the batch's order, and the hold on the site it keeps.
    QList<UnitId> units;
    std::unique_ptr<SiteModel::Hold> hold;
    QWidget *owner;
    QPointer<TBatchWindow> window;
    // The window the user gave the job from: it has the keyboard back when every unit is done.
    QPointer<QWidget> startedFrom;
    std::unique_ptr<UnitBatch> batch;
    BatchOptions options;
    Kind kind = Kind::Read;
    SiteHistory *history = nullptr;
};
