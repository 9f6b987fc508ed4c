#pragma once

// For the children of bench_startup: "shown" on stdout at the first exposure of any window, and
// "peak <kB>" (VmHWM) half a second later, once the window is idle; then the program ends.

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <cstdio>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// After windows.h, which it needs.
#include <psapi.h>
#endif

inline QByteArray PeakKilobytes()
{
#ifdef Q_OS_WIN
    // The peak working set, Windows' counterpart of VmHWM.
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return "-1";
    return QByteArray::number(quint64(counters.PeakWorkingSetSize / 1024));
#else
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return "-1";
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0);
    }
    return "-1";
#endif
}

// Install on the application before the window is shown.
class WindowShownReport final : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!shown && event->type() == QEvent::Expose) {
            shown = true;
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
            QTimer::singleShot(500, QCoreApplication::instance(), [] {
                std::printf("peak %s\n", PeakKilobytes().constData());
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool shown = false;
};
