#pragma once

#include "SiteModel.h"
#include "UnitScan.h"

#include <QDialog>
#include <QList>
#include <QSet>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// "Vyhľadať jednotky": looks for units on a range of addresses at one port and puts the ones
// the user checks into free slots of the list.
class TScanDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TScanDialog)

public:
    TScanDialog(SiteModel &site, QWidget *parent = nullptr);
    ~TScanDialog() override;

    // Tests shorten the scan's waits.
    void SetScanOptions(const ScanOptions &scanOptions) { options = scanOptions; }
    bool IsScanning() const { return scan && scan->IsRunning(); }

    void OnButtonSearchClick();
    void OnButtonAddSelectedClick();

Q_SIGNALS:
    // Units were put into these slots (address, port, name and own address).
    void UnitsAdded(const QList<int> &slots);
    void ScanFinished();

protected:
    void reject() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void LetRunningScanGo();
    void OnScanProgress();
    void OnScanFinished();
    void ShowFound();
    // A range and port around the units the list holds, else the computer's own network, else
    // the usual office network.
    void SuggestRange();

    SiteModel &site;
    // Neither replaced nor reordered while the dialog may add units to it.
    SiteModel::Hold hold;
    ScanOptions options;
    std::unique_ptr<UnitScan> scan;
    // Searches started, the running one's number the last.
    int scanNumber = 0;
    QList<FoundUnit> found;
    // Addresses added from this dialog: their rows say so.
    QSet<QString> justAdded;

    QLineEdit *EditFrom;
    QLineEdit *EditTo;
    QLineEdit *EditScanPort;
    QPushButton *ButtonSearch;
    QLabel *LabelScanState;
    QTreeWidget *ListFoundUnits;
    QPushButton *ButtonAddSelected;
    QPushButton *ButtonClose;
};
