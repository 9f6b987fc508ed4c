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

// How many rows the arrows of a map may cross in all before the rows are taken by hops
// (RoutingRows). Graphviz lays out hidden points for every row an arrow crosses, and its work
// grows faster than their number: 64 units with 8 entries each made 8,000 points and took 8 s
// in one row per unit, 800 points and a tenth of a second in rows by hops.
inline constexpr int RoutingRowCrossingLimit = 1000;

// The row of each node on the map, 0 at the top; Graphviz is asked to keep only the arrows into a
// later row pointing down. The nodes are taken in order of how many arrows they are from a unit
// that no unit sends to (or from the first unit in slot order that none of those reaches), then
// in node order; an arrow to a later node goes down, and each node goes right below the lowest
// node sending to it from before. That is Graphviz's own kind of picture, a chain where units
// pass messages on. In a site whose units send to many others it is one long chain, a row per
// unit, with arrows across most of them: when those come to more than RoutingRowCrossingLimit,
// the row is the number of arrows from the top (64 units with 16 entries each: from 14,400
// crossings, minutes of Graphviz's work, to 850).
QList<int> RoutingRows(const RoutingGraph &graph);

// The node's name in the DOT text: "u" and the slot for a unit, "x" and the address with
// underscores for an address without a unit.
QString RoutingNodeId(const RoutingNode &node);

// The graph in Graphviz's DOT language. Names come from files and may hold anything: they are
// written as quoted strings with quotes and backslashes escaped and control characters blanked.
// An address without a unit is drawn red; an arrow that forwards nothing is dashed. Each arrow
// has the id "a" and its index. An arrow that does not go into a later row (RoutingRows) leaves
// the rows alone (constraint=false), and its number of sources is an external label (xlabel):
// a label inside the layout gets room of its own between two rows, which such an arrow may not
// have.
QString RoutingGraphDot(const RoutingGraph &graph);
