#pragma once

#include "RoutingLayout.h"

#include <QFont>
#include <QList>
#include <QRectF>
#include <QSizeF>

class QPainter;

// How the routing map looks, the same in the window, in the exported files and in the pictures
// of the command-line tool. Map units are Graphviz's points; fonts are sized in them.
inline constexpr qreal RoutingMapMargin = 16;

QFont RoutingMapFont();

// What the text of each node needs, in the map's font: the least box Graphviz may give it.
QList<QSizeF> RoutingNodeSizes(const RoutingGraph &graph);
// The graph laid out around boxes that fit the map's text.
RoutingLayout LayOutRoutingMap(const RoutingGraph &graph);

// One box and one arrow, in map units.
void DrawRoutingNode(QPainter &painter, const RoutingNode &node, const QRectF &box);
void DrawRoutingArrow(QPainter &painter, const RoutingArrow &arrow,
                      const RoutingLayout::Arrow &placed);
// The area an arrow covers with its head and label.
QRectF RoutingArrowBounds(const RoutingLayout::Arrow &placed);

// The whole map on a white sheet of RoutingMapSize, the layout inside the margin.
QSizeF RoutingMapSize(const RoutingLayout &layout);
void DrawRoutingMap(QPainter &painter, const RoutingGraph &graph, const RoutingLayout &layout);
