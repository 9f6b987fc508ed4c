#include "RoutingMapExport.h"

#include "FileErrorReason.h"
#include "RoutingMapDrawing.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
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
    const auto failed = [&path](const QString &reason) {
        return FileResult{false, QStringLiteral("Mapu smerovania „%1“ sa nepodarilo uložiť: %2.")
                                     .arg(QDir::toNativeSeparators(path), reason)};
    };
    if (const QString refusal = SaveTargetRefusal(path); !refusal.isEmpty())
        return failed(refusal);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(FileErrorReason(file));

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
    if (!drawn) {
        file.cancelWriting();
        return failed(QStringLiteral("obrázok sa nedá vytvoriť"));
    }
    if (!file.commit())
        return failed(FileErrorReason(file));
    return {};
}
