#pragma once

#include <QList>
#include <QWidget>

class QAction;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class SiteModel;
class SiteTableModel;

// "Tabuľka lokality": every unit of the site in one table beside the main window, sortable by any
// column, its rows selectable as in any table. Enter or a double click on a row shows the unit
// in the editor; "Nastaviť pre vybrané..." (the button and the context menu) asks the main window
// to set shared settings in the selected units. The name and the unit's own address can be typed
// into their cells. While a job uses the site the table is read-only and the command disabled.
class SiteTableWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SiteTableWindow)

public:
    SiteTableWindow(SiteModel &site, QWidget *parent = nullptr);
    ~SiteTableWindow() override;

    // The slots of the selected rows, in the list's order.
    QList<int> SelectedSlots() const;
    // The slot of the row under the cursor, or -1.
    int CurrentSlot() const;
    // Selects the rows of these slots (and makes the first current).
    void SelectSlots(const QList<int> &slots);

    void SetLocked(bool locked);
    // What the last command over the selection did, said under the table with nothing to confirm.
    void ShowResult(const QString &text);
    bool IsLocked() const { return locked; }

    QTableView *Table() const { return TableSite; }
    SiteTableModel *Model() const { return model; }

Q_SIGNALS:
    // Enter or a double click: the unit of `slot` is to be shown in the editor.
    void UnitChosen(int slot);
    // "Nastaviť pre vybrané..." in the window.
    void SetForSelectedRequested();
    // The user works with the table's selection (it got the focus or changed).
    void SelectionUsed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowCount();
    void EnableCommands();
    void OnContextMenu(const QPoint &at);

    SiteTableModel *model;
    QSortFilterProxyModel *sorted;
    QTableView *TableSite;
    QLabel *LabelTableCount;
    QLabel *LabelTableResult;
    QPushButton *ButtonSetForSelected;
    QPushButton *ButtonCloseTable;
    QAction *ContextSetForSelected;
    QAction *ContextShowInEditor;
    bool locked = false;
};
