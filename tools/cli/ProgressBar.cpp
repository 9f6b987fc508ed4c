#include "ProgressBar.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

#ifdef Q_OS_WIN
#include <io.h>
#define LUMIVAR_ISATTY(fd) _isatty(fd)
#define LUMIVAR_FILENO(stream) _fileno(stream)
#else
#include <unistd.h>
#define LUMIVAR_ISATTY(fd) isatty(fd)
#define LUMIVAR_FILENO(stream) fileno(stream)
#endif

namespace {

constexpr int BarWidth = 30;

} // namespace

ProgressBar::ProgressBar(std::FILE *stream)
    : stream(stream), enabled(LUMIVAR_ISATTY(LUMIVAR_FILENO(stream)) != 0)
{}

ProgressBar::~ProgressBar()
{
    Clear();
}

void ProgressBar::Show(double fraction, const QString &label, int number, int total)
{
    if (!enabled)
        return;
    const int filled = int(std::lround(std::clamp(fraction, 0.0, 1.0) * BarWidth));
    const QString line = u'[' + QString(filled, u'#') + QString(BarWidth - filled, u' ') +
                         QStringLiteral("] ") + label + u' ' +
                         QStringLiteral("%1 / %2").arg(number, 5).arg(total);
    if (shown && line == lastLine)
        return;
    lastLine = line;
    shown = true;
    // Carriage return and erase-to-end-of-line redraw the line in place.
    std::fputs("\r", stream);
    std::fputs(line.toUtf8().constData(), stream);
    std::fputs("\x1b[K", stream);
    std::fflush(stream);
}

void ProgressBar::Clear()
{
    if (!enabled || !shown)
        return;
    std::fputs("\r\x1b[K", stream);
    std::fflush(stream);
    shown = false;
    lastLine.clear();
}
