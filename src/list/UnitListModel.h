#pragma once

#include <QAbstractListModel>

class SiteModel;

// The list of the site's 64 slots as the list box shows it: each line the unit's name, its mark
// and the mark's tooltip, always as the site model holds them.
class UnitListModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UnitListModel)

public:
    explicit UnitListModel(SiteModel &site, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    void OnSlotChanged(int slot);
    void OnSiteChanged();

    SiteModel &site;
};
