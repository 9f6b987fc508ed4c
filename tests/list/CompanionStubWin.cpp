// The stand-in's Windows part. The arguments come from the wide argv, split by the C runtime by
// the same rules as any Windows program's (built with -municode for wmain). The stand-in shows
// one window titled after its program file, or the windows LUMIVAR_COMPANION_WINDOWS describes,
// one a line: "<state> <title>", the state one of
//   shown      a top-level window, shown
//   minimised  shown minimised
//   hidden     never shown
//   owned      shown, owned by the first window
//   child      a child window of the first window
// Closing any of them ends the program, as closing a program's main window would.

#include "CompanionStubPlatform.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <windows.h>

namespace {

std::string Utf8(std::wstring_view text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string utf8(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), utf8.data(), size, nullptr,
                        nullptr);
    return utf8;
}

std::wstring Environment(const wchar_t *name, bool *isSet = nullptr)
{
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (isSet)
        *isSet = size > 0;
    if (size == 0)
        return {};
    std::wstring value(size, L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), size));
    return value;
}

LRESULT CALLBACK StandInWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

const wchar_t *WindowClass()
{
    static const wchar_t *const name = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = StandInWindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        windowClass.lpszClassName = L"LumivarStandIn";
        RegisterClassExW(&windowClass);
        return windowClass.lpszClassName;
    }();
    return name;
}

// Creates the window a description line asks for; null for an unknown state.
HWND CreateStandInWindow(std::wstring_view line, HWND first, int index)
{
    const size_t blank = line.find(L' ');
    const std::wstring_view state = line.substr(0, blank);
    const std::wstring title(blank == std::wstring_view::npos ? std::wstring_view()
                                                              : line.substr(blank + 1));
    // Overlapping, so that which one is in front matters.
    const int x = 100 + 40 * index, y = 100 + 30 * index;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    if (state == L"child")
        return CreateWindowExW(0, WindowClass(), title.c_str(), WS_CHILD | WS_VISIBLE, 10, 10, 100,
                               50, first, nullptr, instance, nullptr);
    int show = 0;
    HWND owner = nullptr;
    if (state == L"shown")
        show = SW_SHOWNORMAL;
    else if (state == L"minimised")
        show = SW_SHOWMINNOACTIVE;
    else if (state == L"owned") {
        show = SW_SHOWNORMAL;
        owner = first;
    } else if (state != L"hidden")
        return nullptr;
    const HWND window = CreateWindowExW(0, WindowClass(), title.c_str(), WS_OVERLAPPEDWINDOW, x, y,
                                        360, 240, owner, nullptr, instance, nullptr);
    if (window && show)
        ShowWindow(window, show);
    return window;
}

} // namespace

std::string StubProcessId()
{
    return std::to_string(GetCurrentProcessId());
}

std::filesystem::path StubEnvironmentFolder(const char *name)
{
    return Environment(std::wstring(name, name + std::strlen(name)).c_str());
}

std::vector<std::string> StubShowWindows(const std::filesystem::path &program)
{
    bool described = false;
    std::wstring description = Environment(L"LUMIVAR_COMPANION_WINDOWS", &described);
    if (!described)
        description = L"shown " + program.stem().wstring();
    std::vector<std::string> handles;
    HWND first = nullptr;
    size_t start = 0;
    while (start < description.size()) {
        size_t end = description.find(L'\n', start);
        if (end == std::wstring::npos)
            end = description.size();
        const HWND window = CreateStandInWindow(
            std::wstring_view(description).substr(start, end - start), first, int(handles.size()));
        if (!first)
            first = window;
        handles.push_back(std::to_string(reinterpret_cast<uintptr_t>(window)));
        start = end + 1;
    }
    return handles;
}

void StubRunUntil(const std::function<bool()> &ended, std::chrono::steady_clock::time_point giveUp)
{
    // The windows must answer while the stand-in waits: showing, restoring and raising a window
    // of another process are messages its thread handles.
    SetTimer(nullptr, 0, 20, nullptr);
    MSG message;
    while (!ended() && std::chrono::steady_clock::now() < giveUp) {
        if (GetMessageW(&message, nullptr, 0, 0) <= 0)
            break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

int wmain(int argc, wchar_t **argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(Utf8(argv[i]));
    wchar_t program[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, program, DWORD(std::size(program)));
    return RunStandIn(program, arguments);
}
