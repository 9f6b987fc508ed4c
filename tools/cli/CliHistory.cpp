#include "CliHistory.h"

#include "CliArguments.h"
#include "CliCommands.h"
#include "CliOutput.h"
#include "CliSiteFile.h"
#include "ControllersConfig.h"
#include "LinkJob.h"
#include "ProgressBar.h"
#include "SnapshotRestore.h"
#include "UnitBatch.h"
#include "UnitComparison.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

QString HistoryPath(const CliRequest &request)
{
    return request.hasHistory ? request.history : UnitHistory::DefaultPath();
}

// ISO 8601 with the computer's offset from UTC.
QString IsoTime(const QDateTime &moment)
{
    const QDateTime local = moment.toLocalTime();
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

} // namespace

CliHistoryRecorder::CliHistoryRecorder(const CliRequest &request)
    : history(HistoryPath(request)), file(request.file),
      siteFile(request.file.isEmpty() ? QString() : QFileInfo(request.file).absoluteFilePath())
{}

void CliHistoryRecorder::Failed(const QString &message)
{
    failed = true;
    PrintError(message);
}

void CliHistoryRecorder::Record(const UnitSnapshot &snapshot)
{
    if (failed)
        return;
    const HistoryResult result = history.Record(snapshot);
    if (!result.recorded)
        Failed(result.message);
    else if (!result.message.isEmpty())
        PrintError(result.message);
}

void CliHistoryRecorder::RecordReads(const TControllersConfig &store,
                                     const QList<BatchUnitStatus> &results,
                                     const QList<ControllerRecord> &records)
{
    const UnitHistory::KeptOpen open(history);
    for (qsizetype i = 0; i < results.size(); ++i) {
        const BatchUnitStatus &result = results[i];
        if (result.state != BatchUnitState::Done || result.outcomes.isEmpty())
            continue;
        const SectionSet sections = SectionsOfWire(result.outcomes.last().sectionsReadWhole);
        const ControllerRecord &record =
            records.isEmpty() ? store.Record(result.unit.slot) : records[i];
        UnitSnapshot snapshot = TakeSnapshot(record, sections, SnapshotKind::Read, result.unit.host,
                                             result.unit.port, siteFile);
        snapshot.identity = UnitIdentityText(store.Record(result.unit.slot));
        Record(snapshot);
    }
}

void CliHistoryRecorder::RecordWrites(const TControllersConfig &store,
                                      const QList<BatchUnitStatus> &results)
{
    const UnitHistory::KeptOpen open(history);
    for (const BatchUnitStatus &result : results) {
        for (const JobOutcome &outcome : result.outcomes) {
            if (outcome.check != JobOutcome::WriteCheck::Verified)
                continue;
            const SectionSet sections = SectionsOfWriteJobs({outcome.job});
            const ControllerRecord held =
                AsUnitKeepsIt(store.Record(result.unit.slot), WireSectionsOf(sections));
            Record(TakeSnapshot(held, sections, SnapshotKind::Write, result.unit.host,
                                result.unit.port, siteFile));
        }
    }
}

void CliHistoryRecorder::AskPriorReads(const TControllersConfig &store, QList<BatchUnit> &units)
{
    const UnitHistory::KeptOpen open(history);
    if (failed)
        return;
    for (BatchUnit &unit : units) {
        const SectionSet sections = SectionsOfWriteJobs(unit.jobs);
        if (sections != 0 &&
            !history.HoldsCurrent(unit.host, unit.port, UnitIdentityText(store.Record(unit.slot)),
                                  sections))
            unit.priorRead = WireSectionsOf(sections);
    }
}

void CliHistoryRecorder::RecordPriorReads(const TControllersConfig &store,
                                          const QList<BatchUnitStatus> &results,
                                          const QList<ControllerRecord> &priors)
{
    const UnitHistory::KeptOpen open(history);
    for (qsizetype i = 0; i < results.size() && i < priors.size(); ++i) {
        const BatchUnitStatus &result = results[i];
        if (result.unit.priorRead == 0)
            continue;
        const SectionSet sections =
            SectionsOfWriteJobs(result.unit.jobs) & SectionsOfWire(result.priorSectionsRead);
        if (sections == 0) {
            // A unit that could not be read is told of by its write; one whose write went on
            // without it is told here.
            if (result.state == BatchUnitState::Done) {
                PrintError(SlotText(file, result.unit.slot) +
                           QStringLiteral(": História jednotky nebola zaznamenaná: to, čo "
                                          "jednotka mala pred zápisom, sa nepodarilo prečítať."));
            }
            continue;
        }
        UnitSnapshot snapshot = TakeSnapshot(priors[i], sections, SnapshotKind::BeforeWrite,
                                             result.unit.host, result.unit.port, siteFile);
        snapshot.identity = UnitIdentityText(store.Record(result.unit.slot));
        Record(snapshot);
    }
}

