#include "CliOutput.h"

#include "JobOutcomeText.h"
#include "ProgressBar.h"
#include "UnitBatch.h"

#include <QDir>

#ifdef Q_OS_WIN
#include <qt_windows.h>

#include <io.h>
#endif

namespace {

constexpr QStringView ProgramName = u"lumivar-cli";

} // namespace

void Print(std::FILE *stream, const QString &text)
{
#ifdef Q_OS_WIN
    // A console shows bytes in its own code page, not UTF-8: it is given the letters themselves.
    const auto console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (GetConsoleMode(console, &mode)) {
        std::fflush(stream);
        const auto *letters = reinterpret_cast<const wchar_t *>(text.utf16());
        DWORD left = DWORD(text.size());
        DWORD written = 0;
        while (left > 0 && WriteConsoleW(console, letters, left, &written, nullptr) &&
               written > 0) {
            letters += written;
            left -= written;
        }
        return;
    }
#endif
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

void PrintError(const QString &text)
{
    QString line = text;
    line.replace(u'\n', u' ');
    Print(stderr, ProgramName + QStringLiteral(": ") + line + u'\n');
    std::fflush(stderr);
}

QString Native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString SlotText(const QString &file, int slot)
{
    return QStringLiteral("%1, pozícia %2").arg(Native(file)).arg(slot);
}

QString UnitText(const QString &host, quint16 port)
{
    return UnitLabel(QString(), host, port);
}

QString WithConsequence(const QString &what, const QString &consequence)
{
    QString line = what;
    if (!line.endsWith(u'.'))
        line += u'.';
    return line + u' ' + consequence.left(1).toUpper() + consequence.mid(1) + u'.';
}

QString JobFailureText(const JobOutcome &outcome, const QString &unit, const QString &consequence)
{
    const JobOutcomeText text = DescribeJobOutcome(outcome, unit);
    return text.IsEmpty() ? QString() : WithConsequence(text.sentences.join(u' '), consequence);
}

std::function<void(const QList<BatchUnitStatus> &)> BatchProgress(ProgressBar &bar,
                                                                  const QString &unitsLabel)
{
    if (!bar.Enabled())
        return {};
    return [&bar, unitsLabel](const QList<BatchUnitStatus> &units) {
        qint64 steps = 0;
        qint64 stepsTotal = 0;
        int ended = 0;
        for (const BatchUnitStatus &unit : units) {
            steps += unit.stepsDone;
            stepsTotal += unit.StepsTotal();
            ended += unit.Ended() ? 1 : 0;
        }
        const double fraction = stepsTotal > 0 ? double(steps) / double(stepsTotal) : 1.0;
        if (units.size() > 1)
            bar.Show(fraction, unitsLabel, ended, int(units.size()));
        else if (units.size() == 1 && !units.first().section.isEmpty())
            bar.Show(fraction, units.first().section, units.first().item, units.first().itemTotal);
    };
}
