#include "RoutingMapDrawing.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace {

constexpr qreal PaddingX = 10;
constexpr qreal PaddingY = 6;
constexpr qreal HeadWidth = 8;
const QColor UnitFill(0xEE, 0xF3, 0xFB);
const QColor UnitFrame(0x3B, 0x4E, 0x6B);
const QColor UnknownFill(0xFD, 0xE8, 0xE8);
const QColor UnknownColour(0xC6, 0x17, 0x17);
const QColor ArrowColour(0x44, 0x44, 0x44);

QPainterPath CurvePath(const QList<QPointF> &curve)
{
    QPainterPath path;
    if (curve.isEmpty())
        return path;
    path.moveTo(curve.first());
    for (qsizetype p = 1; p + 2 < curve.size(); p += 3)
        path.cubicTo(curve[p], curve[p + 1], curve[p + 2]);
    return path;
}

QPolygonF HeadPolygon(const RoutingLayout::Arrow &placed)
{
    if (placed.curve.isEmpty())
        return {};
    const QPointF base = placed.curve.last();
    const QPointF along = placed.head - base;
    const qreal length = std::hypot(along.x(), along.y());
    if (length < 0.5)
        return {};
    const QPointF across(-along.y() / length * HeadWidth / 2, along.x() / length * HeadWidth / 2);
    return QPolygonF({placed.head, base + across, base - across});
}

QRectF LabelRect(const RoutingLayout::Arrow &placed, const QString &text)
{
    const QFontMetricsF metrics(RoutingMapFont());
    const QSizeF size(metrics.horizontalAdvance(text) + 4, metrics.height());
    return QRectF(placed.label - QPointF(size.width() / 2, size.height() / 2), size);
}

} // namespace

QFont RoutingMapFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(12);
    return font;
}

QList<QSizeF> RoutingNodeSizes(const RoutingGraph &graph)
{
    const QFontMetricsF metrics(RoutingMapFont());
    QList<QSizeF> sizes;
    for (const RoutingNode &node : graph.nodes) {
        const QStringList lines = node.Lines();
        qreal width = 0;
        for (const QString &line : lines)
            width = std::max(width, metrics.horizontalAdvance(line));
        sizes << QSizeF(std::ceil(width + 2 * PaddingX),
                        std::ceil(qreal(lines.size()) * metrics.lineSpacing() + 2 * PaddingY));
    }
    return sizes;
}

RoutingLayout LayOutRoutingMap(const RoutingGraph &graph)
{
    return LayOutRoutingGraph(graph, RoutingNodeSizes(graph));
}

void DrawRoutingNode(QPainter &painter, const RoutingNode &node, const QRectF &box)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = node.IsUnknown() ? UnknownColour : UnitFrame;
    painter.setPen(QPen(ink, node.IsUnknown() ? 1.5 : 1));
    painter.setBrush(node.IsUnknown() ? UnknownFill : UnitFill);
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.setFont(RoutingMapFont());
    painter.setPen(node.IsUnknown() ? UnknownColour : QColor(Qt::black));
    painter.drawText(box, Qt::AlignCenter, node.Lines().join(u'\n'));
    painter.restore();
}

void DrawRoutingArrow(QPainter &painter, const RoutingArrow &arrow,
                      const RoutingLayout::Arrow &placed)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // An entry that no source uses sends nothing: dashed, as in the DOT text.
    QPen pen(ArrowColour, 1.2, arrow.sources.isEmpty() ? Qt::DashLine : Qt::SolidLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(CurvePath(placed.curve));
    pen.setStyle(Qt::SolidLine);
    painter.setPen(pen);
    painter.setBrush(ArrowColour);
    painter.drawPolygon(HeadPolygon(placed));

    const QString count = QString::number(arrow.sources.size());
    painter.setFont(RoutingMapFont());
    painter.setPen(ArrowColour);
    painter.drawText(LabelRect(placed, count), Qt::AlignCenter, count);
    painter.restore();
}

QRectF RoutingArrowBounds(const RoutingLayout::Arrow &placed)
{
    const QRectF curve = CurvePath(placed.curve).controlPointRect();
    const QRectF head = HeadPolygon(placed).boundingRect();
    // The label is at most three digits.
    return curve.united(head)
        .united(LabelRect(placed, QStringLiteral("000")))
        .adjusted(-2, -2, 2, 2);
}

QSizeF RoutingMapSize(const RoutingLayout &layout)
{
    return layout.size + QSizeF(2 * RoutingMapMargin, 2 * RoutingMapMargin);
}

void DrawRoutingMap(QPainter &painter, const RoutingGraph &graph, const RoutingLayout &layout)
{
    painter.save();
    painter.fillRect(QRectF(QPointF(0, 0), RoutingMapSize(layout)), Qt::white);
    painter.translate(RoutingMapMargin, RoutingMapMargin);
    for (qsizetype a = 0; a < graph.arrows.size() && a < layout.arrows.size(); ++a)
        DrawRoutingArrow(painter, graph.arrows[a], layout.arrows[a]);
    for (qsizetype n = 0; n < graph.nodes.size() && n < layout.nodes.size(); ++n)
        DrawRoutingNode(painter, graph.nodes[n], layout.nodes[n]);
    painter.restore();
}
