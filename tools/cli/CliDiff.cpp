#include "CliDiff.h"

#include "CliArguments.h"
#include "CliCommands.h"
#include "CliOutput.h"
#include "CliSiteFile.h"
#include "ControllersConfig.h"
#include "JobOutcomeText.h"
#include "LinkJobs.h"
#include "ProgressBar.h"
#include "UnitComparison.h"
#include "WireSections.h"

#include <memory>

namespace {

QString SectionTitle(int code)
{
    const JobSteps steps = StepsOfJob(JobReadAll);
    for (const WireSection &section : steps.Sections()) {
        if (section.code == code)
            return section.title.toString();
    }
    return QString();
}

// A unit to compare: its slot and where to reach it.
struct UnitReadTarget
{
    int slot = 0;
    QString host;
    quint16 port = 0;
};

} // namespace

int RunDiff(const CliRequest &request)
{
    const std::unique_ptr<TControllersConfig> store = LoadStore(request.file, false, nullptr);
    if (!store)
        return ExitUsage;

    QList<UnitReadTarget> targets;
    if (request.allSlots) {
        for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
            const ControllerRecord &record = store->Record(slot);
            if (record.HoldsUnit())
                targets.append({slot, record.ip_address.Text(), record.ip_port});
        }
        if (!CheckSiteHasUnits(targets.size(), request.file))
            return ExitUsage;
    } else {
        const ControllerRecord &record = store->Record(request.slot);
        if (!request.hasHost && !CheckUnitAddress(*store, request.file, request.slot,
                                                  QStringLiteral("; zadajte ju voľbou --host"))) {
            return ExitUsage;
        }
        targets.append({request.slot, request.hasHost ? request.host : record.ip_address.Text(),
                        request.hasPort ? request.port : record.ip_port});
    }

    ProgressBar bar;
    qint64 steps = 0;
    const qint64 stepsTotal =
        qint64(targets.size()) * (ReadAllSteps - WireSections::Version.itemsRead);
    JobProgressFunction progress;
    if (bar.Enabled()) {
        progress = [&](const QString &section, int item, int itemTotal) {
            ++steps;
            bar.Show(double(steps) / double(stepsTotal), section, item, itemTotal);
        };
    }

    bool differs = false;
    bool unreachable = false;
    for (const UnitReadTarget &target : targets) {
        const UnitReadBack readBack =
            ReadBackAndCompare(store->Record(target.slot), target.host, target.port,
                               WritableSections, {}, nullptr, progress);
        const QString where = SlotText(request.file, target.slot) + QStringLiteral(": ");
        const QString consequence = QStringLiteral("jednotka nebola porovnaná");
        if (!readBack.Complete()) {
            bar.Clear();
            unreachable = true;
            if (!readBack.connected) {
                PrintError(where + WithConsequence(readBack.connectError, consequence));
            } else if (!readBack.read.completed) {
                PrintError(where + JobFailureText(readBack.read, UnitText(target.host, target.port),
                                                  consequence));
            } else {
                const QString who =
                    QStringLiteral("Riadiaca jednotka %1").arg(UnitText(target.host, target.port));
                PrintError(where +
                           WithConsequence(UnansweredItemsText(who, readBack.read.unansweredItems),
                                           consequence));
            }
            continue;
        }
        QString lines;
        for (const FieldDifference &difference : readBack.differences) {
            lines += QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                         .arg(QString::number(target.slot), SectionTitle(difference.section),
                              difference.field, difference.fileValue, difference.unitValue);
        }
        if (!lines.isEmpty()) {
            differs = true;
            bar.Clear();
            Print(stdout, lines);
            std::fflush(stdout);
        }
    }
    bar.Clear();
    if (unreachable)
        return ExitUnitUnreachable;
    return differs ? ExitDiffers : ExitSuccess;
}

QString CheckDiff(const CliRequest &request)
{
    if (request.allSlots && (request.hasHost || request.hasPort)) {
        return QStringLiteral("pri porovnaní všetkých pozícií (all) sa --host ani --port "
                              "nezadáva; každá jednotka sa číta na svojej adrese");
    }
    return QString();
}
