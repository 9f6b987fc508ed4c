#pragma once

#include "RoutingLayout.h"

#include <QGraphicsItem>

// One node or one arrow of the routing map in the window's scene, drawn by the map's own
// drawing so that the window shows what the exported files hold.
class RoutingMapItem final : public QGraphicsItem
{
public:
    enum
    {
        Type = UserType + 1
    };

    RoutingMapItem(const RoutingNode &node, int nodeIndex, const QRectF &box);
    RoutingMapItem(const RoutingGraph &graph, const RoutingArrow &arrow,
                   const RoutingLayout::Arrow &placed);

    // The node's index in the graph, or -1 for an arrow.
    int NodeIndex() const { return nodeIndex; }

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    int nodeIndex = -1;
    RoutingNode node;
    QRectF box;
    RoutingArrow arrow;
    RoutingLayout::Arrow placed;
    QRectF bounds;
};
