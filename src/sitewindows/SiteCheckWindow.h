#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class SiteModel;

// "Kontrola lokality": what the site's check found, a line each (severity, unit, page, message),
// errors first, then by slot. Enter or a double click on a line asks the main window to show its
// unit with the field on its page. The list follows the site as it is edited; while a job uses
// the units it waits for the job's end.
class TSiteCheckWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSiteCheckWindow)

public:
    explicit TSiteCheckWindow(const SiteModel &site, QWidget *parent = nullptr);

    // Checks the site again and lists what it found; the number of findings.
    qsizetype Refresh();
    void SetJobRunning(bool running);

    QTreeWidget *List() const { return ListSiteCheck; }

Q_SIGNALS:
    // The unit of `slot` is to be shown with `field` (a name of UnitFields, or empty).
    void FindingChosen(int slot, const QString &field);

private:
    void RefreshLater();
    void OnItemActivated(QTreeWidgetItem *item);

    const SiteModel &site;
    QLabel *LabelSiteCheckSummary;
    QTreeWidget *ListSiteCheck;
    QPushButton *ButtonClose;
    bool jobRunning = false;
    bool refreshPending = false;
};
