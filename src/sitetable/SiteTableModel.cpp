#include "SiteTableModel.h"

#include "CcfElements.h"
#include "FirmwareVersion.h"
#include "IpAddressText.h"
#include "ScopedCurrentSlot.h"
#include "TimeZoneText.h"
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
    for (int slot = 0; slot < SiteModel::SlotCount; ++slot) {
        if (site.HoldsUnit(slot)) {
            rowUnits << site.IdOf(slot);
            rowSlots << slot;
        }
    }
}

int SiteTableModel::rowCount(const QModelIndex &parent) const
{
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

QVariant SiteTableModel::Display(const ControllerRecord &record, const UnitState &state,
                                 int column) const
{
    switch (column) {
    case MarkColumn:
        return {};
    case NameColumn:
        return record.location.Text();
    case AddressColumn:
        return record.ip_address.Text();
    case PortColumn:
        return QString::number(record.ip_port);
    case OwnAddressColumn:
        return record.cu_ip_addr.Text();
    case MaskColumn:
        return record.mask.Text();
    case GatewayColumn:
        return record.gateway.Text();
    case DnsColumn:
        return record.dns.Text();
    case Dns2Column:
        return record.dns2.Text();
    case VersionColumn:
        return FirmwareVersionText(record.version_major, record.version_minor);
    case NtpColumn:
        return YesNo(record.server_enebled != 0);
    case NtpServerColumn:
        return record.server_name.Text();
    case TimeZoneColumn:
        return TimeZoneText(record.time_zone);
    case SummerTimeColumn:
        return YesNo(record.dst_dlt_change != 0);
    case LoggingColumn:
        return YesNo(record.active != 0);
    case LastJobColumn:
        return UnitMarks::LastJobText(state.lastJob);
    }
    return {};
}

QVariant SiteTableModel::SortKey(const ControllerRecord &record, const UnitState &state,
                                 int column) const
{
    switch (column) {
    case MarkColumn:
        // The failed first when sorted down, then the ones with changes to write.
        return state.lastJob.failed ? 2 : state.AnyUnwritten() ? 1 : 0;
    case AddressColumn:
        return AddressKey(record.ip_address.Text());
    case OwnAddressColumn:
        return AddressKey(record.cu_ip_addr.Text());
    case MaskColumn:
        return AddressKey(record.mask.Text());
    case GatewayColumn:
        return AddressKey(record.gateway.Text());
    case DnsColumn:
        return AddressKey(record.dns.Text());
    case Dns2Column:
        return AddressKey(record.dns2.Text());
    case PortColumn:
        return int(record.ip_port);
    case VersionColumn:
        return int(record.version_major) * 1000 + int(record.version_minor);
    case TimeZoneColumn:
        // East of UTC is stored negative.
        return -qint64(record.time_zone);
    case LastJobColumn:
        return state.lastJob.IsKnown() ? state.lastJob.when.toMSecsSinceEpoch() : qint64(-1);
    }
    return Display(record, state, column);
}

QVariant SiteTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowSlots.size())
        return {};
    const int slot = rowSlots[index.row()];
    const ControllerRecord &record = site.Record(slot);
    const UnitState &state = site.State(slot);
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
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
        return column == PortColumn || column == VersionColumn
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
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (section) {
    case MarkColumn:
        return role == Qt::ToolTipRole
                   ? QStringLiteral("Oranžová: nezapísané zmeny; červená: posledná úloha zlyhala")
                   : QStringLiteral("Stav");
    case NameColumn:
        return QStringLiteral("Názov");
    case AddressColumn:
        return QStringLiteral("Adresa");
    case PortColumn:
        return QStringLiteral("Port");
    case OwnAddressColumn:
        return QStringLiteral("Vlastná adresa");
    case MaskColumn:
        return CcfCaption(CcfRowOf(u"mask"));
    case GatewayColumn:
        return CcfCaption(CcfRowOf(u"gateway"));
    case DnsColumn:
        return CcfCaption(CcfRowOf(u"dns"));
    case Dns2Column:
        return CcfCaption(CcfRowOf(u"dns2"));
    case VersionColumn:
        return QStringLiteral("Verzia");
    case NtpColumn:
        return QStringLiteral("NTP");
    case NtpServerColumn:
        return QStringLiteral("NTP server");
    case TimeZoneColumn:
        return QStringLiteral("Časové pásmo");
    case SummerTimeColumn:
        return role == Qt::ToolTipRole ? CcfCaption(CcfRowOf(u"date_time/dst_dlt_change"))
                                       : QStringLiteral("Letný čas");
    case LoggingColumn:
        return role == Qt::ToolTipRole ? CcfCaption(CcfRowOf(u"logger/active"))
                                       : QStringLiteral("Záznam");
    case LastJobColumn:
        return QStringLiteral("Posledná úloha");
    }
    return {};
}

