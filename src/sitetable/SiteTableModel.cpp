/*
 * Presents the units of a site as table rows for Qt views, reading values from the site model when
 * they are asked for and caching none. Two parallel lists tie a row to its unit's id and to the
 * slot that unit now has; they must change together, since a record is reached through them. A
 * change of one slot redraws one row if the lists still agree with the site, and otherwise the
 * lists are brought in line in steps that keep selections on their units. Edits go to the site
 * model, and a refusal is passed on as a signal.
 */
#include "SiteTableModel.h"

#include "CcfElements.h"
#include "FirmwareVersion.h"
#include "IpAddressText.h"
#include "TimeZoneText.h"
#include "UnitFields.h"
#include "UnitMarks.h"

#include <QHash>

namespace {

// The address's four numbers as one, the first the highest, so that addresses sort as people
// read them; an empty text sorts first.
qint64 AddressKey(QStringView text)
{
    if (text.isEmpty() || !IsValidIpText(text))
        return -1;
    const quint32 packed = PackedIp(text);
    return qint64((packed & 0xFFu) << 24 | (packed >> 8 & 0xFFu) << 16 |
                  (packed >> 16 & 0xFFu) << 8 | (packed >> 24));
}

} // namespace

SiteTableModel::SiteTableModel(SiteModel &site, QObject *parent)
    : QAbstractTableModel(parent), site(site)
{
    connect(&site, &SiteModel::SlotChanged, this, &SiteTableModel::OnSlotChanged);
    connect(&site, &SiteModel::SiteChanged, this, &SiteTableModel::Follow);
    // Slots are walked upwards, the same order Follow() builds. No insert signals are needed, as
    // no view can be attached to the model yet.
    for (int slot = 0; slot < SiteModel::SlotCount; ++slot) {
        if (site.HoldsUnit(slot)) {
            rowUnits << site.IdOf(slot);
            rowSlots << slot;
        }
    }
}

int SiteTableModel::rowCount(const QModelIndex &parent) const
{
    // A cell has no children: Qt asks with a valid parent too, and a flat table must answer 0.
    return parent.isValid() ? 0 : int(rowUnits.size());
}

int SiteTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString SiteTableModel::YesNo(bool on)
{
    return on ? QStringLiteral("Áno") : QStringLiteral("Nie");
}

namespace {

QString FieldText(const ControllerRecord &record, int row)
{
    return UnitFieldText(record, UnitFieldAt(row), FieldValueForm::Held);
}

qint64 FieldNumber(const ControllerRecord &record, int row)
{
    // A text that is no number gives 0, so such a field shows as "Nie" in a yes/no column and
    // sorts as 0 in a number column.
    return FieldText(record, row).toLongLong();
}

} // namespace

QVariant SiteTableModel::Display(const ControllerRecord &record, const UnitState &state,
                                 int column) const
{
    // The column is not checked here or in SortKey(); it must lie between 0 and ColumnCount - 1.
    const SiteColumn &c = SiteColumns[column];
    switch (c.kind) {
    case SiteColumnKind::Mark:
        // The mark has no text; data() gives its icon under the decoration role.
        return {};
    case SiteColumnKind::Text:
    case SiteColumnKind::Address:
    case SiteColumnKind::Number:
        return FieldText(record, c.row);
    case SiteColumnKind::YesNo:
        return YesNo(FieldNumber(record, c.row) != 0);
    case SiteColumnKind::TimeZone:
        return TimeZoneText(qint32(FieldNumber(record, c.row)));
    case SiteColumnKind::Version:
        // The version is held in two fields, the column's own row and its second row, each cut to
        // 8 bits for the text.
        return FirmwareVersionText(quint8(FieldNumber(record, c.row)),
                                   quint8(FieldNumber(record, SiteColumnSecondRow(c))));
    case SiteColumnKind::LastJob:
        return UnitMarks::LastJobText(state.lastJob);
    }
    return {};
}

