#pragma once

#include <QStringView>
#include <QtGlobal>

// Finding and raising the window of a started companion program. Each platform has its own
// implementation file; where windows of other programs cannot be reached (no X11 server,
// Wayland, the offscreen platform) no window is ever found.

// A native top-level window; 0 is none.
using CompanionWindowId = quintptr;

// The companion's window: a top-level window without an owner window, shown (a minimised window
// counts as shown), whose title begins with "Lumivar". Only the title's first seven characters
// are looked at, compared exactly.
inline bool IsCompanionWindow(bool hasOwner, bool visible, QStringView title)
{
    return !hasOwner && visible && title.left(7) == u"Lumivar";
}

// The first top-level window, in the window system's order, that belongs to the process and
// passes IsCompanionWindow; 0 when there is none.
CompanionWindowId FindProcessWindow(qint64 processId);

// Brings the window to the front, restoring it first when it is minimised.
void ActivateCompanionWindow(CompanionWindowId window);