Qt::ItemFlags SiteTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && !readOnly && !site.IsHeld() &&
        (index.column() == NameColumn || index.column() == OwnAddressColumn))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool SiteTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int slot = rowSlots[index.row()];
    // Both are fields of the page "Adresy a verzia", checked by their rules as the page and the
    // tool check them; a new own address moves the other units' references to the unit along.
    const QString field =
        index.column() == NameColumn ? QStringLiteral("location") : QStringLiteral("cu_ip_addr");
    const FieldAssignmentResult result = site.SetFields({{slot, field, value.toString()}});
    if (result.refusal) {
        QString reason = result.refusal->reason;
        if (!reason.isEmpty())
            reason[0] = reason[0].toUpper();
        Q_EMIT Refused(reason + u'.');
        return false;
    }
    return !result.changes.isEmpty();
}

void SiteTableModel::SetReadOnly(bool locked)
{
    readOnly = locked;
}

void SiteTableModel::OnSlotChanged(int slot)
{
    const int row = RowOfSlot(slot);
    const bool inLine =
        site.HoldsUnit(slot) ? row >= 0 && rowUnits[row] == site.IdOf(slot) : row < 0;
    if (!inLine) {
        Follow();
        return;
    }
    if (row >= 0)
        Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void SiteTableModel::Follow()
{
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
        if (!slotOf.contains(rowUnits[row])) {
            beginRemoveRows({}, row, row);
            rowUnits.removeAt(row);
            rowSlots.removeAt(row);
            endRemoveRows();
        }
    }
    for (int row = 0; row < rowUnits.size(); ++row)
        rowSlots[row] = slotOf.value(rowUnits[row]);
    // New units come at the end, then every row goes to its unit's place.
    QList<UnitId> added;
    for (const UnitId unit : std::as_const(units)) {
        if (!rowUnits.contains(unit))
            added << unit;
    }
    if (!added.isEmpty()) {
        const int first = int(rowUnits.size());
        beginInsertRows({}, first, first + int(added.size()) - 1);
        for (const UnitId unit : std::as_const(added)) {
            rowUnits << unit;
            rowSlots << slotOf.value(unit);
        }
        endInsertRows();
    }
    if (rowUnits != units) {
        Q_EMIT layoutAboutToBeChanged();
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex &old : before) {
            const int row = int(units.indexOf(rowUnits.value(old.row())));
            after << index(row, old.column());
        }
        rowUnits = units;
        rowSlots.clear();
        for (const UnitId unit : std::as_const(units))
            rowSlots << slotOf.value(unit);
        changePersistentIndexList(before, after);
        Q_EMIT layoutChanged();
    }
    if (!rowUnits.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(rowUnits.size()) - 1, ColumnCount - 1));
    // The slot numbers at the side follow the units.
    if (!rowUnits.isEmpty())
        Q_EMIT headerDataChanged(Qt::Vertical, 0, int(rowUnits.size()) - 1);
}
