#pragma once

#include "EditorPage.h"

// "Smerovanie správ": the unit table and the route table.
class RouterPage final : public EditorPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RouterPage)

public:
    explicit RouterPage(TCtrlDataFrame &frame, QWidget *parent = nullptr);

    void ShowPage() override { OnRouterPageShow(); }
    void OnRouterPageShow();
    // Empties all 16 unit-table entries and all 145 routes of the current unit.
    void ResetTables();
};
