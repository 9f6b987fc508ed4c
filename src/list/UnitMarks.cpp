#include "UnitMarks.h"

#include "LinkJob.h"

#include <QPainter>
#include <QPixmap>
#include <QStringList>

namespace {

const QColor FailedColor(0xd0, 0x20, 0x20);
const QColor EditedColor(0xf0, 0xa0, 0x00);

// A dot of one colour, or of two: `color` on the left half, `right` on the right.
QIcon Dot(const QColor &color, const QColor &right = QColor())
{
    QPixmap pixmap(UnitMarks::IconSize, UnitMarks::IconSize);
    pixmap.fill(Qt::transparent);
    if (color.isValid()) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(0.5, 0.5, UnitMarks::IconSize - 1, UnitMarks::IconSize - 1);
        painter.setPen(color.darker(140));
        painter.setBrush(color);
        if (!right.isValid()) {
            painter.drawEllipse(bounds);
        } else {
            // Angles in 1/16 degree, counter-clockwise from three o'clock.
            painter.drawPie(bounds, 90 * 16, 180 * 16);
            painter.setPen(right.darker(140));
            painter.setBrush(right);
            painter.drawPie(bounds, -90 * 16, 180 * 16);
        }
    }
    return QIcon(pixmap);
}

} // namespace

QIcon UnitMarks::Icon(const UnitState &state)
{
    // Made once: the list asks for them on every change of any unit.
    static const QIcon failed = Dot(FailedColor);
    static const QIcon edited = Dot(EditedColor);
    static const QIcon failedAndEdited = Dot(FailedColor, EditedColor);
    static const QIcon none = Dot(QColor());
    if (state.lastJob.failed)
        return state.AnyUnwritten() ? failedAndEdited : failed;
    return state.AnyUnwritten() ? edited : none;
}

QString UnitMarks::ToolTip(const UnitState &state)
{
    QStringList lines;
    QStringList sections;
    for (int section = 0; section < EditorSectionCount; ++section) {
        if (state.unwritten[std::size_t(section)])
            sections << SectionPageTitle(EditorSection(section)).toString();
    }
    lines
        << (sections.isEmpty()
                ? QStringLiteral("Všetky zmeny sú zapísané.")
                : QStringLiteral("Nezapísané zmeny: %1").arg(sections.join(QStringLiteral(", "))));
    const LastJob &job = state.lastJob;
    if (job.IsKnown()) {
        lines << QStringLiteral("Posledná úloha: %1").arg(LastJobText(job));
        if ((job.failed || job.notVerified) && !job.reason.isEmpty())
            lines << job.reason;
    }
    return lines.join(u'\n');
}

QString UnitMarks::LastJobText(const LastJob &job)
{
    if (!job.IsKnown())
        return {};
    const QString when = job.when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    const QString result = job.failed        ? QStringLiteral("chyba")
                           : job.stopped     ? QStringLiteral("zastavené")
                           : job.notVerified ? QStringLiteral("neoverené")
                                             : QStringLiteral("v poriadku");
    return QStringLiteral("%1 – %2 (%3)").arg(JobName(job.job), result, when);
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
