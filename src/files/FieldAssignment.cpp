#include "CcfElements.h"
#include "ControllersConfig.h"
#include "IpAddressText.h"
#include "QuotedValue.h"
#include "ScopedCurrentSlot.h"
#include "UnitFields.h"

#include <QSet>

#include <memory>

// Setting fields of many units at once, all or none: what `set`, `import`, the pages, the site's
// table and "Nastaviť pre vybrané" do through the site model.

namespace {

// Stores a checked value alone: a new own address renames no reference here (see
// ApplyFieldAssignments).
void StoreValue(TControllersConfig &store, const UnitField &field, const QString &value)
{
    const CcfElement &e = CcfUnitElements[field.row];
    if (e.kind == CcfKind::Text) {
        e.setText(store, value);
    } else {
        // Negative values (the time zone) keep their bits in the field's type.
        e.setNumber(store, field.item, quint32(value.toLongLong()));
    }
}

} // namespace

QString FieldRefusal::Sentence() const
{
    QString where;
    if (slot >= 0)
        where = QStringLiteral("Pozícia %1").arg(slot);
    if (!field.isEmpty()) {
        where += where.isEmpty() ? QStringLiteral("Pole %1").arg(field)
                                 : QStringLiteral(", pole %1").arg(field);
    }
    QString sentence = where.isEmpty() ? reason : where + QStringLiteral(": ") + reason;
    if (!sentence.endsWith(u'.'))
        sentence += u'.';
    return sentence;
}

FieldAssignmentResult ApplyFieldAssignments(TControllersConfig &store,
                                            const QList<FieldAssignment> &assignments,
                                            AssignedSlots assignedSlots)
{
    FieldAssignmentResult result;
    const auto refuse = [&result, &assignments](qsizetype index, const QString &reason) {
        const FieldAssignment &a = assignments[index];
        result.refusal = FieldRefusal{int(index), a.slot, a.field, a.value, reason};
        return result;
    };

    // The assignments go to a copy; the store takes it whole, or nothing of it.
    auto scratch = std::make_unique<TControllersConfig>();
    scratch->AssignRecords(store);
    QSet<QString> assigned;
    QSet<int> addressed;
    for (qsizetype index = 0; index < assignments.size(); ++index) {
        const FieldAssignment &a = assignments[index];
        if (a.slot < 0 || a.slot >= TControllersConfig::SlotCount)
            return refuse(index, QStringLiteral("pozícia musí byť 0 až 63"));
        if (assignedSlots == AssignedSlots::Units && !store.Record(a.slot).HoldsUnit())
            return refuse(index, QStringLiteral("pozícia nemá IP adresu jednotky"));
        const UnitField *field = FindUnitField(a.field);
        if (!field)
            return refuse(index, QStringLiteral("také pole jednotka nemá"));
        const QString slotField = QStringLiteral("%1 %2").arg(a.slot).arg(a.field);
        if (assigned.contains(slotField))
            return refuse(index, QStringLiteral("pole je zadané dvakrát"));
        assigned.insert(slotField);
        const FieldValueCheck check = CheckUnitFieldValue(scratch->Record(a.slot), *field, a.value);
        if (!check.ok)
            return refuse(index, check.reason);
        const ScopedCurrentSlot current(*scratch, a.slot);
        StoreValue(*scratch, *field, check.value);
        if (field->row == CcfRowOf(u"ip_address")) // the address a unit is reached at
            addressed.insert(int(index));
    }
    // New own addresses move the references to the units along, as the addresses page does: all
    // of them from the addresses the units had before, so that a rename never renames another's
    // result (two units swapping addresses keep their references apart).
    QList<TControllersConfig::AddressRename> renames;
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
        const QStringView before = store.Record(slot).cu_ip_addr.View();
        const QStringView after = scratch->Record(slot).cu_ip_addr.View();
        if (before != after)
            renames.append({PackedIp(before), PackedIp(after)});
    }
    if (!renames.isEmpty())
        scratch->RenameReferences(renames);
    // Two units reached at one address would be one unit to every job.
    for (qsizetype index = 0; index < assignments.size(); ++index) {
        if (!addressed.contains(int(index)))
            continue;
        const int slot = assignments[index].slot;
        const QStringView address = scratch->Record(slot).ip_address.View();
        for (int other = 0; other < TControllersConfig::SlotCount; ++other) {
            if (other != slot && scratch->Record(other).ip_address.View() == address) {
                return refuse(index, QStringLiteral("na adrese %1 je už jednotka pozície %2")
                                         .arg(QuotedValue(address.toString()))
                                         .arg(other));
            }
        }
    }

    // Only the slots assigned to change, and with new own addresses the references in others.
    QSet<int> touched;
    for (const FieldAssignment &a : assignments)
        touched.insert(a.slot);
    const QList<UnitField> &fields = UnitFields();
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
        if (renames.isEmpty() && !touched.contains(slot))
            continue;
        const ControllerRecord &before = store.Record(slot);
        const ControllerRecord &after = scratch->Record(slot);
        SlotFieldsChanged slotChanged{slot, {}};
        bool changed = false;
        for (int index = 0; index < fields.size(); ++index) {
            const QString oldValue = UnitFieldText(before, fields[index]);
            const QString newValue = UnitFieldText(after, fields[index]);
            if (oldValue == newValue)
                continue;
            changed = true;
            result.changes.append({slot, index, oldValue, newValue});
            if (const std::optional<EditorSection> section = EditorSectionOf(fields[index]))
                slotChanged.sections[std::size_t(*section)] = true;
        }
        if (changed)
            result.slots.append(slotChanged);
    }
    if (!result.changes.isEmpty())
        store.AssignRecords(*scratch);
    return result;
}
