#include "CliFields.h"

#include "CliArguments.h"
#include "CliCommands.h"
#include "CliOutput.h"
#include "CliSiteFile.h"
#include "ControllersConfig.h"
#include "CsvTable.h"
#include "SiteFieldTable.h"
#include "UnitFields.h"

#include <memory>
#include <optional>

namespace {

QString Unchanged(const QString &file)
{
    return QStringLiteral("súbor %1 nebol zmenený").arg(Native(file));
}

// The slots a command works on: every slot with a unit for "all", else those named, each of
// which must hold a unit. Nothing when a slot is refused (told on stderr).
std::optional<QList<int>> SlotsOf(const CliRequest &request, const TControllersConfig &store)
{
    QList<int> slots;
    if (request.allSlots) {
        for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
            if (store.Record(slot).HoldsUnit())
                slots << slot;
        }
        if (!CheckSiteHasUnits(slots.size(), request.file))
            return std::nullopt;
        return slots;
    }
    for (const int slot : request.slots) {
        if (!CheckUnitAddress(store, request.file, slot))
            return std::nullopt;
    }
    return request.slots;
}

// Saves what changed and tells it, a line for each field: slot, field, old value, new value.
int SaveChanges(const TControllersConfig &store, const QString &file,
                const FieldAssignmentResult &result)
{
    if (result.changes.isEmpty())
        return ExitSuccess;
    if (!SaveStore(store, file))
        return ExitUsage;
    const QList<UnitField> &fields = UnitFields();
    QString lines;
    for (const FieldChange &change : result.changes) {
        lines += QStringLiteral("%1\t%2\t%3\t%4\n")
                     .arg(QString::number(change.slot), fields[change.field].name, change.oldValue,
                          change.newValue);
    }
    Print(stdout, lines);
    std::fflush(stdout);
    return ExitSuccess;
}

} // namespace

int RunGet(const CliRequest &request)
{
    const std::unique_ptr<TControllersConfig> store = LoadStore(request.file, false, nullptr);
    if (!store)
        return ExitUsage;
    const std::optional<QList<int>> slots = SlotsOf(request, *store);
    if (!slots)
        return ExitUsage;
    QString lines;
    for (const int slot : *slots) {
        QString line = QString::number(slot);
        for (const QString &name : request.fields)
            line += u'\t' + UnitFieldText(store->Record(slot), *FindUnitField(name));
        lines += line + u'\n';
    }
    Print(stdout, lines);
    std::fflush(stdout);
    return ExitSuccess;
}

int RunSet(const CliRequest &request)
{
    const std::unique_ptr<TControllersConfig> store = LoadStore(request.file, false, nullptr);
    if (!store)
        return ExitUsage;
    const std::optional<QList<int>> slots = SlotsOf(request, *store);
    if (!slots)
        return ExitUsage;
    QList<FieldAssignment> assignments;
    for (const int slot : *slots) {
        for (qsizetype i = 0; i < request.fields.size(); ++i)
            assignments.append({slot, request.fields[i], request.values[i]});
    }
    const FieldAssignmentResult result = ApplyFieldAssignments(*store, assignments);
    if (const std::optional<FieldRefusal> &refusal = result.refusal) {
        PrintError(WithConsequence(
            QStringLiteral("%1, pole %2: %3")
                .arg(SlotText(request.file, refusal->slot), refusal->field, refusal->reason),
            Unchanged(request.file)));
        return ExitUsage;
    }
    return SaveChanges(*store, request.file, result);
}

int RunExport(const CliRequest &request)
{
    const std::unique_ptr<TControllersConfig> store = LoadStore(request.file, false, nullptr);
    if (!store)
        return ExitUsage;
    const FileResult saved = SiteFieldTable(*store).Save(request.csv);
    if (!saved.ok) {
        PrintError(saved.error);
        return ExitUsage;
    }
    return ExitSuccess;
}

QString CheckExport(const CliRequest &request)
{
    if (!request.hasCsv)
        return QStringLiteral("chýba voľba --csv VÝSTUP.csv");
    return QString();
}

int RunImport(const CliRequest &request)
{
    const std::unique_ptr<TControllersConfig> store = LoadStore(request.file, false, nullptr);
    if (!store)
        return ExitUsage;
    FileResult loaded;
    const CsvTable table = CsvTable::Load(request.csv, &loaded);
    if (!loaded.ok) {
        PrintError(WithConsequence(loaded.error, Unchanged(request.file)));
        return ExitUsage;
    }
    const QString where = Native(request.csv) + QStringLiteral(", ");
    const SiteTableAssignments cells = AssignmentsOfTable(table);
    if (!cells.error.isEmpty()) {
        PrintError(WithConsequence(where + cells.error, Unchanged(request.file)));
        return ExitUsage;
    }
    for (qsizetype i = 0; i < cells.assignments.size(); ++i) {
        const int slot = cells.assignments[i].slot;
        if (!store->Record(slot).HoldsUnit()) {
            PrintError(WithConsequence(
                where + QStringLiteral("riadok %1: pozícia %2 nemá v súbore %3 IP adresu jednotky")
                            .arg(cells.lines[i])
                            .arg(slot)
                            .arg(Native(request.file)),
                Unchanged(request.file)));
            return ExitUsage;
        }
    }
    const FieldAssignmentResult result = ApplyFieldAssignments(*store, cells.assignments);
    if (const std::optional<FieldRefusal> &refusal = result.refusal) {
        PrintError(WithConsequence(where + QStringLiteral("%1 (pozícia %2): %3")
                                               .arg(cells.Where(refusal->assignment))
                                               .arg(refusal->slot)
                                               .arg(refusal->reason),
                                   Unchanged(request.file)));
        return ExitUsage;
    }
    return SaveChanges(*store, request.file, result);
}
