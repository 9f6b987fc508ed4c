#include "UnitListModel.h"

#include "SiteModel.h"
#include "UnitMarks.h"

#include <QSize>

UnitListModel::UnitListModel(SiteModel &site, QObject *parent)
    : QAbstractListModel(parent), site(site)
{
    connect(&site, &SiteModel::SlotChanged, this, &UnitListModel::OnSlotChanged);
    connect(&site, &SiteModel::SiteChanged, this, &UnitListModel::OnSiteChanged);
}

int UnitListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : SiteModel::SlotCount;
}

QVariant UnitListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= SiteModel::SlotCount)
        return {};
    const int slot = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return site.Record(slot).location.Text();
    case Qt::DecorationRole:
        // A free slot shows no mark at all; a used one always shows one, empty or not.
        return site.HoldsUnit(slot) ? QVariant(UnitMarks::Icon(site.State(slot))) : QVariant();
    case Qt::ToolTipRole:
        return site.HoldsUnit(slot) ? QVariant(UnitMarks::ToolTip(site.State(slot))) : QVariant();
    case Qt::SizeHintRole:
        return QSize(0, 13);
    }
    return {};
}

void UnitListModel::OnSlotChanged(int slot)
{
    const QModelIndex changed = index(slot);
    Q_EMIT dataChanged(changed, changed);
}

void UnitListModel::OnSiteChanged()
{
    Q_EMIT dataChanged(index(0), index(SiteModel::SlotCount - 1));
}