QVariant SiteTableModel::SortKey(const ControllerRecord &record, const UnitState &state,
                                 int column) const
{
    const SiteColumn &c = SiteColumns[column];
    switch (c.kind) {
    case SiteColumnKind::Mark:
        // The failed first when sorted down, then the ones with changes to write.
        return state.lastJob.failed ? 2 : state.AnyUnwritten() ? 1 : 0;
    case SiteColumnKind::Address:
        return AddressKey(FieldText(record, c.row));
    case SiteColumnKind::Number:
        return FieldNumber(record, c.row);
    case SiteColumnKind::Version:
        // Version 2.15 becomes 2015 and 10.3 becomes 10003, so 10.3 sorts later, which the shown
        // text would not do. This holds while the second number stays below 1000.
        return FieldNumber(record, c.row) * 1000 + FieldNumber(record, SiteColumnSecondRow(c));
    // A stored -60 sorts as 60, after UTC's 0, and a stored 300 as -300, before it.
    case SiteColumnKind::TimeZone:
        // East of UTC is stored negative.
        return -FieldNumber(record, c.row);
    case SiteColumnKind::LastJob:
        // A unit with no known job gets -1 and so sorts before any job since 1970.
        return state.lastJob.IsKnown() ? state.lastJob.when.toMSecsSinceEpoch() : qint64(-1);
    case SiteColumnKind::Text:
    case SiteColumnKind::YesNo:
        break;
    }
    return Display(record, state, column);
}

QVariant SiteTableModel::data(const QModelIndex &index, int role) const
{
    // Views may still ask with an index past the last row; it gets an empty value instead of
    // reading beyond the lists.
    if (!index.isValid() || index.row() >= rowSlots.size())
        return {};
    const int slot = rowSlots[index.row()];
    const ControllerRecord &record = site.Record(slot);
    const UnitState &state = site.State(slot);
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // The edit role gets the same text as the display role, so a cell's editor opens with what
        // the cell shows.
        return Display(record, state, column);
    case SortRole:
        return SortKey(record, state, column);
    case SlotRole:
        return slot;
    case Qt::DecorationRole:
        return column == MarkColumn ? QVariant(UnitMarks::Icon(state)) : QVariant();
    case Qt::ToolTipRole:
        return column == MarkColumn || column == LastJobColumn ? QVariant(UnitMarks::ToolTip(state))
                                                               : QVariant();
    case Qt::AccessibleTextRole:
        // The mark is a picture: a screen reader hears what the tooltip says first.
        return column == MarkColumn ? QVariant(UnitMarks::ToolTip(state).section(u'\n', 0, 0))
                                    : QVariant();
    case Qt::TextAlignmentRole:
        return SiteColumns[column].kind == SiteColumnKind::Number ||
                       SiteColumns[column].kind == SiteColumnKind::Version
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant();
    }
    return {};
}

QVariant SiteTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // The unit's place in the list, numbered as lumivar-cli numbers the slots.
        if (role == Qt::DisplayRole && section >= 0 && section < rowSlots.size())
            return rowSlots[section];
        return {};
    }
    if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) || section < 0 ||
        section >= ColumnCount)
        return {};
    const SiteColumn &c = SiteColumns[section];
    const auto text = [](std::u16string_view view) {
        // QChar and char16_t have the same size and layout, which makes the cast work; the QString
        // takes its own copy of the characters.
        return QString(reinterpret_cast<const QChar *>(view.data()), qsizetype(view.size()));
    };
    if (role == Qt::DisplayRole)
        return c.header.empty() ? CcfCaption(c.row) : text(c.header);
    if (!c.tip.empty())
        return text(c.tip);
    // A column without a field has a negative row, so the sign must be tested before the row is
    // used as an index.
    return c.row >= 0 && !CcfUnitElements[c.row].caption.empty() ? QVariant(CcfCaption(c.row))
                                                                 : QVariant();
}

Qt::ItemFlags SiteTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Asked anew each time, so a lock or a held site takes effect without any signal from here.
    if (index.isValid() && !readOnly && !site.IsHeld() && SiteColumns[index.column()].editable)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool SiteTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The flags are checked again at commit: an editor opened before the table was locked must not
    // write afterwards. An invalid index fails here too.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int slot = rowSlots[index.row()];
    // Checked by the field's rule as the page and the tool check it; a new own address moves the
    // other units' references to the unit along.
    const QString &field = UnitFieldAt(SiteColumns[index.column()].row).name;
    const FieldAssignmentResult result = site.SetFields({{slot, field, value.toString()}});
    // The reason is made into a sentence for the message: "value too long" is told as "Value too
    // long.". The emptiness test guards the access to the first character.
    if (result.refusal) {
        QString reason = result.refusal->reason;
        if (!reason.isEmpty())
            reason[0] = reason[0].toUpper();
        Q_EMIT Refused(reason + u'.');
        return false;
    }
    // Writing a value that changes nothing returns false. No dataChanged is sent from here; the
    // rows are redrawn from the site's own signals.
    return !result.changes.isEmpty();
}

