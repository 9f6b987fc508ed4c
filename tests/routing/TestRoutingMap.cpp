// The routing map of a site: its nodes and arrows as DOT text, their rows, and their layout by
// Graphviz.

#include "ControllersConfig.h"
#include "IpAddressText.h"
#include "RoutingLayout.h"

#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

class TestRoutingMap final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dotShowsUnitsArrowsAndUnknownAddresses();
    void rowsFollowTheArrows_data();
    void rowsFollowTheArrows();
    void layoutPlacesArrowsBetweenTheirBoxes();
    void denseSiteIsLaidOutInRowsByHops();
};

namespace {

constexpr quint16 MessagePort = 50004;

void AddUnit(TControllersConfig &store, int slot, const QString &name, const QString &ownAddress)
{
    store.SetCurrentIndex(slot);
    store.set_ip_address(QStringLiteral("192.168.0.%1").arg(slot + 1));
    store.set_ip_port(50000);
    store.set_cu_ip_addr_plain(ownAddress);
    store.set_location(name);
    for (int entry = 0; entry < UnitTableSize; ++entry)
        store.set_router_address(entry, {0, 0, UnitTableEntry::EmptyEntryIndex, 0});
}

// Entry `entry` of the current unit sends to `address`; `sources` are sent through it.
void SendTo(TControllersConfig &store, int entry, const QString &address, int index,
            const QList<int> &sources)
{
    store.set_router_address(entry, {PackedIp(address), MessagePort, quint8(index), 0});
    for (const int source : sources)
        store.set_router_routes(source, quint16(store.router_routes(source) | 1u << entry));
}

// Three units; the first sends to the second and to an address no unit has, the second to that
// address too and back to the first. A slot with an own address and no connection address is
// no unit of the site: sending to it is sending to an unknown address.
std::unique_ptr<TControllersConfig> SmallSite()
{
    auto store = std::make_unique<TControllersConfig>();
    // An ampersand is no start of an entity: "&lt;" stays as typed.
    AddUnit(*store, 0, QStringLiteral("Hala A &lt;"), QStringLiteral("10.1.0.1"));
    SendTo(*store, 0, QStringLiteral("10.1.0.2"), 1, {0, 4, 29});
    SendTo(*store, 3, QStringLiteral("10.1.0.99"), 9, {});
    // Names come from files: quotes, backslashes and line breaks must not break the DOT text.
    AddUnit(*store, 1, QStringLiteral("Sklad \"B\"\\\nrampa"), QStringLiteral("10.1.0.2"));
    // A controller source is never sent to the unit: it does not count.
    SendTo(*store, 0, QStringLiteral("10.1.0.99"), 7, {1, 81});
    SendTo(*store, 1, QStringLiteral("10.1.0.1"), 0, {80});
    SendTo(*store, 2, QStringLiteral("10.1.0.3"), 5, {16});
    AddUnit(*store, 4, QString(), QString()); // never read: no name, no own address
    store->SetCurrentIndex(5);
    store->set_cu_ip_addr_plain(QStringLiteral("10.1.0.3"));
    return store;
}

QString OwnAddress(int slot)
{
    return QStringLiteral("10.0.0.%1").arg(slot + 1);
}

// `units` units, each sending through its first `entries` entries to the units after it in slot
// order, round to the first: each forwards one source through each entry.
std::unique_ptr<TControllersConfig> RingSite(int units, int entries)
{
    auto store = std::make_unique<TControllersConfig>();
    for (int slot = 0; slot < units; ++slot) {
        AddUnit(*store, slot, QStringLiteral("Jednotka %1").arg(slot), OwnAddress(slot));
        for (int k = 0; k < entries; ++k) {
            const int to = (slot + k + 1) % units;
            SendTo(*store, k, OwnAddress(to), to, {k});
        }
    }
    return store;
}

// A graph of `count` nodes and the arrows between them, as (from, to).
RoutingGraph Graph(int count, const QList<QPair<int, int>> &arrows)
{
    RoutingGraph graph;
    for (int n = 0; n < count; ++n)
        graph.nodes << RoutingNode{
            .slot = n, .name = {}, .address = OwnAddress(n), .connection = {}};
    for (const auto &[from, to] : arrows)
        graph.arrows << RoutingArrow{.from = from, .to = to, .entry = 0, .sources = {}};
    return graph;
}

} // namespace

