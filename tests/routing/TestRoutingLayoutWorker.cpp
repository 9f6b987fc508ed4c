// Laying routing graphs out beside the thread that wants them: only the graph wanted last is
// shown, a layout past the limit is given up and its result dropped, the worker goes without
// waiting for a layout, and Graphviz lays out one graph at a time however many ask.

#include "HeldLayouts.h"
#include "RoutingLayoutWorker.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

class TestRoutingLayoutWorker final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyTheGraphWantedLastIsShown();
    void layoutPastTheLimitIsGivenUpAndDropped();
    void workerGoesWhileALayoutRuns();
    void graphvizLaysOutOneGraphAtATime();
};

namespace {

// `count` units, each sending to the next `entries` round a circle; the number of units tells
// the graphs of a test apart.
RoutingGraph Ring(int count, int entries)
{
    RoutingGraph graph;
    for (int n = 0; n < count; ++n) {
        graph.nodes << RoutingNode{.slot = n,
                                   .name = QStringLiteral("Jednotka %1").arg(n),
                                   .address = QStringLiteral("10.0.0.%1").arg(n + 1),
                                   .connection = {}};
    }
    for (int n = 0; n < count; ++n) {
        for (int k = 1; k <= entries; ++k) {
            graph.arrows << RoutingArrow{.from = n,
                                         .to = (n + k) % count,
                                         .entry = k - 1,
                                         .sources = {QStringLiteral("A ALL")}};
        }
    }
    return graph;
}

QList<QSizeF> Sizes(const RoutingGraph &graph)
{
    return QList<QSizeF>(graph.nodes.size(), QSizeF(120, 36));
}

// The units of the graph each shown layout was for.
QList<qsizetype> ShownGraphs(const QSignalSpy &laidOut)
{
    QList<qsizetype> units;
    for (const QList<QVariant> &signal : laidOut)
        units << signal.at(0).value<RoutingGraph>().nodes.size();
    return units;
}

} // namespace

void TestRoutingLayoutWorker::onlyTheGraphWantedLastIsShown()
{
    HeldLayouts held;
    RoutingLayoutWorker worker;
    worker.SetLayOut(held.Function());
    worker.SetLimit(HeldLimit);
    QSignalSpy laidOut(&worker, &RoutingLayoutWorker::LaidOut);

    // While the first graph is laid out the site changes twice: the second graph is never laid
    // out, the first one's layout is dropped, the third is shown.
    worker.Want(Ring(3, 1), Sizes(Ring(3, 1)));
    QTRY_COMPARE(held.Started(), 1);
    worker.Want(Ring(4, 1), Sizes(Ring(4, 1)));
    worker.Want(Ring(5, 1), Sizes(Ring(5, 1)));
    QVERIFY(worker.Running());
    held.Release();
    QTRY_COMPARE(held.Started(), 2);
    QCOMPARE(laidOut.size(), 0);
    held.Release();
    QTRY_COMPARE(laidOut.size(), 1);
    QCOMPARE(ShownGraphs(laidOut), QList<qsizetype>{5});
    const RoutingLayout layout = laidOut.at(0).at(1).value<RoutingLayout>();
    QVERIFY(layout.ok);
    QCOMPARE(layout.nodes.size(), 5);
    QVERIFY(!worker.Running());

    // The site goes back to the graph being laid out before the one it changed to starts: that
    // layout is the one shown, and nothing else is laid out.
    worker.Want(Ring(6, 1), Sizes(Ring(6, 1)));
    QTRY_COMPARE(held.Started(), 3);
    worker.Want(Ring(7, 1), Sizes(Ring(7, 1)));
    worker.Want(Ring(6, 1), Sizes(Ring(6, 1)));
    held.Release();
    QTRY_COMPARE(laidOut.size(), 2);
    QCOMPARE(ShownGraphs(laidOut), (QList<qsizetype>{5, 6}));
    QTRY_VERIFY(!worker.Running());
    QCOMPARE(held.Started(), 3);
}

