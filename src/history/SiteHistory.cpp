#include "SiteHistory.h"

#include "LinkJob.h"
#include "UnitComparison.h"

#include <utility>

SiteHistory::SiteHistory(SiteModel &site, const QString &path, QObject *parent)
    : QObject(parent), site(site), history(path)
{
    connect(&site, &SiteModel::JobsApplied, this, &SiteHistory::OnJobsApplied);
}

SiteHistory::~SiteHistory() = default;

QString SiteHistory::RecordUnit(const ControllerRecord &record, SectionSet sections,
                                SnapshotKind kind, const QString &host, quint16 port)
{
    if (sections == 0)
        return QString();
    return history.Record(TakeSnapshot(record, sections, kind, host, port, site.FileName()))
        .message;
}

QString SiteHistory::IdentityAt(const QString &host) const
{
    const int slot = site.SlotOfAddress(host);
    return slot < 0 ? QString() : UnitIdentityText(site.Record(slot));
}

void SiteHistory::AskPriorReads(QList<BatchUnit> &units)
{
    const UnitHistory::KeptOpen open(history);
    for (BatchUnit &unit : units) {
        const SectionSet sections = SectionsOfWriteJobs(unit.jobs);
        if (sections != 0 &&
            !history.HoldsCurrent(unit.host, unit.port, IdentityAt(unit.host), sections))
            unit.priorRead = WireSectionsOf(sections);
    }
}

void SiteHistory::RecordPriorReads(const QList<BatchUnitStatus> &units,
                                   const QList<ControllerRecord> &priors)
{
    const UnitHistory::KeptOpen open(history);
    for (qsizetype i = 0; i < units.size() && i < priors.size(); ++i) {
        const BatchUnitStatus &unit = units[i];
        const SectionSet sections =
            SectionsOfWriteJobs(unit.unit.jobs) & SectionsOfWire(unit.priorSectionsRead);
        if (unit.unit.priorRead == 0 || sections == 0)
            continue;
        UnitSnapshot snapshot = TakeSnapshot(priors[i], sections, SnapshotKind::BeforeWrite,
                                             unit.unit.host, unit.unit.port, site.FileName());
        snapshot.identity = IdentityAt(unit.unit.host);
        const HistoryResult result = history.Record(snapshot);
        if (pendingMessage.isEmpty())
            pendingMessage = result.message;
        if (!result.recorded)
            break;
    }
}

unsigned SiteHistory::SectionsToReadBeforeWrite(int job, const QString &host, quint16 port)
{
    const SectionSet sections = SectionsOfWriteJobs({job});
    return sections == 0 || history.HoldsCurrent(host, port, IdentityAt(host), sections)
               ? 0u
               : WireSectionsOf(sections);
}

void SiteHistory::ReadBeforeWrite(int job, const ControllerRecord &held, unsigned sectionsReadWhole,
                                  const QString &host, quint16 port)
{
    const QString message =
        RecordUnit(held, SectionsOfWriteJobs({job}) & SectionsOfWire(sectionsReadWhole),
                   SnapshotKind::BeforeWrite, host, port);
    if (pendingMessage.isEmpty())
        pendingMessage = message;
}

void SiteHistory::OnJobsApplied(const QList<UnitJobsEnded> &units)
{
    QString message = std::exchange(pendingMessage, QString());
    // All of a site-wide job's units through one opening of the history: the window waits for it.
    QList<UnitSnapshot> snapshots;
    for (const UnitJobsEnded &ended : units) {
        const int slot = site.SlotOf(ended.unit);
        if (slot < 0)
            continue;
        const ControllerRecord &record = site.Record(slot);
        for (const JobOutcome &outcome : ended.applied) {
            if (outcome.job == JobReadAll && outcome.Succeeded()) {
                snapshots.append(TakeSnapshot(record, SectionsOfWire(outcome.sectionsReadWhole),
                                              SnapshotKind::Read, record.ip_address.Text(),
                                              record.ip_port, site.FileName()));
            } else if (outcome.check == JobOutcome::WriteCheck::Verified) {
                const SectionSet sections = SectionsOfWriteJobs({outcome.job});
                snapshots.append(TakeSnapshot(
                    AsUnitKeepsIt(record, WireSectionsOf(sections)), sections, SnapshotKind::Write,
                    record.ip_address.Text(), record.ip_port, site.FileName()));
            }
        }
    }
    if (!snapshots.isEmpty()) {
        const HistoryResult result = history.RecordAll(snapshots);
        if (message.isEmpty())
            message = result.message;
    }
    if (!message.isEmpty())
        Q_EMIT NotRecorded(message);
}
