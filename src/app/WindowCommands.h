#pragma once

#include <QKeyCombination>
#include <QStringView>

class TCtrlConfigForm;

// A command of the main window's menus, one row of TCtrlConfigForm::Commands(): the menus are
// built from the rows, the site's windows share the keys of the file and unit commands, and a
// command is offered by its row's rule while jobs run and start and the list fills and empties.
struct WindowCommand
{
    enum Menu
    {
        FileMenu,
        UnitsMenu,
        HelpMenu,
    };
    enum Offered
    {
        Always,
        // Not while a job runs: the command uses the units or moves the current one.
        WithoutJob,
        // Besides, only when the list holds a unit to work on.
        WithUnits,
    };
    using Handler = void (*)(TCtrlConfigForm &window);

    Menu menu;
    QStringView name; // the action's objectName
    QStringView text; // the caption, "&" before its letter
    QKeyCombination key = Qt::Key_unknown;
    Offered offered = Always;
    bool separatorBefore = false;
    // None for the submenu of the files opened last, which the file commands fill.
    Handler handler = nullptr;
};
