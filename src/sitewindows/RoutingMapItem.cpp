#include "RoutingMapItem.h"

#include "RoutingMapDrawing.h"

#include <QCursor>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

namespace {

// Eight names a line, so that a unit forwarding all 81 sources gets no tooltip wider than the
// screen.
QString SourceList(const QStringList &sources)
{
    constexpr qsizetype PerLine = 8;
    QStringList lines;
    for (qsizetype i = 0; i < sources.size(); i += PerLine)
        lines << sources.mid(i, PerLine).join(QStringLiteral(", "));
    return lines.join(u'\n');
}

QString NodeName(const RoutingNode &node)
{
    return node.Lines().join(u' ');
}

} // namespace

RoutingMapItem::RoutingMapItem(const RoutingNode &node, int nodeIndex, const QRectF &box)
    : nodeIndex(nodeIndex), node(node), box(box), bounds(box)
{
    if (node.IsUnknown())
        setToolTip(QStringLiteral("Túto adresu nemá žiadna jednotka lokality."));
    else
        setCursor(Qt::PointingHandCursor);
}

RoutingMapItem::RoutingMapItem(const RoutingGraph &graph, const RoutingArrow &arrow,
                               const RoutingLayout::Arrow &placed)
    : arrow(arrow), placed(placed), bounds(RoutingArrowBounds(placed))
{
    // Under the boxes, which the arrows end at.
    setZValue(-1);
    QString tip = QStringLiteral("%1 → %2").arg(NodeName(graph.nodes[arrow.from]),
                                                NodeName(graph.nodes[arrow.to]));
    tip += arrow.sources.isEmpty() ? QStringLiteral("\nNeposiela žiadne správy.")
                                   : u'\n' + SourceList(arrow.sources);
    setToolTip(tip);
}

QRectF RoutingMapItem::boundingRect() const
{
    return bounds;
}

QPainterPath RoutingMapItem::shape() const
{
    QPainterPath path;
    if (nodeIndex >= 0) {
        path.addRect(box);
        return path;
    }
    // The line itself and a little around it, so that a tooltip comes from the arrow pointed at.
    if (!placed.curve.isEmpty()) {
        path.moveTo(placed.curve.first());
        for (qsizetype p = 1; p + 2 < placed.curve.size(); p += 3)
            path.cubicTo(placed.curve[p], placed.curve[p + 1], placed.curve[p + 2]);
        path.lineTo(placed.head);
    }
    QPainterPathStroker stroker;
    stroker.setWidth(8);
    QPainterPath area = stroker.createStroke(path);
    area.addEllipse(placed.label, 10, 10);
    return area;
}

void RoutingMapItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (nodeIndex >= 0)
        DrawRoutingNode(*painter, node, box);
    else
        DrawRoutingArrow(*painter, arrow, placed);
}
