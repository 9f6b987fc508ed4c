#include "ReportDrawing.h"

#include "Report.h"
#include "SaveWhole.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTransform>

QFont ReportFont()
{
    QFont font;
    if (QFontDatabase::hasFamily(QStringLiteral("Courier New")))
        font = QFont(QStringLiteral("Courier New"));
    else if (QFontDatabase::hasFamily(QStringLiteral("Liberation Mono")))
        font = QFont(QStringLiteral("Liberation Mono"));
    else
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(8);
    return font;
}

ReportLayout ReportLayoutFor(QPaintDevice &device)
{
    ReportLayout layout;
    layout.font = ReportFont();
    const int resolution = device.logicalDpiY();
    if (resolution > 0 && resolution < ReportLayout::MinimumResolution) {
        layout.scale = qreal(resolution) / ReportLayout::MinimumResolution;
        // The painter's scale shrinks the font again, so it ends up at its point size.
        layout.font.setPointSizeF(layout.font.pointSizeF() / layout.scale);
    }
    layout.lineHeight = QFontMetrics(layout.font, &device).height();
    layout.pageHeight = int(device.height() / layout.scale);
    return layout;
}

QList<int> ReportSheetLines(int lineCount, int lineHeight, int pageHeight)
{
    QList<int> sheets;
    int c = 0;
    for (int line = 0; line < lineCount; ++line) {
        // The first line of a sheet stays on it whatever the sheet's height, so that a tiny
        // page cannot produce a run of empty sheets.
        if (c > 0 && c * lineHeight + ReportLayout::BottomReserve > pageHeight) {
            sheets << c;
            c = 0;
        }
        ++c;
    }
    if (c > 0)
        sheets << c;
    return sheets;
}

void DrawReport(QPainter &painter, QPagedPaintDevice &device, std::span<const QStringList> pages)
{
    const ReportLayout layout = ReportLayoutFor(device);
    const int ascent = QFontMetrics(layout.font, &device).ascent();
    painter.save();
    // Set again on every sheet: not every print engine keeps the painter's state over a new page.
    const auto startSheet = [&](bool newSheet) {
        if (newSheet)
            device.newPage();
        painter.setTransform(QTransform::fromScale(layout.scale, layout.scale));
        painter.setFont(layout.font);
        painter.setPen(Qt::black);
    };

    bool first = true;
    for (const QStringList &lines : pages) {
        int line = 0;
        for (const int count :
             ReportSheetLines(int(lines.size()), layout.lineHeight, layout.pageHeight)) {
            startSheet(!first);
            first = false;
            for (int c = 0; c < count; ++c, ++line) {
                if (!lines[line].isEmpty()) {
                    painter.drawText(QPoint(ReportLayout::Left,
                                            ReportLayout::Top + c * layout.lineHeight + ascent),
                                     lines[line]);
                }
            }
        }
        if (lines.isEmpty()) {
            // A unit without lines still takes its sheet.
            startSheet(!first);
            first = false;
        }
    }
    painter.restore();
}

FileResult RenderReportPdf(std::span<const QStringList> pages, const QString &path,
                           const QPageSize &pageSize, int resolution)
{
    const auto draw = [&](QIODevice &file, QString &why) {
        QPdfWriter writer(&file);
        writer.setTitle(ReportTitle.toString());
        writer.setCreator(ReportTitle.toString());
        writer.setResolution(resolution);
        writer.setPageSize(pageSize);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        if (!painter.begin(&writer)) {
            why = QStringLiteral("PDF sa nedá vytvoriť");
            return false;
        }
        DrawReport(painter, writer, pages);
        painter.end();
        return true;
    };
    return SaveFileWhole(path, draw,
                         QStringLiteral("Tlačovú zostavu „%1“ sa nepodarilo uložiť: %2."));
}