void TestRoutingLayoutWorker::layoutPastTheLimitIsGivenUpAndDropped()
{
    HeldLayouts held;
    RoutingLayoutWorker worker;
    worker.SetLayOut(held.Function());
    worker.SetLimit(std::chrono::milliseconds(1));
    QSignalSpy laidOut(&worker, &RoutingLayoutWorker::LaidOut);
    QSignalSpy givenUp(&worker, &RoutingLayoutWorker::GivenUp);

    worker.Want(Ring(3, 1), Sizes(Ring(3, 1)));
    QVERIFY(givenUp.wait());
    QCOMPARE(givenUp.size(), 1);
    // Graphviz cannot be stopped: a graph wanted now waits for it.
    worker.SetLimit(HeldLimit);
    worker.Want(Ring(4, 1), Sizes(Ring(4, 1)));
    QVERIFY(worker.Running());
    QCOMPARE(held.Started(), 1);

    // The given-up layout ends: dropped, and the one waiting starts.
    held.Release();
    QTRY_COMPARE(held.Started(), 2);
    QCOMPARE(laidOut.size(), 0);
    held.Release();
    QTRY_COMPARE(laidOut.size(), 1);
    QCOMPARE(ShownGraphs(laidOut), QList<qsizetype>{4});
    QCOMPARE(givenUp.size(), 1);

    // Given up also when the same graph is wanted again: its layout is not taken when it ends.
    worker.SetLimit(std::chrono::milliseconds(1));
    worker.Want(Ring(5, 1), Sizes(Ring(5, 1)));
    QVERIFY(givenUp.wait());
    worker.Want(Ring(5, 1), Sizes(Ring(5, 1)));
    worker.SetLimit(HeldLimit);
    held.Release();
    QTRY_COMPARE(held.Started(), 4);
    held.Release();
    QTRY_COMPARE(laidOut.size(), 2);
    QCOMPARE(ShownGraphs(laidOut), (QList<qsizetype>{4, 5}));
}

void TestRoutingLayoutWorker::workerGoesWhileALayoutRuns()
{
    HeldLayouts held;
    auto worker = std::make_unique<RoutingLayoutWorker>();
    worker->SetLayOut(held.Function());
    worker->Want(Ring(3, 1), Sizes(Ring(3, 1)));
    QTRY_COMPARE(held.Started(), 1);
    // Destroyed without waiting for the layout, which then ends touching nothing of it.
    worker.reset();
    QCOMPARE(held.Ended(), 0);
    held.Release();
    QTRY_COMPARE(held.Ended(), 1);
}

void TestRoutingLayoutWorker::graphvizLaysOutOneGraphAtATime()
{
    // Graphviz keeps a layout's state in globals: several workers laying out at once must give
    // each graph the layout it gets alone.
    const QList<RoutingGraph> graphs = {Ring(24, 4), Ring(20, 5), Ring(16, 6)};
    QList<RoutingLayout> alone;
    for (const RoutingGraph &graph : graphs) {
        alone << LayOutRoutingGraph(graph, Sizes(graph));
        QVERIFY(alone.last().ok);
    }
    for (int round = 0; round < 3; ++round) {
        std::vector<std::unique_ptr<RoutingLayoutWorker>> workers;
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (const RoutingGraph &graph : graphs) {
            workers.push_back(std::make_unique<RoutingLayoutWorker>());
            spies.push_back(
                std::make_unique<QSignalSpy>(workers.back().get(), &RoutingLayoutWorker::LaidOut));
            workers.back()->Want(graph, Sizes(graph));
        }
        for (qsizetype g = 0; g < graphs.size(); ++g) {
            QTRY_COMPARE(spies[g]->size(), 1);
            const RoutingLayout layout = spies[g]->at(0).at(1).value<RoutingLayout>();
            QVERIFY(layout.ok);
            QCOMPARE(layout.size, alone[g].size);
            QCOMPARE(layout.nodes, alone[g].nodes);
            for (qsizetype a = 0; a < layout.arrows.size(); ++a) {
                QCOMPARE(layout.arrows[a].curve, alone[g].arrows[a].curve);
                QCOMPARE(layout.arrows[a].label, alone[g].arrows[a].label);
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestRoutingLayoutWorker)
#include "TestRoutingLayoutWorker.moc"
