#pragma once

#include "EditorSection.h"
#include "SiteModel.h"
#include "UnitComparison.h"

#include <QDialog>
#include <QList>

#include <array>

class QGroupBox;
class SiteHistory;
class QPushButton;
class TControllersFrame;
class TCtrlDataFrame;

// "Porovnať s jednotkou": reads the current unit beside the window, without touching the
// store, and shows where it differs from the unit's record, page by page. Each page with
// differences offers to take the unit's values into the record or to write the record's.
class TCompareWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TCompareWindow)

public:
    // Compares the current unit of the list; the read goes into `history` when given.
    TCompareWindow(TControllersFrame *list, TCtrlDataFrame *editor, SiteModel &site,
                   QWidget *parent = nullptr, SiteHistory *history = nullptr);
    ~TCompareWindow() override;

    // Reads the unit and tells the result: a message when the unit cannot be read or holds
    // what the record says, this window otherwise. Returns when the user is done with it; a
    // write the user asked for has been started then.
    void Run();

    // Tests shorten the waits.
    static void SetTimeouts(const LinkTimeouts &timeouts);

    // The page that shows the wire section.

    void TakeFromUnit(EditorSection page);
    void WriteToUnit(EditorSection page);

private:
    bool ReadUnit();
    void Build();
    // The unit's slot now; -1 (and the user is told) when it has left the site.
    int SlotOfUnit() const;

    TControllersFrame *list;
    TCtrlDataFrame *editor;
    SiteModel &site;
    SiteHistory *history;
    // Neither replaced nor reordered while the window works on it.
    SiteModel::Hold hold;
    UnitId unit;
    ControllerRecord record;
    UnitReadBack readBack;
    std::array<QGroupBox *, EditorSectionCount> groups{};
    std::array<QPushButton *, EditorSectionCount> takeButtons{};
    std::array<QPushButton *, EditorSectionCount> writeButtons{};
    int pageToWrite = -1;
};
