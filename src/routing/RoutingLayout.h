#pragma once

#include "RoutingGraph.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where Graphviz's "dot" puts the nodes and arrows of a routing graph, in points (1/72 inch)
// with the origin at the top left and y growing downwards, as a painter has it.
struct RoutingLayout
{
    struct Arrow
    {
        // A cubic Bézier curve: its start, then three points (two controls, an end) per piece.
        QList<QPointF> curve;
        // The tip of the arrowhead, which sits between the curve's end and this point.
        QPointF head;
        QPointF label; // the centre of the label
    };

    bool ok = false;     // Graphviz laid the graph out
    QSizeF size;         // of the whole drawing
    QList<QRectF> nodes; // one box per node of the graph
    QList<Arrow> arrows; // one per arrow of the graph
};

// Lays the graph out with Graphviz's "dot" engine, on the calling thread; calls from several
// threads take turns. `nodeSizes`, one per node, are the least sizes of the boxes (what their
// text needs in the font they are drawn with); without them Graphviz estimates the sizes itself.
RoutingLayout LayOutRoutingGraph(const RoutingGraph &graph, const QList<QSizeF> &nodeSizes = {});
