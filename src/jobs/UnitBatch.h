#pragma once

#include "ControllerRecord.h"
#include "JobObserver.h"
#include "LinkTimeouts.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class TControllersConfig;

// One unit of a batch: its slot, where to reach it, and the link jobs to run on it in order
// (JobReadAll alone, or write jobs).
struct BatchUnit
{
    int slot = 0;
    QString host;
    quint16 port = 0;
    QList<int> jobs;
    // The sections its read (JobReadAll) asks for, bit n for wire section n: all of them, or
    // for a comparison with the file those a write can send.
    unsigned readSections = ~0u;
    // Before its jobs, these sections (bit n for wire section n) are read from the unit into a
    // record of their own (UnitBatch::PriorRecords), so that what a write overwrites can be
    // kept; 0 for none. The jobs run whether or not that read succeeds.
    unsigned priorRead = 0;
};

enum class BatchUnitState
{
    Waiting, // not started yet
    Running,
    Done,       // every job succeeded (JobOutcome::Succeeded)
    Failed,     // could not connect, or a job did not succeed
    Stopped,    // the batch was stopped while the unit ran (connecting included)
    NotStarted, // the batch was stopped before the unit's turn came
};

// Where one unit of a batch stands.
struct BatchUnitStatus
{
    BatchUnit unit;
    BatchUnitState state = BatchUnitState::Waiting;
    // While running: the section, the item's number from 1 and the section's items.
    QString section;
    int item = 0;
    int itemTotal = 0;
    // Exchanges made so far over all its jobs, against StepsTotal() for a progress display.
    int stepsDone = 0;
    // A write is being read back to check it.
    bool verifying = false;
    bool connected = false;
    QString connectError;       // when connecting failed
    QList<JobOutcome> outcomes; // of the jobs that ran, in order
    // The sections (bit n for wire section n) the read before the jobs (BatchUnit::priorRead)
    // got whole; 0 when none was asked for or it did not succeed.
    unsigned priorSectionsRead = 0;

    // Whether `job` ran and succeeded on this unit.
    bool JobSucceeded(int job) const;
    // Done, but a write of it could not be checked (JobOutcome::WriteCheck::NotVerified).
    bool WriteNotVerified() const;
    // Whether the unit's state is final.
    bool Ended() const
    {
        return state == BatchUnitState::Done || state == BatchUnitState::Failed ||
               state == BatchUnitState::Stopped || state == BatchUnitState::NotStarted;
    }
    // The exchanges of all its jobs.
    int StepsTotal() const;
    // What went wrong alone, for a row that names the unit (see OutcomeCause); empty as Reason.
    QString Cause() const;
    // What went wrong, in the program's words (empty for a unit that is done or waiting; for
    // one done whose write was not verified, why);
    // `unitName` names the unit as the messages do.
    QStringList Reason(const QString &unitName) const;
};

inline constexpr int MaxBatchParallel = 64;
inline constexpr int DefaultBatchParallel = 64;

struct BatchOptions
{
    // Units served at the same time, each on a thread and a connection of its own (1..64). A
    // unit serves one connection anyway: the limit only spares the computer, and a whole site
    // of 64 is nothing to it.
    int maxParallel = DefaultBatchParallel;
    LinkTimeouts timeouts;
    // Clock writes send the computer's time, taken when each unit's write starts.
    bool clockNow = false;
    // Clock writes leave the units' clocks running (date unset, midnight), whatever the records
    // hold; ignored with clockNow.
    bool clockKept = false;
    // A completed write is read back and compared (see UnitComparison.h).
    bool verifyWrites = true;
    // How often UnitsChanged is emitted at most while units run.
    int progressIntervalMs = 100;
    // Off: the store is left as it was, and what the jobs left in each unit's private copy is
    // handed over by ReadRecords instead. A comparison with the file reads this way: applying a
    // read renames the unit's old own address in the other slots' tables, which the comparison
    // of those slots must not see.
    bool applyReads = true;
};

// Runs link jobs on many units at once, on worker threads; the thread that owns it never
// blocks (connects included) and gets UnitsChanged and Finished in its event loop.
//
// Each job of a unit runs over a connection of its own, as the window's worker does; a job that
// does not succeed ends the unit, its later jobs are not run. A completed write is read back
// (verifyWrites) after its connection is closed, since a unit may serve one connection only.
//
// Each unit works on a private copy of its slot, taken at Start. When all units have ended,
// the reads that succeeded are applied into the store in slot order through the renaming setter
// of the unit's address, which leaves the store exactly as reading the units one after the
// other would; a clock write that succeeded with clockNow stores the time it sent. Nothing else
// of the store changes (nothing at all without applyReads). Then Finished is emitted.
class UnitBatch final : public QObject
{
    Q_OBJECT

public:
    UnitBatch(TControllersConfig &store, QList<BatchUnit> units, const BatchOptions &options = {},
              QObject *parent = nullptr);
    // Stops the batch and waits for its threads.
    ~UnitBatch() override;
    Q_DISABLE_COPY_MOVE(UnitBatch)

    void Start();
    // No further unit starts; running reads are abandoned (nothing of them is applied) and
    // running writes stop before their closing frame, so the unit discards them. Returns at once;
    // Finished follows when the running units have let go.
    void Stop();
    bool IsRunning() const;
    bool IsStopping() const;

    // A snapshot, in slot order.
    QList<BatchUnitStatus> Units() const;
    // Once finished without applyReads: each unit's private copy as its jobs left it (the slot
    // at Start where a read did not answer), in the order of Units(). Empty otherwise.
    QList<ControllerRecord> ReadRecords() const;
    // Once finished: what each unit's read before its jobs (BatchUnit::priorRead) found, in the
    // order of Units() (the slot at Start where none succeeded).
    QList<ControllerRecord> PriorRecords() const;

Q_SIGNALS:
    void UnitsChanged();
    void Finished();

private:
    class Private;
    std::unique_ptr<Private> d;
};

// Runs a batch to its end on the calling thread's event loop (lumivar-cli). `progress` is
// called every progressIntervalMs and once at the end; `readRecords` and `priorRecords`, when
// given, receive ReadRecords() and PriorRecords().
QList<BatchUnitStatus>
RunUnitBatch(TControllersConfig &store, QList<BatchUnit> units, const BatchOptions &options = {},
             const std::function<void(const QList<BatchUnitStatus> &)> &progress = {},
             QList<ControllerRecord> *readRecords = nullptr,
             QList<ControllerRecord> *priorRecords = nullptr);
