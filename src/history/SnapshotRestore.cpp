#include "SnapshotRestore.h"

#include "ControllersConfig.h"
#include "QuotedValue.h"
#include "ScopedCurrentSlot.h"
#include "UnitFields.h"
#include "UnitRecordCopy.h"

#include <memory>

QString RestoreSnapshot(TControllersConfig &store, int slot, const UnitSnapshot &snapshot)
{
    // The version's values go into a copy of the record first, so that a refused one leaves the
    // store as it was.
    const auto scratch = std::make_unique<TControllersConfig>();
    scratch->SetCurrentIndex(0);
    CopyUnitRecord(store.Record(slot), *scratch, CuIpAddrCopy::Plain);
    for (const SnapshotField &held : snapshot.fields) {
        const UnitField *field = FindUnitField(held.name);
        const std::optional<EditorSection> section =
            field ? EditorSectionOf(*field) : std::optional<EditorSection>();
        if (!section || (snapshot.sections & SectionBit(*section)) == 0)
            return QStringLiteral("pole %1 do uložených častí nepatrí").arg(QuotedValue(held.name));
        if (!StoreHeldFieldValue(*scratch, *field, held.value))
            return QStringLiteral("%1 nie je hodnota poľa %2")
                .arg(QuotedValue(held.value), held.name);
    }
    const ScopedCurrentSlot current(store, slot);
    for (int section = 0; section < EditorSectionCount; ++section) {
        if ((snapshot.sections & SectionBit(EditorSection(section))) != 0)
            CopySectionFields(EditorSection(section), scratch->Record(0), store);
    }
    return QString();
}
