#pragma once

#include "CtrlConfigThread.h"
#include "SiteModel.h"
#include "UnitBatch.h"
#include "UnitHistory.h"

#include <QObject>
#include <QString>

// The window's history: records what every job with the site's units found (complete reads,
// writes read back and found in the unit) as the site model applies them, and what the window
// hands over itself (the comparison's read, the read before a write). Lives on the thread of the
// site model.
//
// Before a write, a unit whose history does not know the sections about to be written has them
// read first and recorded as "Pred zápisom": the window's worker asks it (PriorReadKeeper), and a
// site-wide write asks it for each unit (AskPriorReads). One message tells of a job whose history
// was not recorded (NotRecorded).
class SiteHistory final : public QObject, public PriorReadKeeper
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SiteHistory)

public:
    explicit SiteHistory(SiteModel &site, const QString &path = UnitHistory::DefaultPath(),
                         QObject *parent = nullptr);
    ~SiteHistory() override;

    UnitHistory &History() { return history; }

    // Records the sections of a unit's record; the message for the user when they were not
    // recorded (or a damaged database was set aside), else an empty text.
    QString RecordUnit(const ControllerRecord &record, SectionSet sections, SnapshotKind kind,
                       const QString &host, quint16 port);

    // Sets BatchUnit::priorRead of the units whose history does not know what they hold in the
    // sections about to be written.
    void AskPriorReads(QList<BatchUnit> &units);
    // What those reads found (UnitBatch::PriorRecords), recorded before the batch's jobs are
    // applied; its message comes with theirs.
    void RecordPriorReads(const QList<BatchUnitStatus> &units,
                          const QList<ControllerRecord> &priors);

    unsigned SectionsToReadBeforeWrite(int job, const QString &host, quint16 port) override;
    void ReadBeforeWrite(int job, const ControllerRecord &held, unsigned sectionsReadWhole,
                         const QString &host, quint16 port) override;

Q_SIGNALS:
    // Once for a job whose units' history was not recorded, or whose database was found damaged.
    void NotRecorded(const QString &message);

private:
    void OnJobsApplied(const QList<UnitJobsEnded> &units);
    // The identity of the site's unit reached at `host`: what a job's own copy of a record may
    // not carry.
    QString IdentityAt(const QString &host) const;

    SiteModel &site;
    UnitHistory history;
    // A message from before the job's end, told with the job's own.
    QString pendingMessage;
};
