#include "UnitMarks.h"

#include "LinkJob.h"

#include <QPainter>
#include <QPixmap>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace {

QIcon Dot(const QColor &color)
{
    QPixmap pixmap(UnitMarks::IconSize, UnitMarks::IconSize);
    pixmap.fill(Qt::transparent);
    if (color.isValid()) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(color.darker(140));
        painter.setBrush(color);
        painter.drawEllipse(QRectF(0.5, 0.5, UnitMarks::IconSize - 1, UnitMarks::IconSize - 1));
    }
    return QIcon(pixmap);
}

bool AnyUnwritten(const UnitMarks::Unwritten &unwritten)
{
    return std::ranges::any_of(unwritten, [](bool flag) { return flag; });
}

} // namespace

void UnitMarks::Swap(int a, int b)
{
    std::swap(lastJobs[std::size_t(a)], lastJobs[std::size_t(b)]);
}

void UnitMarks::Delete(int slot)
{
    std::move(lastJobs.begin() + slot + 1, lastJobs.end(), lastJobs.begin() + slot);
    lastJobs.back() = {};
}

void UnitMarks::Clear()
{
    lastJobs.fill({});
}

QIcon UnitMarks::Icon(int slot, const Unwritten &unwritten) const
{
    // Made once: the list asks for them on every change of any unit.
    static const QIcon failed = Dot(QColor(0xd0, 0x20, 0x20));
    static const QIcon edited = Dot(QColor(0xf0, 0xa0, 0x00));
    static const QIcon none = Dot(QColor());
    if (LastJobOf(slot).failed)
        return failed;
    return AnyUnwritten(unwritten) ? edited : none;
}

QString UnitMarks::ToolTip(int slot, const Unwritten &unwritten) const
{
    QStringList lines;
    QStringList sections;
    for (int section = 0; section < EditorSectionCount; ++section) {
        if (unwritten[std::size_t(section)])
            sections << SectionPageTitle(EditorSection(section)).toString();
    }
    lines
        << (sections.isEmpty()
                ? QStringLiteral("Všetky zmeny sú zapísané.")
                : QStringLiteral("Nezapísané zmeny: %1").arg(sections.join(QStringLiteral(", "))));
    const LastJob &job = LastJobOf(slot);
    if (job.IsKnown()) {
        const QString when = job.when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        lines << (job.failed
                      ? QStringLiteral("Posledná úloha: %1 – chyba (%2)").arg(job.what, when)
                      : QStringLiteral("Posledná úloha: %1 – v poriadku (%2)").arg(job.what, when));
        if (job.failed && !job.result.isEmpty())
            lines << job.result;
    }
    return lines.join(u'\n');
}

QString UnitMarks::JobName(int job)
{
    switch (job) {
    case JobReadAll:
        return QStringLiteral("Čítanie");
    case JobEraseLog:
        return QStringLiteral("Zmazanie záznamu");
    case JobWriteAddresses:
    case JobWriteRouting:
    case JobWriteClock:
    case JobWriteLogger:
        return QStringLiteral("Zápis – %1").arg(SectionPageTitle(SectionOfWriteJob(job)));
    }
    return QStringLiteral("Spojenie");
}
