#include "CompanionWindow.h"

#include <cwchar>
#include <windows.h>

namespace {

struct WindowSearch
{
    DWORD processId;
    HWND found;
};

BOOL CALLBACK ConsiderWindow(HWND window, LPARAM param)
{
    auto *search = reinterpret_cast<WindowSearch *>(param);
    DWORD windowProcess = 0;
    GetWindowThreadProcessId(window, &windowProcess);
    if (windowProcess != search->processId)
        return TRUE;
    // Seven characters and the terminator: the rest of the title does not matter.
    wchar_t title[8] = {};
    GetWindowTextW(window, title, 8);
    const QStringView titleView(title, qsizetype(std::wcslen(title)));
    if (!IsCompanionWindow(GetWindow(window, GW_OWNER) != nullptr, IsWindowVisible(window) != FALSE,
                           titleView))
        return TRUE;
    search->found = window;
    return FALSE;
}

} // namespace

CompanionWindowId FindProcessWindow(qint64 processId)
{
    WindowSearch search{DWORD(processId), nullptr};
    EnumWindows(ConsiderWindow, reinterpret_cast<LPARAM>(&search));
    return reinterpret_cast<CompanionWindowId>(search.found);
}

void ActivateCompanionWindow(CompanionWindowId id)
{
    const HWND window = reinterpret_cast<HWND>(id);
    if (!window)
        return;
    if (IsIconic(window))
        ShowWindow(window, SW_SHOWNORMAL);
    else
        BringWindowToTop(window);
}
