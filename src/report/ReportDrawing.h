#pragma once

#include "ConfigurationFile.h"

#include <QFont>
#include <QPageSize>
#include <QStringList>

#include <span>

class QPagedPaintDevice;
class QPainter;
class QPaintDevice;

// How the report lies on a device. Positions are in layout units: device pixels on devices of
// 600 dpi or more; below that one unit is 1/600 inch (the painter is scaled), because at a
// screen's resolution the fixed margins would push the text off the sheet.
struct ReportLayout
{
    QFont font;         // in layout units
    qreal scale = 1;    // device pixels per layout unit
    int lineHeight = 0; // layout units
    int pageHeight = 0; // layout units
    static constexpr int Left = 400;
    static constexpr int Top = 300;
    // A line c of a sheet goes to the next sheet when c * lineHeight + BottomReserve exceeds
    // the page height.
    static constexpr int BottomReserve = 500;
    static constexpr int MinimumResolution = 600;
};

// "Courier New" 8 pt, fixed pitch; "Liberation Mono" where it is missing, else the system's
// fixed-pitch font.
QFont ReportFont();
ReportLayout ReportLayoutFor(QPaintDevice &device);

// Number of lines of `lineCount` that go on each sheet, first sheet first.
QList<int> ReportSheetLines(int lineCount, int lineHeight, int pageHeight);

// Draws the units' pages onto a painter that is active on `device` (a printer or a PDF
// writer), each unit from a new sheet. With no pages nothing is drawn.
void DrawReport(QPainter &painter, QPagedPaintDevice &device, std::span<const QStringList> pages);

// Writes the report as a PDF document, replacing `path` only once it is complete.
FileResult RenderReportPdf(std::span<const QStringList> pages, const QString &path,
                           const QPageSize &pageSize = QPageSize(QPageSize::A4),
                           int resolution = ReportLayout::MinimumResolution);
