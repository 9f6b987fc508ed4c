#pragma once

#include "RoutingMapWindow.h"
#include "SiteCheckWindow.h"
#include "SiteTableWindow.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <memory>
#include <span>

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QMenu;
class QScrollArea;
class QWidget;
class SiteFileCommands;
class SingleInstance;
class SiteHistory;
class SiteModel;
class TControllersConfig;
class TControllersFrame;
class TCtrlConfigThread;
class TCtrlDataFrame;
class TSiteJobs;
struct WindowCommand;

// The program's main window: the menu, the scrolling client area holding the controller list on
// the left and the configuration editor on the right, and the close prompt.
class TCtrlConfigForm final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TCtrlConfigForm)

public:
    static constexpr int HorizontalRange = 1264;
    static constexpr int VerticalRange = 701;
    static constexpr int ScrollStep = 8;

    explicit TCtrlConfigForm(QWidget *parent = nullptr);
    ~TCtrlConfigForm() override;

    // Brings the window back to its normal size if minimised or maximised, shows and raises it.
    void Activate();

    const QString &CurrentFileName() const;

    void OnMouseEnter() { MouseInside = true; }
    void OnMouseLeave() { MouseInside = false; }
    void OnMouseWheelDown(bool ctrlHeld) { ScrollBy(ctrlHeld, +1); }
    void OnMouseWheelUp(bool ctrlHeld) { ScrollBy(ctrlHeld, -1); }

    // Opens a configuration file as "Otvoriť" does after its dialog, asking about unsaved
    // changes first; true when the file was read. While a dialog works on the site the file
    // waits until it closes; while a job runs it is refused.
    bool OpenFile(const QString &path);
    // Takes the requests of later starts: brings the window forward and opens the files they
    // hand over, one at a time and only when no dialog, job or other file is in the way.
    void ServeLaterStarts(SingleInstance &instance);

    void OnMenuFileExitCick();
    void OnMenuUnitsFindClick();
    void OnMenuUnitsReadAllClick();
    void OnMenuUnitsWriteAllClick();
    void OnMenuUnitsSetTimeAllClick();
    void OnMenuUnitsCompareClick();
    void OnMenuUnitsHistoryClick();
    // "Tabuľka lokality": shows the site's table, made on first use.
    void OnMenuUnitsSiteTableClick();
    // "Nastaviť pre vybrané...": on the rows selected in the table when the user last worked
    // there, else on the lines selected in the list.
    void OnMenuUnitsSetForSelectedClick();
    // "Mapa smerovania": shows the site's routing map, made on first use.
    void OnMenuUnitsRoutingMapClick();
    // "Skontrolovať lokalitu": the findings of the site's check in their window, or a message
    // that there are none.
    void OnMenuUnitsCheckSiteClick();
    void OnMenuHelpAboutClick();

    bool IsMouseInside() const { return MouseInside; }
    TControllersConfig &Store() const;
    SiteModel &Site() const { return *site; }
    TSiteJobs &SiteJobs() const { return *siteJobs; }
    // The site's table when it has been opened.
    SiteTableWindow *SiteTable() const { return siteTable; }
    // The routing map when it has been opened.
    RoutingMapWindow *RoutingMap() const { return routingMap; }
    // The window of the site's check when it has been opened.
    TSiteCheckWindow *SiteCheck() const { return siteCheck; }
    // A command of the menus by its objectName; null for none.
    QAction *Command(QStringView name) const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OnCreate();
    void OnDestroy();
    void ShowFileName(const QString &path);
    void OnJobRunning(bool running);
    void EnableCommands();
    // The menus' commands, a row each.
    static std::span<const WindowCommand> Commands();
    void BuildMenu();
    // The windows that show the site beside this one, those that have been opened.
    QList<QWidget *> SiteWindows() const;
    void ScrollBy(bool horizontal, int notches);
    // Takes what was typed into the window's edit, also when another window (the table) has the
    // focus; false when the edit refused it.
    bool CommitEdits();
    void ShareMenuKeys(QWidget *window);
    void OnSiteTableUnitChosen(int slot);
    void OnSiteCheckFindingChosen(int slot, const QString &field);

    QScrollArea *scrollArea;
    QWidget *clientArea;
    TControllersFrame *ControllersFrame;
    TCtrlDataFrame *CtrlDataFrame;
    // The commands of the menus by their objectName (Commands() has their rows).
    QHash<QString, QAction *> commands;
    QMenu *Recent = nullptr;

    std::unique_ptr<TCtrlConfigThread> worker;
    std::unique_ptr<SiteModel> site;
    // Records every job's units; goes before the site.
    std::unique_ptr<SiteHistory> unitHistory;
    TSiteJobs *siteJobs = nullptr;
    SiteFileCommands *fileCommands = nullptr;
    bool MouseInside = false;
    bool closeWhenJobEnds = false;
    bool jobRunning = false;
    QPointer<SiteTableWindow> siteTable;
    QPointer<RoutingMapWindow> routingMap;
    QPointer<TSiteCheckWindow> siteCheck;
    // The table's selection was the one the user worked with last (not the list's).
    bool selectionFromTable = false;
    QMetaObject::Connection focusWatch;
    int wheelRemainder = 0;
};
