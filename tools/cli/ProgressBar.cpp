#include "ProgressBar.h"

#include "CliOutput.h"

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
    // A carriage return and blanks over the rest of the last line redraw it in place; escape
    // codes would need a Windows console to be told to read them.
    const QString blanks(std::max<qsizetype>(0, lastLine.size() - line.size()), u' ');
    lastLine = line;
    shown = true;
    Print(stream, u'\r' + line + blanks);
    std::fflush(stream);
}

void ProgressBar::Clear()
{
    if (!enabled || !shown)
        return;
    Print(stream, u'\r' + QString(lastLine.size(), u' ') + u'\r');
    std::fflush(stream);
    shown = false;
    lastLine.clear();
}
