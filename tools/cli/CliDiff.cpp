#include "CliDiff.h"

#include "CliArguments.h"
#include "CliCommands.h"
#include "CliOutput.h"
#include "CliSiteFile.h"
#include "ControllersConfig.h"
#include "EditorSection.h"
#include "JobOutcomeText.h"
#include "LinkJob.h"
#include "ProgressBar.h"
#include "UnitBatch.h"
#include "UnitComparison.h"
#include "WireSections.h"

#include <functional>
#include <memory>

namespace {

// The bar a comparison draws: the exchanges of all units against their total, beside the
// section and item of the first unit still being read.
std::function<void(const QList<BatchUnitStatus> &)> DiffProgress(ProgressBar &bar)
{
    if (!bar.Enabled())
        return {};
    return [&bar](const QList<BatchUnitStatus> &units) {
        qint64 steps = 0;
        qint64 stepsTotal = 0;
        const BatchUnitStatus *reading = nullptr;
        for (const BatchUnitStatus &unit : units) {
            steps += unit.stepsDone;
            stepsTotal += unit.StepsTotal();
            if (!reading && unit.state == BatchUnitState::Running && !unit.section.isEmpty())
                reading = &unit;
        }
        if (reading) {
            bar.Show(double(steps) / double(stepsTotal), reading->section, reading->item,
                     reading->itemTotal);
        }
    };
}

// What the batch's read of one unit found, as a comparison of the file's record with it.
UnitReadBack ReadBackOf(const BatchUnitStatus &status, const ControllerRecord &fileRecord,
                        const ControllerRecord &unitRecord)
{
    UnitReadBack readBack;
    readBack.connected = status.connected;
    readBack.connectError = status.connectError;
    if (!status.outcomes.isEmpty())
        readBack.read = status.outcomes.last();
    readBack.unit = unitRecord;
    if (readBack.Complete())
        readBack.differences = CompareUnitRecords(fileRecord, unitRecord, status.unit.readSections);
    return readBack;
}

// Tells why the unit was not compared.
void TellNotCompared(const QString &where, const UnitReadBack &readBack, const BatchUnit &unit)
{
    const QString consequence = QStringLiteral("jednotka nebola porovnaná");
    if (!readBack.connected) {
        PrintError(where + WithConsequence(readBack.connectError, consequence));
    } else if (!readBack.read.completed) {
        PrintError(where +
                   JobFailureText(readBack.read, UnitText(unit.host, unit.port), consequence));
    } else {
        const QString who =
            QStringLiteral("Riadiaca jednotka %1").arg(UnitText(unit.host, unit.port));
        PrintError(where + WithConsequence(UnansweredItemsText(who, readBack.read.unansweredItems),
                                           consequence));
    }
}

} // namespace

int RunDiff(const CliRequest &request)
{
    const std::unique_ptr<TControllersConfig> store = LoadStore(request.file, false, nullptr);
    if (!store)
        return ExitUsage;

    QList<BatchUnit> units;
    if (request.allSlots) {
        units = UnitsOfSite(*store, {JobReadAll});
        if (!CheckSiteHasUnits(units.size(), request.file))
            return ExitUsage;
    } else {
        const ControllerRecord &record = store->Record(request.slot);
        if (!request.hasHost && !CheckUnitAddress(*store, request.file, request.slot,
                                                  QStringLiteral("; zadajte ju voľbou --host"))) {
            return ExitUsage;
        }
        units.append({request.slot,
                      request.hasHost ? request.host : record.ip_address.Text(),
                      request.hasPort ? request.port : record.ip_port,
                      {JobReadAll}});
    }
    for (BatchUnit &unit : units)
        unit.readSections = WritableSections;

    // The reads stay in the batch's copies: the loaded site is what the units are compared with.
    BatchOptions options;
    if (request.hasJobs)
        options.maxParallel = request.jobs;
    options.applyReads = false;
    ProgressBar bar;
    QList<ControllerRecord> unitRecords;
    const QList<BatchUnitStatus> results =
        RunUnitBatch(*store, units, options, DiffProgress(bar), &unitRecords);
    bar.Clear();

    bool differs = false;
    bool unreachable = false;
    for (qsizetype i = 0; i < results.size(); ++i) {
        const BatchUnit &unit = results[i].unit;
        const UnitReadBack readBack =
            ReadBackOf(results[i], store->Record(unit.slot), unitRecords.value(i));
        if (!readBack.Complete()) {
            unreachable = true;
            TellNotCompared(SlotText(request.file, unit.slot) + QStringLiteral(": "), readBack,
                            unit);
            continue;
        }
        QString lines;
        for (const FieldDifference &difference : readBack.differences) {
            lines += QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                         .arg(QString::number(unit.slot),
                              SectionPageTitle(PageOfWireSection(difference.section)).toString(),
                              difference.field, difference.fileValue, difference.unitValue);
        }
        if (!lines.isEmpty()) {
            differs = true;
            Print(stdout, lines);
            std::fflush(stdout);
        }
    }
    if (unreachable)
        return ExitUnitUnreachable;
    return differs ? ExitDiffers : ExitSuccess;
}

QString CheckDiff(const CliRequest &request)
{
    if (const QString jobs = CheckJobs(request); !jobs.isEmpty())
        return jobs;
    if (request.allSlots && (request.hasHost || request.hasPort)) {
        return QStringLiteral("pri porovnaní všetkých pozícií (all) sa --host ani --port "
                              "nezadáva; každá jednotka sa číta na svojej adrese");
    }
    return QString();
}