void TestRoutingMap::dotShowsUnitsArrowsAndUnknownAddresses()
{
    const RoutingGraph graph = BuildRoutingGraph(*SmallSite());
    QCOMPARE(RoutingGraphDot(graph),
             QStringLiteral("digraph \"Mapa smerovania\" {\n"
                            "  node [shape=box, fontname=\"Sans\", fontsize=12];\n"
                            "  edge [fontname=\"Sans\", fontsize=11];\n"
                            "  u0 [label=\"Hala A &amp;lt;\\n10.1.0.1\"];\n"
                            "  u1 [label=\"Sklad \\\"B\\\"\\\\ rampa\\n10.1.0.2\"];\n"
                            "  u4 [label=\"192.168.0.5\"];\n"
                            "  x10_1_0_99 [label=\"10.1.0.99\", color=red, fontcolor=red];\n"
                            "  x10_1_0_3 [label=\"10.1.0.3\", color=red, fontcolor=red];\n"
                            "  u0 -> u1 [id=\"a0\", label=\"3\", tooltip=\"A ALL, GA 03, A 12\"];\n"
                            "  u0 -> x10_1_0_99 [id=\"a1\", label=\"0\", style=dashed];\n"
                            "  u1 -> x10_1_0_99 [id=\"a2\", label=\"1\", tooltip=\"GA 00\"];\n"
                            "  u1 -> u0 [id=\"a3\", xlabel=\"1\", constraint=false, "
                            "tooltip=\"A 63\"];\n"
                            "  u1 -> x10_1_0_3 [id=\"a4\", label=\"1\", tooltip=\"GA 15\"];\n"
                            "}\n"));
    QCOMPARE(graph.arrows[0].entry, 0);
    QCOMPARE(graph.arrows[1].entry, 3);
    QCOMPARE(graph.nodes[1].slot, 1);
    QVERIFY(graph.nodes[3].IsUnknown());
}

void TestRoutingMap::rowsFollowTheArrows_data()
{
    QTest::addColumn<RoutingGraph>("graph");
    QTest::addColumn<QList<int>>("rows");

    // Graphviz's own kind of picture: who passes messages on is below who sends to it.
    QTest::newRow("units passing on round a circle")
        << Graph(3, {{0, 1}, {1, 2}, {2, 0}}) << QList<int>{0, 1, 2};
    QTest::newRow("a unit below the lowest of those sending to it")
        << Graph(4, {{0, 1}, {1, 2}, {0, 2}, {2, 3}, {3, 1}}) << QList<int>{0, 1, 2, 3};
    // A unit that nobody sends to starts at the top; one nobody reaches starts a row 0 of its
    // own.
    QTest::newRow("tops") << Graph(5, {{1, 0}, {0, 2}, {3, 4}, {4, 3}})
                          << QList<int>{1, 0, 2, 0, 1};
    // 64 units each sending to the next 16: one chain of 64 rows would have the arrows cross
    // 14,000 rows; the rows by hops from the first unit are five.
    QList<QPair<int, int>> dense;
    QList<int> hops;
    for (int from = 0; from < 64; ++from) {
        for (int k = 1; k <= 16; ++k)
            dense << QPair<int, int>(from, (from + k) % 64);
        hops << (from + 15) / 16;
    }
    QTest::newRow("64 units sending to 16 each") << Graph(64, dense) << hops;
}

void TestRoutingMap::rowsFollowTheArrows()
{
    QFETCH(RoutingGraph, graph);
    QFETCH(QList<int>, rows);
    QCOMPARE(RoutingRows(graph), rows);
    // Only the arrows into a later row hold the rows, and they carry their label into the
    // layout; the others are placed around them.
    const QString dot = RoutingGraphDot(graph);
    for (qsizetype a = 0; a < graph.arrows.size(); ++a) {
        const bool down = rows[graph.arrows[a].to] > rows[graph.arrows[a].from];
        const QString line =
            dot.section(u'\n', int(a + graph.nodes.size() + 3), int(a + graph.nodes.size() + 3));
        QVERIFY2(line.contains(QStringLiteral("id=\"a%1\"").arg(a)), qPrintable(line));
        QCOMPARE(line.contains(QStringLiteral(", label=")), down);
        QCOMPARE(line.contains(QStringLiteral("constraint=false")), !down);
    }
}

