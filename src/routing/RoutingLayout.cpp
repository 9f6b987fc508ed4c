#include "RoutingLayout.h"

#include <QByteArray>
#include <QScopeGuard>

#include <graphviz/gvc.h>
#include <graphviz/gvplugin.h>
#include <memory>
#include <mutex>

// The "dot" layout engine, linked in as Graphviz's own programs have it built in, so that the
// layout needs neither the plugin configuration that `dot -c` writes nor a search for plugins at
// run time.
extern "C" gvplugin_library_t gvplugin_dot_layout_LTX_library;

namespace {

const lt_symlist_t BuiltInPlugins[] = {
    {"gvplugin_dot_layout_LTX_library", &gvplugin_dot_layout_LTX_library},
    {nullptr, nullptr},
};

constexpr double PointsPerInch = 72;

// Graphviz keeps the layout's state in globals (the network simplex's tree, the ranks being
// ordered, error handlers): one layout at a time in the process, whichever thread asks.
std::mutex GraphvizInUse;

struct ContextDeleter
{
    void operator()(GVC_t *context) const { gvFreeContext(context); }
};

QByteArray Utf8(const QString &text)
{
    return text.toUtf8();
}

} // namespace

RoutingLayout LayOutRoutingGraph(const RoutingGraph &graph, const QList<QSizeF> &nodeSizes)
{
    RoutingLayout layout;
    const std::lock_guard<std::mutex> graphviz(GraphvizInUse);
    // Without demand loading Graphviz reads no configuration and loads only the built-ins.
    const std::unique_ptr<GVC_t, ContextDeleter> context(gvContextPlugins(BuiltInPlugins, 0));
    if (!context)
        return layout;
    const QByteArray dot = Utf8(RoutingGraphDot(graph));
    Agraph_t *g = agmemread(dot.constData());
    if (!g)
        return layout;
    const auto closeGraph = qScopeGuard([g] { agclose(g); });

    QList<Agnode_t *> nodes;
    for (qsizetype i = 0; i < graph.nodes.size(); ++i) {
        Agnode_t *node = agnode(g, Utf8(RoutingNodeId(graph.nodes[i])).data(), 0);
        if (!node)
            return layout;
        if (i < nodeSizes.size()) {
            // Graphviz takes these as least sizes, in inches, and may still make a box larger.
            agsafeset(node, const_cast<char *>("width"),
                      QByteArray::number(nodeSizes[i].width() / PointsPerInch).data(),
                      const_cast<char *>(""));
            agsafeset(node, const_cast<char *>("height"),
                      QByteArray::number(nodeSizes[i].height() / PointsPerInch).data(),
                      const_cast<char *>(""));
        }
        nodes << node;
    }
    if (gvLayout(context.get(), g, "dot") != 0)
        return layout;
    const auto freeLayout = qScopeGuard([&context, g] { gvFreeLayout(context.get(), g); });

    const boxf bounds = GD_bb(g);
    const auto at = [&bounds](pointf p) { return QPointF(p.x - bounds.LL.x, bounds.UR.y - p.y); };
    layout.size = QSizeF(bounds.UR.x - bounds.LL.x, bounds.UR.y - bounds.LL.y);
    for (Agnode_t *node : nodes) {
        const QSizeF size(ND_width(node) * PointsPerInch, ND_height(node) * PointsPerInch);
        const QPointF centre = at(ND_coord(node));
        layout.nodes << QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
    }

    layout.arrows.resize(graph.arrows.size());
    for (Agnode_t *node : nodes) {
        for (Agedge_t *edge = agfstout(g, node); edge; edge = agnxtout(g, edge)) {
            bool known = false;
            const qsizetype index =
                QByteArray(agget(edge, const_cast<char *>("id"))).mid(1).toLongLong(&known);
            if (!known || index < 0 || index >= layout.arrows.size())
                continue;
            RoutingLayout::Arrow &arrow = layout.arrows[index];
            const splines *spline = ED_spl(edge);
            if (spline && spline->size > 0) {
                const bezier &curve = spline->list[0];
                for (int p = 0; p < curve.size; ++p)
                    arrow.curve << at(curve.list[p]);
                arrow.head = curve.eflag ? at(curve.ep) : arrow.curve.value(arrow.curve.size() - 1);
            }
            if (const textlabel_t *label = ED_label(edge))
                arrow.label = at(label->pos);
            else if (const textlabel_t *outside = ED_xlabel(edge); outside && outside->set)
                arrow.label = at(outside->pos);
            else if (!arrow.curve.isEmpty())
                arrow.label = arrow.curve[arrow.curve.size() / 2];
        }
    }
    layout.ok = true;
    return layout;
}
