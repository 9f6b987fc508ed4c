#pragma once

#include "UnitHistory.h"

#include <QList>
#include <QString>

struct BatchUnit;
struct BatchUnitStatus;
struct CliRequest;
class TControllersConfig;

// The history as the tool records into it: the database of --history or the user's. A failure
// is told once, on one line of stderr, and nothing more is tried in that run: each attempt could
// wait out the busy timeout again.
class CliHistoryRecorder
{
public:
    explicit CliHistoryRecorder(const CliRequest &request);
    Q_DISABLE_COPY_MOVE(CliHistoryRecorder)

    void Record(const UnitSnapshot &snapshot);
    // Every unit of the batch whose read completed, as "Čítanie" (`records`: the units' records
    // in the order of `results`, or the store's slots when empty).
    void RecordReads(const TControllersConfig &store, const QList<BatchUnitStatus> &results,
                     const QList<ControllerRecord> &records = {});
    // Every write of the batch that was read back and found in the unit, as "Zápis".
    void RecordWrites(const TControllersConfig &store, const QList<BatchUnitStatus> &results);
    // Before writing `units`: each unit whose history does not know the sections about to be
    // written gets them read before its writes (BatchUnit::priorRead).
    void AskPriorReads(const TControllersConfig &store, QList<BatchUnit> &units);
    // What those reads found, as "Pred zápisom" (`priors`: UnitBatch::PriorRecords).
    void RecordPriorReads(const TControllersConfig &store, const QList<BatchUnitStatus> &results,
                          const QList<ControllerRecord> &priors);

    UnitHistory &History() { return history; }

private:
    void Failed(const QString &message);

    UnitHistory history;
    QString file;     // as given, for messages
    QString siteFile; // as the history keeps it
    bool failed = false;
};

// history, restore and backup.

int RunHistory(const CliRequest &request);
QString CheckHistory(const CliRequest &request);
int RunRestore(const CliRequest &request);
int RunBackup(const CliRequest &request);