void TestRoutingMap::layoutPlacesArrowsBetweenTheirBoxes()
{
    // Graphviz's plugin configuration is not needed: the "dot" engine is built in.
    QTemporaryDir noPlugins;
    QVERIFY(noPlugins.isValid());
    qputenv("GVBINDIR", noPlugins.path().toLocal8Bit());

    const RoutingGraph graph = BuildRoutingGraph(*SmallSite());
    QList<QSizeF> sizes(graph.nodes.size(), QSizeF(150, 40));
    const RoutingLayout layout = LayOutRoutingGraph(graph, sizes);
    QVERIFY(layout.ok);
    QCOMPARE(layout.nodes.size(), graph.nodes.size());
    QCOMPARE(layout.arrows.size(), graph.arrows.size());

    const QRectF drawing(QPointF(0, 0), layout.size);
    for (qsizetype n = 0; n < layout.nodes.size(); ++n) {
        const QRectF box = layout.nodes[n];
        QVERIFY2(box.width() > 149.9 && box.height() > 39.9, qPrintable(QString::number(n)));
        QVERIFY(drawing.adjusted(-1, -1, 1, 1).contains(box));
        for (qsizetype other = 0; other < n; ++other)
            QVERIFY(!box.intersects(layout.nodes[other]));
    }
    // Each arrow starts at its unit's box and its head ends at the destination's box.
    const auto near = [](const QRectF &box, QPointF p) {
        return box.adjusted(-3, -3, 3, 3).contains(p);
    };
    for (qsizetype a = 0; a < graph.arrows.size(); ++a) {
        const RoutingLayout::Arrow &arrow = layout.arrows[a];
        QVERIFY(arrow.curve.size() >= 4);
        QCOMPARE((arrow.curve.size() - 1) % 3, 0);
        QVERIFY2(near(layout.nodes[graph.arrows[a].from], arrow.curve.first()),
                 qPrintable(QString::number(a)));
        QVERIFY2(near(layout.nodes[graph.arrows[a].to], arrow.head),
                 qPrintable(QString::number(a)));
        QVERIFY(drawing.adjusted(-1, -1, 1, 1).contains(arrow.label));
    }
    // Graphviz puts the sending unit above the unit it sends to (y grows downwards).
    QVERIFY(layout.nodes[0].top() < layout.nodes[3].top());
}

void TestRoutingMap::denseSiteIsLaidOutInRowsByHops()
{
    // Graphviz on its own made a row of every unit here, and minutes of work.
    const RoutingGraph graph = BuildRoutingGraph(*RingSite(64, 16));
    QCOMPARE(graph.arrows.size(), 64 * 16);
    const RoutingLayout layout = LayOutRoutingGraph(graph, QList<QSizeF>(64, QSizeF(150, 40)));
    QVERIFY(layout.ok);
    const QList<int> rows = RoutingRows(graph);
    QMap<int, qreal> topOfRow;
    for (qsizetype n = 0; n < graph.nodes.size(); ++n) {
        const auto known = topOfRow.constFind(rows[n]);
        if (known == topOfRow.cend())
            topOfRow.insert(rows[n], layout.nodes[n].top());
        else
            QCOMPARE(layout.nodes[n].top(), *known);
    }
    QCOMPARE(topOfRow.size(), 5);
    const QList<qreal> tops = topOfRow.values();
    QVERIFY(std::is_sorted(tops.cbegin(), tops.cend()));
    for (qsizetype a = 0; a < graph.arrows.size(); ++a) {
        const RoutingLayout::Arrow &arrow = layout.arrows[a];
        QVERIFY2(layout.nodes[graph.arrows[a].from]
                     .adjusted(-3, -3, 3, 3)
                     .contains(arrow.curve.value(0, QPointF(-100, -100))),
                 qPrintable(QString::number(a)));
        QVERIFY2(layout.nodes[graph.arrows[a].to].adjusted(-3, -3, 3, 3).contains(arrow.head),
                 qPrintable(QString::number(a)));
    }
}

QTEST_GUILESS_MAIN(TestRoutingMap)
#include "TestRoutingMap.moc"
