#pragma once

#include "SiteColumns.h"
#include "SiteModel.h"

#include <QAbstractTableModel>
#include <QList>

// The site's units in one table, a row per used slot in the order of the list: the unit's mark,
// name, where it is reached, its network settings, firmware, clock and logging settings, and its
// last job. Rows belong to units, not to slots: a unit moved in the list keeps its row (and
// whatever of it is selected), a deleted one loses it, a new one gets one. Always as the site
// model holds them; one SiteChanged is one update of the table.
//
// The name and the unit's own address can be edited in their cells, as on the page "Adresy a
// verzia", unless the table is read-only (while a job uses the site).
class SiteTableModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SiteTableModel)

public:
    // The columns are SiteColumns; these are the ones the window and its tests name.
    static constexpr int MarkColumn = SiteColumnOfKind(SiteColumnKind::Mark);
    static constexpr int NameColumn = SiteColumnOfRow(CcfRowOf(u"location"));
    static constexpr int AddressColumn = SiteColumnOfRow(CcfRowOf(u"ip_address"));
    static constexpr int OwnAddressColumn = SiteColumnOfRow(CcfRowOf(u"cu_ip_addr"));
    static constexpr int NtpServerColumn = SiteColumnOfRow(CcfRowOf(u"date_time/server_name"));
    static constexpr int TimeZoneColumn = SiteColumnOfRow(CcfRowOf(u"date_time/time_zone"));
    static constexpr int LastJobColumn = SiteColumnOfKind(SiteColumnKind::LastJob);
    static constexpr int ColumnCount = SiteColumnCount;
    // What a column sorts by: numbers as numbers (addresses by their four numbers, the time zone
    // from west to east, the last job by its time), texts as shown.
    static constexpr int SortRole = Qt::UserRole;
    // The slot of the row's unit.
    static constexpr int SlotRole = Qt::UserRole + 1;

    explicit SiteTableModel(SiteModel &site, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    int SlotOfRow(int row) const { return rowSlots.value(row, -1); }
    int RowOfSlot(int slot) const { return int(rowSlots.indexOf(slot)); }

    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return readOnly; }

    // "Áno" / "Nie", as the report writes a switch.
    static QString YesNo(bool on);

Q_SIGNALS:
    // A value typed into a cell was refused; `message` says why.
    void Refused(const QString &message);

private:
    void OnSlotChanged(int slot);
    // Brings the rows in line with the site: removes the rows of units gone, adds rows for new
    // ones, puts them into the list's order and redraws every row.
    void Follow();
    QVariant Display(const ControllerRecord &record, const UnitState &state, int column) const;
    QVariant SortKey(const ControllerRecord &record, const UnitState &state, int column) const;

    SiteModel &site;
    // A row per unit, in the order of the slots.
    QList<UnitId> rowUnits;
    QList<int> rowSlots;
    bool readOnly = false;
};