void SiteTableModel::SetReadOnly(bool locked)
{
    readOnly = locked;
}

void SiteTableModel::OnSlotChanged(int slot)
{
    const int row = RowOfSlot(slot);
    // A used slot is in line when its row still holds the same unit, an empty slot when it has no
    // row. If slot 5 now holds another unit, the ids differ and redrawing that row would not be
    // enough.
    const bool inLine =
        site.HoldsUnit(slot) ? row >= 0 && rowUnits[row] == site.IdOf(slot) : row < 0;
    if (!inLine) {
        Follow();
        return;
    }
    // An empty slot that has no row leaves nothing to redraw.
    if (row >= 0)
        Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void SiteTableModel::Follow()
{
    // The target state is gathered first: the units in slot order, and the slot of each. The rows
    // are then changed in steps, and after each one the lists must be fit to read, because views
    // may ask for data as soon as they are told.
    QList<UnitId> units;
    QHash<UnitId, int> slotOf;
    for (int slot = 0; slot < SiteModel::SlotCount; ++slot) {
        if (site.HoldsUnit(slot)) {
            units << site.IdOf(slot);
            slotOf.insert(site.IdOf(slot), slot);
        }
    }
    // The rows of units that are gone.
    for (int row = int(rowUnits.size()) - 1; row >= 0; --row) {
        // Going from the bottom up, a removal does not shift the rows still to be checked.
        if (!slotOf.contains(rowUnits[row])) {
            beginRemoveRows({}, row, row);
            rowUnits.removeAt(row);
            rowSlots.removeAt(row);
            endRemoveRows();
        }
    }
    // The units that stayed get their new slots before any insertion is announced, so a view
    // reading at that moment does not get another unit's record. Each is found in the hash, as
    // those missing from it have just been removed.
    for (int row = 0; row < rowUnits.size(); ++row)
        rowSlots[row] = slotOf.value(rowUnits[row]);
    // New units come at the end, then every row goes to its unit's place.
    QList<UnitId> added;
    for (const UnitId unit : std::as_const(units)) {
        if (!rowUnits.contains(unit))
            added << unit;
    }
    // With nothing to add, the last row would lie before the first, a range beginInsertRows() does
    // not accept. With three rows and two new units the range is 3 to 4.
    if (!added.isEmpty()) {
        const int first = int(rowUnits.size());
        beginInsertRows({}, first, first + int(added.size()) - 1);
        for (const UnitId unit : std::as_const(added)) {
            rowUnits << unit;
            rowSlots << slotOf.value(unit);
        }
        endInsertRows();
    }
    // Both lists now hold the same units and can differ only in order.
    if (rowUnits != units) {
        Q_EMIT layoutAboutToBeChanged();
        // This list must be read after layoutAboutToBeChanged, since views and proxies may create
        // persistent indexes in answer to that signal.
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex &old : before) {
            // The old row is looked up in rowUnits, so this must run before the list is replaced.
            // If A, B, C becomes C, A, B, an index on row 0 held A and moves to row 1.
            const int row = int(units.indexOf(rowUnits.value(old.row())));
            after << index(row, old.column());
        }
        rowUnits = units;
        rowSlots.clear();
        for (const UnitId unit : std::as_const(units))
            rowSlots << slotOf.value(unit);
        // The indexes are moved before layoutChanged, after which listeners use them to restore
        // selection and cursor.
        changePersistentIndexList(before, after);
        Q_EMIT layoutChanged();
    }
    // Without rows the last row would be -1 and give an invalid index.
    if (!rowUnits.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(rowUnits.size()) - 1, ColumnCount - 1));
    // The slot numbers at the side follow the units.
    if (!rowUnits.isEmpty())
        Q_EMIT headerDataChanged(Qt::Vertical, 0, int(rowUnits.size()) - 1);
}
