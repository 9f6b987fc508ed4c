#pragma once

#include "EditorPage.h"
#include "UnitPort.h"

#include <QtGlobal>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;

// "Smerovanie správ": the unit table and the route table.
class RouterPage final : public EditorPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RouterPage)

public:
    explicit RouterPage(TCtrlDataFrame &frame, QWidget *parent = nullptr);

    void ShowPage() override { OnRouterPageShow(); }
    QWidget *FieldControl(const UnitField &field) override;
    void OnRouterPageShow();
    // `item` is the chosen line: 0 the empty line, j+1 slot j.
    void OnComboBoxCUSelect(int entry, int item);
    void OnListBoxRouteTableClick();
    void OnCheckBoxCUClick(int entry);
    void UpdateRouteLine();
    // Empties all 16 unit-table entries and all 145 routes of the current unit.
    void ResetTables();

private:
    // Puts combo box `entry` back on the unit its stored entry names.
    void ShowStoredEntry(int entry);
    // The destination check box follows what its combo box shows.
    void FollowCombo(int entry);

    QListWidget *ListBoxRouteTable;
    QLabel *LabelMessageAddress;
};