int RunHistory(const CliRequest &request)
{
    UnitHistory history(HistoryPath(request));
    const QString unit = UnitText(request.host, request.port);
    if (request.shown.isEmpty()) {
        QString error;
        const QList<HistoryVersion> versions = history.Versions(request.host, request.port, &error);
        if (!error.isEmpty())
            PrintError(error);
        if (versions.isEmpty() && !error.isEmpty())
            return ExitUsage;
        for (const HistoryVersion &version : versions) {
            Print(stdout, QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\n")
                              .arg(version.id)
                              .arg(IsoTime(version.taken), SnapshotKindText(version.kind),
                                   SectionNames(version.sections))
                              .arg(version.changed)
                              .arg(version.identity, QDir::toNativeSeparators(version.siteFile)));
        }
        return ExitSuccess;
    }
    QList<UnitSnapshot> snapshots;
    for (const qint64 id : request.shown) {
        QString error;
        std::optional<UnitSnapshot> snapshot = history.Version(id, &error);
        if (!snapshot) {
            PrintError(error);
            return ExitUsage;
        }
        if (snapshot->host != request.host || snapshot->port != request.port) {
            PrintError(QStringLiteral("verzia %1 je z jednotky %2, nie z jednotky %3")
                           .arg(id)
                           .arg(UnitText(snapshot->host, snapshot->port), unit));
            return ExitUsage;
        }
        snapshots.append(*std::move(snapshot));
    }
    if (!request.diffVersions) {
        for (const SnapshotField &field : snapshots.first().fields)
            Print(stdout, field.name + u'\t' + field.value + u'\n');
        return ExitSuccess;
    }
    for (const SnapshotDifference &difference : CompareSnapshots(snapshots[0], snapshots[1]))
        Print(stdout,
              difference.field + u'\t' + difference.first + u'\t' + difference.second + u'\n');
    return ExitSuccess;
}

QString CheckHistory(const CliRequest &request)
{
    // --diff takes two, --show one.
    if (request.diffVersions && request.shown.size() > 2)
        return QStringLiteral("--show a --diff sa nezadávajú spolu");
    return QString();
}

int RunRestore(const CliRequest &request)
{
    const std::unique_ptr<TControllersConfig> store = LoadStore(request.file, false, nullptr);
    if (!store)
        return ExitUsage;
    if (!CheckUnitAddress(*store, request.file, request.slot))
        return ExitUsage;
    UnitHistory history(HistoryPath(request));
    QString error;
    const std::optional<UnitSnapshot> snapshot = history.Version(request.version, &error);
    if (!snapshot) {
        PrintError(error);
        return ExitUsage;
    }
    const ControllerRecord &record = store->Record(request.slot);
    if (snapshot->host != record.ip_address.Text() || snapshot->port != record.ip_port) {
        PrintError(SlotText(request.file, request.slot) +
                   QStringLiteral(": verzia %1 je z jednotky %2, nie z jednotky %3; súbor nebol "
                                  "zmenený")
                       .arg(request.version)
                       .arg(UnitText(snapshot->host, snapshot->port),
                            UnitText(record.ip_address.Text(), record.ip_port)));
        return ExitUsage;
    }
    if (!request.otherSite && snapshot->identity != UnitIdentityText(record)) {
        PrintError(SlotText(request.file, request.slot) +
                   QStringLiteral(": verzia %1 je z jednotky s rovnakou adresou %2; súbor nebol "
                                  "zmenený (verziu z inej lokality vráti --other-site)")
                       .arg(request.version)
                       .arg(snapshot->identity.isEmpty()
                                ? QStringLiteral("zaznamenanej bez lokality")
                                : QStringLiteral("z inej lokality (%1)")
                                      .arg(QDir::toNativeSeparators(snapshot->siteFile))));
        return ExitUsage;
    }
    const QString refusal = RestoreSnapshot(*store, request.slot, *snapshot);
    if (!refusal.isEmpty()) {
        PrintError(SlotText(request.file, request.slot) +
                   QStringLiteral(": verzia %1: ").arg(request.version) + refusal +
                   QStringLiteral("; súbor nebol zmenený"));
        return ExitUsage;
    }
    return SaveStore(*store, request.file) ? ExitSuccess : ExitUsage;
}

int RunBackup(const CliRequest &request)
{
    const std::unique_ptr<TControllersConfig> store = LoadStore(request.file, false, nullptr);
    if (!store)
        return ExitUsage;
    const QList<BatchUnit> units = UnitsOfSite(*store, {JobReadAll});
    if (!CheckSiteHasUnits(units.size(), request.file))
        return ExitUsage;
    BatchOptions options;
    if (request.hasJobs)
        options.maxParallel = request.jobs;
    // The file stays as it is: each unit's read comes back on its own.
    options.applyReads = false;
    ProgressBar bar;
    QList<ControllerRecord> records;
    const QList<BatchUnitStatus> results = RunUnitBatch(
        *store, units, options, BatchProgress(bar, QStringLiteral("Prečítané jednotky")), &records);
    bar.Clear();
    bool failed = false;
    for (const BatchUnitStatus &result : results) {
        if (result.state == BatchUnitState::Done)
            continue;
        failed = true;
        PrintError(SlotText(request.file, result.unit.slot) + QStringLiteral(": ") +
                   WithConsequence(result.Reason(QString()).join(u' '),
                                   QStringLiteral("jednotka nebola zálohovaná")));
    }
    CliHistoryRecorder recorder(request);
    recorder.RecordReads(*store, results, records);
    return failed ? ExitUnitFailed : ExitSuccess;
}
