#include "RoutingMapExport.h"

#include "RoutingMapDrawing.h"
#include "SaveWhole.h"

#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <cmath>

namespace {

const QString MapTitle = QStringLiteral("Mapa smerovania");
constexpr qreal PngScale = 2;

} // namespace

std::optional<RoutingMapFormat> RoutingMapFormatOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"png")
        return RoutingMapFormat::Png;
    if (suffix == u"svg")
        return RoutingMapFormat::Svg;
    if (suffix == u"pdf")
        return RoutingMapFormat::Pdf;
    return std::nullopt;
}

FileResult ExportRoutingMap(const RoutingGraph &graph, const RoutingLayout &layout,
                            const QString &path, RoutingMapFormat format)
{
    const auto draw = [&](QIODevice &file, QString &why) {
        const QSizeF size = RoutingMapSize(layout);
        bool drawn = false;
        switch (format) {
        case RoutingMapFormat::Png: {
            QImage image(int(std::ceil(size.width() * PngScale)),
                         int(std::ceil(size.height() * PngScale)), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.scale(PngScale, PngScale);
            DrawRoutingMap(painter, graph, layout);
            painter.end();
            drawn = image.save(&file, "PNG");
            break;
        }
        case RoutingMapFormat::Svg: {
            QSvgGenerator generator;
            generator.setOutputDevice(&file);
            generator.setTitle(MapTitle);
            generator.setSize(size.toSize());
            generator.setViewBox(QRectF(QPointF(0, 0), size));
            generator.setResolution(72);
            QPainter painter;
            drawn = painter.begin(&generator);
            if (drawn) {
                DrawRoutingMap(painter, graph, layout);
                painter.end();
            }
            break;
        }
        case RoutingMapFormat::Pdf: {
            QPdfWriter writer(&file);
            writer.setTitle(MapTitle);
            writer.setCreator(QStringLiteral("Lumivar konfigurátor riadiacej jednotky"));
            writer.setResolution(72);
            writer.setPageSize(QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            QPainter painter;
            drawn = painter.begin(&writer);
            if (drawn) {
                DrawRoutingMap(painter, graph, layout);
                painter.end();
            }
            break;
        }
        }
        if (!drawn)
            why = QStringLiteral("obrázok sa nedá vytvoriť");
        return drawn;
    };
    return SaveFileWhole(path, draw,
                         QStringLiteral("Mapu smerovania „%1“ sa nepodarilo uložiť: %2."));
}
