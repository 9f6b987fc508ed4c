#pragma once

#include <Qt>

// The program's dialogs have a title and a close box, never a minimise or maximise button:
// without CustomizeWindowHint a window manager may add them.
inline constexpr Qt::WindowFlags DialogWindowFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
