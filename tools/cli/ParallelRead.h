#pragma once

#include "JobObserver.h"
#include "LinkTimeouts.h"
#include "WireSections.h"

#include <QList>
#include <QString>

#include <functional>

class TControllersConfig;

// One unit to read: its slot and where to reach it.
struct UnitReadTarget
{
    int slot = 0;
    QString host;
    quint16 port = 0;
};

struct UnitReadResult
{
    UnitReadTarget target;
    bool connected = false;
    QString connectError; // when not connected
    JobOutcome outcome;   // when connected
    // Connected, every step answered and the job completed: only such a read reaches the store.
    bool Succeeded() const
    {
        return connected && outcome.completed && outcome.unansweredItems == 0;
    }
};

// Where a run of reads stands. `section`, `item` and `itemTotal` are those of the unit whose
// progress step came last.
struct ReadProgress
{
    QString section;
    int item = 0;
    int itemTotal = 0;
    int unitsDone = 0;
    int unitsTotal = 0;
    qint64 stepsDone = 0;
    qint64 stepsTotal = 0;
};

struct ReadUnitsOptions
{
    // Units read at the same time, each on a thread and a connection of its own.
    int maxParallel = 8;
    LinkTimeouts timeouts;
    // Called on the calling thread every progressIntervalMs while the reads run, and once at
    // the end.
    std::function<void(const ReadProgress &)> progress;
    int progressIntervalMs = 100;
};

// Reads the units of `targets` (each slot at most once), several at a time. Each read fills a
// private copy of its slot, so no thread touches `store`; afterwards the reads that succeeded
// are applied in slot order through the renaming setter of the unit's address, which leaves the
// store exactly as reading the units one after the other would. A failed read changes nothing.
// The calling thread runs an event loop meanwhile (units simulated on it keep answering).
// Returns one result per target, in slot order.
QList<UnitReadResult> ReadUnits(TControllersConfig &store, QList<UnitReadTarget> targets,
                                const ReadUnitsOptions &options = {});
