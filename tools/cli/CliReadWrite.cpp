#include "CliReadWrite.h"

#include "CliArguments.h"
#include "CliCommands.h"
#include "CliHistory.h"
#include "CliOutput.h"
#include "CliSiteFile.h"
#include "ControllersConfig.h"
#include "JobOutcomeText.h"
#include "LinkJob.h"
#include "ProgressBar.h"
#include "UnitBatch.h"

#include <memory>
#include <optional>

namespace {

bool ConnectFailed(const BatchUnitStatus &status)
{
    return !status.connected && !status.connectError.isEmpty();
}

QString ReadFailureText(const BatchUnitStatus &status, const QString &consequence)
{
    return WithConsequence(status.Reason(QString()).join(u' '), consequence);
}

BatchOptions BatchOptionsOf(const CliRequest &request)
{
    BatchOptions options;
    if (request.hasJobs)
        options.maxParallel = request.jobs;
    options.clockNow = request.now;
    options.verifyWrites = !request.noVerify;
    return options;
}

// Tells what a job left undone on one unit; returns whether the unit failed. A unit that moved
// to its new own address before its write could be checked is told of but has not failed.
bool TellJobResult(const QString &where, const BatchUnitStatus &result, const QString &consequence)
{
    // A connection that failed is its own reason: nothing reached the unit.
    if (ConnectFailed(result)) {
        PrintError(where + result.connectError);
        return true;
    }
    const bool done = result.state == BatchUnitState::Done;
    if (result.outcomes.isEmpty()) {
        if (!done)
            PrintError(where + WithConsequence(result.Reason(QString()).join(u' '), consequence));
        return !done;
    }
    const JobOutcome &outcome = result.outcomes.last();
    // The differences, every one of them, come on lines of their own below.
    JobOutcome told = outcome;
    told.differences.clear();
    const QString text =
        DescribeJobOutcome(told, UnitText(result.unit.host, result.unit.port)).sentences.join(u' ');
    if (done) {
        // Every job succeeded; each may still carry a note (a write not verified).
        for (const JobOutcome &ran : result.outcomes) {
            JobOutcome note = ran;
            note.differences.clear();
            const QString noted =
                DescribeJobOutcome(note, UnitText(result.unit.host, result.unit.port))
                    .sentences.join(u' ');
            if (!noted.isEmpty())
                PrintError(where + noted);
        }
        return false;
    }
    if (outcome.check == JobOutcome::WriteCheck::Differs) {
        PrintError(where + text);
        for (const FieldDifference &difference : outcome.differences)
            PrintError(where + DifferenceLine(difference));
        return true;
    }
    PrintError(where + WithConsequence(text, consequence));
    return true;
}

// A write or the erase, on the slot or on every slot that holds a unit (several units at once).
// One slot takes the same way as all of them. The file is not changed.
// A write records what the units held before it and what it left in them.
int RunUnitJob(const CliRequest &request, const QList<int> &jobs, const QString &consequence,
               bool recordsHistory)
{
    const std::unique_ptr<TControllersConfig> store = LoadStore(request.file, false, nullptr);
    if (!store)
        return ExitUsage;
    QList<BatchUnit> units;
    if (request.allSlots) {
        units = UnitsOfSite(*store, jobs);
        if (!CheckSiteHasUnits(units.size(), request.file))
            return ExitUsage;
    } else {
        if (!CheckUnitAddress(*store, request.file, request.slot))
            return ExitUsage;
        const ControllerRecord &record = store->Record(request.slot);
        units.append({request.slot, record.ip_address.Text(), record.ip_port, jobs});
    }

    std::optional<CliHistoryRecorder> recorder;
    if (recordsHistory) {
        recorder.emplace(request);
        recorder->AskPriorReads(*store, units);
    }
    ProgressBar bar;
    QList<ControllerRecord> priors;
    const QList<BatchUnitStatus> results =
        RunUnitBatch(*store, units, BatchOptionsOf(request),
                     BatchProgress(bar, QStringLiteral("Zapísané jednotky")), nullptr, &priors);
    bar.Clear();
    if (recorder) {
        recorder->RecordPriorReads(*store, results, priors);
        recorder->RecordWrites(*store, results);
    }

    bool failed = false;
    for (const BatchUnitStatus &result : results) {
        const QString where = SlotText(request.file, result.unit.slot) + QStringLiteral(": ");
        failed = TellJobResult(where, result, consequence) || failed;
    }
    return failed ? ExitUnitFailed : ExitSuccess;
}

} // namespace

int RunRead(const CliRequest &request)
{
    bool existed = false;
    const std::unique_ptr<TControllersConfig> store = LoadStore(request.file, true, &existed);
    if (!store)
        return ExitUsage;

    QList<BatchUnit> units;
    if (request.allSlots) {
        units = UnitsOfSite(*store, {JobReadAll});
        if (!CheckSiteHasUnits(units.size(), request.file))
            return ExitUsage;
    } else {
        store->SetCurrentIndex(request.slot);
        if (request.hasHost)
            store->set_ip_address(request.host);
        if (request.hasPort)
            store->set_ip_port(request.port);
        if (!CheckUnitAddress(*store, request.file, request.slot,
                              QStringLiteral("; zadajte ju voľbou --host"))) {
            return ExitUsage;
        }
        units.append({request.slot, store->ip_address(), store->ip_port(), {JobReadAll}});
    }

    ProgressBar bar;
    const QList<BatchUnitStatus> results =
        RunUnitBatch(*store, units, BatchOptionsOf(request),
                     BatchProgress(bar, QStringLiteral("Prečítané jednotky")));
    bar.Clear();

    int read = 0;
    for (const BatchUnitStatus &result : results) {
        if (result.state == BatchUnitState::Done) {
            ++read;
            continue;
        }
        const QString consequence = request.allSlots ? QStringLiteral("jednotka nebola načítaná")
                                                     : QStringLiteral("súbor nebol zmenený");
        PrintError(SlotText(request.file, result.unit.slot) + QStringLiteral(": ") +
                   ReadFailureText(result, consequence));
    }
    const bool failed = read < results.size();
    CliHistoryRecorder(request).RecordReads(*store, results);

    // A single failed read leaves the file as it was; of several, the ones read are kept. A new
    // file comes into being as soon as there is anything (or nothing at all) to keep.
    const bool save = read > 0 || (!existed && !failed);
    if (save && !SaveStore(*store, request.file))
        return ExitUsage;
    return failed ? ExitUnitFailed : ExitSuccess;
}

QString CheckRead(const CliRequest &request)
{
    if (const QString jobs = CheckJobs(request); !jobs.isEmpty())
        return jobs;
    if (request.allSlots && (request.hasHost || request.hasPort)) {
        return QStringLiteral("pri čítaní všetkých pozícií (all) sa --host ani --port "
                              "nezadáva; každá jednotka sa číta na svojej adrese");
    }
    return QString();
}

int RunWrite(const CliRequest &request)
{
    return RunUnitJob(request, request.writeJobs, QStringLiteral("zápis nemusí byť úplný"), true);
}

QString CheckWrite(const CliRequest &request)
{
    if (const QString jobs = CheckJobs(request); !jobs.isEmpty())
        return jobs;
    if (request.now && !request.writeJobs.contains(JobWriteClock))
        return QStringLiteral("voľba --now patrí len k časti clock");
    return QString();
}

int RunEraseLog(const CliRequest &request)
{
    return RunUnitJob(request, {JobEraseLog}, QStringLiteral("záznam výkonu nemusí byť zmazaný"),
                      false);
}
