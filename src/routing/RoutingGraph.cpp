#include "RoutingGraph.h"

#include "ControllersConfig.h"
#include "IpAddressText.h"
#include "RouteLineText.h"

#include <QHash>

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
    for (qsizetype a = 0; a < graph.arrows.size(); ++a) {
        const RoutingArrow &arrow = graph.arrows[a];
        dot +=
            QStringLiteral("  %1 -> %2 [id=\"a%3\", label=\"%4\"")
                .arg(RoutingNodeId(graph.nodes[arrow.from]), RoutingNodeId(graph.nodes[arrow.to]))
                .arg(a)
                .arg(arrow.sources.size());
        if (!arrow.sources.isEmpty())
            dot += QStringLiteral(", tooltip=") + Quoted(arrow.sources.join(QStringLiteral(", ")));
        else
            dot += QStringLiteral(", style=dashed");
        dot += QStringLiteral("];\n");
    }
    return dot + QStringLiteral("}\n");
}
