#pragma once

#include "SiteModel.h"
#include "UnitHistory.h"

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class QTreeWidget;
class SiteHistory;

// "História jednotky": the versions the history keeps of the current unit (by the address and
// port it is reached at), newest first; after them, marked, those of units of other sites at the
// same address. The version selected shows where it differs from the unit's record in the list;
// "Obnoviť do zoznamu" takes its sections into the record, to be written (another site's version
// only once the user confirms).
class THistoryWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(THistoryWindow)

public:
    THistoryWindow(SiteModel &site, SiteHistory &history, QWidget *parent = nullptr);
    ~THistoryWindow() override;

    // Lists the versions and shows the window until it is closed; a message alone when the
    // history holds none or cannot be read.
    void Run();

private:
    void ShowVersion();
    void RestoreVersion();
    const HistoryVersion *SelectedVersion() const;

    SiteModel &site;
    SiteHistory &history;
    // Neither replaced nor reordered while the window shows a unit of it.
    SiteModel::Hold hold;
    UnitId unit;
    QString host;
    quint16 port;
    QString unitLabel;
    QString identity; // the unit's, which tells its versions from other sites' at its address
    QList<HistoryVersion> versions;
    QTreeWidget *versionList = nullptr;
    QTreeWidget *differenceList = nullptr;
    QLabel *differenceLabel = nullptr;
    QPushButton *restore = nullptr;
};
