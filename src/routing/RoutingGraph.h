#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TControllersConfig;

// A box of the routing map: a unit of the site, or an address that units send to and no unit of
// the site has.
struct RoutingNode
{
    int slot = -1;   // the unit's slot; -1 for an address without a unit
    QString name;    // the unit's name (location); empty for an address without a unit
    QString address; // the unit's own address, or the address without a unit
    // The connection address, shown for a unit that has neither a name nor an own address.
    QString connection;

    bool IsUnknown() const { return slot < 0; }
    // The lines the box shows: name and own address, whichever the unit has.
    QStringList Lines() const;
    friend bool operator==(const RoutingNode &, const RoutingNode &) = default;
};

// A destination entry in use: unit `from` sends to `to` (indexes into the nodes).
struct RoutingArrow
{
    int from = 0;
    int to = 0;
    int entry = 0;       // the entry of the unit table, 0 to 15
    QStringList sources; // the sources it forwards, named as on the routing page

    friend bool operator==(const RoutingArrow &, const RoutingArrow &) = default;
};

// Who sends messages to whom in a site.
struct RoutingGraph
{
    // The units in slot order, then the addresses without a unit in the order they are first met.
    QList<RoutingNode> nodes;
    // In slot order, and in entry order within a unit.
    QList<RoutingArrow> arrows;

    friend bool operator==(const RoutingGraph &, const RoutingGraph &) = default;
};

// The graph of the units of `store` (the slots that hold a unit). An entry sends to the first
// unit whose own address packs to the entry's address, as the routing page finds it. Only the
// sources the routing page shows count: the units are never given the others.
RoutingGraph BuildRoutingGraph(const TControllersConfig &store);

// The node's name in the DOT text: "u" and the slot for a unit, "x" and the address with
// underscores for an address without a unit.
QString RoutingNodeId(const RoutingNode &node);

// The graph in Graphviz's DOT language. Names come from files and may hold anything: they are
// written as quoted strings with quotes and backslashes escaped and control characters blanked.
// An address without a unit is drawn red; an arrow that forwards nothing is dashed. Each arrow
// has the id "a" and its index.
QString RoutingGraphDot(const RoutingGraph &graph);
