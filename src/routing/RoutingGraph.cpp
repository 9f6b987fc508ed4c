#include "RoutingGraph.h"

#include "ControllersConfig.h"
#include "IpAddressText.h"
#include "RouteLineText.h"

#include <QHash>
#include <QQueue>

#include <algorithm>
#include <cstdlib>
#include <numeric>

QStringList RoutingNode::Lines() const
{
    QStringList lines;
    if (!name.isEmpty())
        lines << name;
    if (!address.isEmpty())
        lines << address;
    if (lines.isEmpty())
        lines << connection;
    return lines;
}

RoutingGraph BuildRoutingGraph(const TControllersConfig &store)
{
    RoutingGraph graph;
    QHash<quint32, int> nodeOfAddress; // the first unit with that own address
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
        const ControllerRecord &unit = store.Record(slot);
        if (!unit.HoldsUnit())
            continue;
        RoutingNode node;
        node.slot = slot;
        node.name = unit.location.Text();
        node.address = unit.cu_ip_addr.Text();
        node.connection = unit.ip_address.Text();
        // A unit without an own address cannot be sent to.
        if (!unit.cu_ip_addr.IsEmpty())
            nodeOfAddress.insert(PackedIp(unit.cu_ip_addr.View()), int(graph.nodes.size()));
        graph.nodes << node;
    }

    const qsizetype unitCount = graph.nodes.size();
    for (qsizetype from = 0; from < unitCount; ++from) {
        const ControllerRecord &unit = store.Record(graph.nodes[from].slot);
        for (int entry = 0; entry < UnitTableSize; ++entry) {
            const UnitTableEntry &destination = unit.router_address[entry];
            if (destination.IsEmpty())
                continue;
            int to = nodeOfAddress.value(destination.address, -1);
            if (to < 0) {
                RoutingNode unknown;
                unknown.address = IpTextOfPacked(destination.address);
                to = int(graph.nodes.size());
                nodeOfAddress.insert(destination.address, to);
                graph.nodes << unknown;
            }
            RoutingArrow arrow{.from = int(from), .to = to, .entry = entry, .sources = {}};
            for (int source = 0; source < RouteSource::ShownCount; ++source) {
                if (unit.router_routes[source] >> entry & 1u)
                    arrow.sources << RouteSourceName(source);
            }
            graph.arrows << arrow;
        }
    }
    return graph;
}

namespace {

// How many arrows each node is from a unit that no unit sends to, or from the first unit in node
// order that none of those reaches.
QList<int> Hops(const RoutingGraph &graph, const QList<QList<int>> &sendsTo)
{
    const qsizetype count = graph.nodes.size();
    QList<bool> sentTo(count, false);
    for (const RoutingArrow &arrow : graph.arrows)
        sentTo[arrow.to] = true;
    QList<int> hops(count, -1);
    QQueue<int> next;
    const auto reach = [&] {
        while (!next.isEmpty()) {
            const int node = next.dequeue();
            for (const int to : sendsTo[node]) {
                if (hops[to] < 0) {
                    hops[to] = hops[node] + 1;
                    next.enqueue(to);
                }
            }
        }
    };
    for (int node = 0; node < count; ++node) {
        if (!sentTo[node]) {
            hops[node] = 0;
            next.enqueue(node);
        }
    }
    reach();
    for (int node = 0; node < count; ++node) {
        if (hops[node] < 0) {
            hops[node] = 0;
            next.enqueue(node);
            reach();
        }
    }
    return hops;
}

} // namespace

QList<int> RoutingRows(const RoutingGraph &graph)
{
    const qsizetype count = graph.nodes.size();
    QList<QList<int>> sendsTo(count);
    QList<QList<int>> sentFrom(count);
    for (const RoutingArrow &arrow : graph.arrows) {
        sendsTo[arrow.from] << arrow.to;
        sentFrom[arrow.to] << arrow.from;
    }
    const QList<int> hops = Hops(graph, sendsTo);
    QList<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&hops](int a, int b) { return hops[a] < hops[b]; });
    QList<int> place(count);
    for (int p = 0; p < count; ++p)
        place[order[p]] = p;

    QList<int> rows(count, 0);
    for (const int node : order) {
        for (const int from : sentFrom[node]) {
            if (place[from] < place[node])
                rows[node] = std::max(rows[node], rows[from] + 1);
        }
    }
    qsizetype crossings = 0;
    for (const RoutingArrow &arrow : graph.arrows)
        crossings += std::abs(rows[arrow.to] - rows[arrow.from]);
    return crossings <= RoutingRowCrossingLimit ? rows : hops;
}

QString RoutingNodeId(const RoutingNode &node)
{
    if (!node.IsUnknown())
        return QStringLiteral("u%1").arg(node.slot);
    return u'x' + QString(node.address).replace(u'.', u'_');
}

namespace {

QString Quoted(const QString &text)
{
    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted += u'"';
    for (const QChar c : text) {
        // Graphviz reads entities such as "&lt;" in every label: an ampersand of a name is one.
        if (c == u'&') {
            quoted += QStringLiteral("&amp;");
            continue;
        }
        if (c == u'"' || c == u'\\')
            quoted += u'\\';
        quoted += c.category() == QChar::Other_Control ? QChar(u' ') : c;
    }
    return quoted + u'"';
}

} // namespace

QString RoutingGraphDot(const RoutingGraph &graph)
{
    QString dot = QStringLiteral("digraph \"Mapa smerovania\" {\n"
                                 "  node [shape=box, fontname=\"Sans\", fontsize=12];\n"
                                 "  edge [fontname=\"Sans\", fontsize=11];\n");
    for (const RoutingNode &node : graph.nodes) {
        // Graphviz takes "\n" inside a quoted label as a line break.
        QStringList lines = node.Lines();
        for (QString &line : lines)
            line = Quoted(line).mid(1).chopped(1);
        dot += QStringLiteral("  %1 [label=\"%2\"").arg(RoutingNodeId(node), lines.join(u"\\n"));
        if (node.IsUnknown())
            dot += QStringLiteral(", color=red, fontcolor=red");
        dot += QStringLiteral("];\n");
    }
    const QList<int> rows = RoutingRows(graph);
    for (qsizetype a = 0; a < graph.arrows.size(); ++a) {
        const RoutingArrow &arrow = graph.arrows[a];
        const bool down = rows[arrow.to] > rows[arrow.from];
        dot +=
            QStringLiteral("  %1 -> %2 [id=\"a%3\", %4=\"%5\"")
                .arg(RoutingNodeId(graph.nodes[arrow.from]), RoutingNodeId(graph.nodes[arrow.to]))
                .arg(a)
                .arg(down ? QStringLiteral("label") : QStringLiteral("xlabel"))
                .arg(arrow.sources.size());
        if (!down)
            dot += QStringLiteral(", constraint=false");
        if (!arrow.sources.isEmpty())
            dot += QStringLiteral(", tooltip=") + Quoted(arrow.sources.join(QStringLiteral(", ")));
        else
            dot += QStringLiteral(", style=dashed");
        dot += QStringLiteral("];\n");
    }
    return dot + QStringLiteral("}\n");
}
