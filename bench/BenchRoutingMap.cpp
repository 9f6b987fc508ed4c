// "Mapa smerovania" of a full site: 64 units, each sending through all 16 entries to the next
// 16 units with every shown route line in use. The layout as the window and the exports make it
// (the boxes' sizes in the map's font, then Graphviz), median of the rounds, beside the limit
// after which the window gives a layout up. Then the window itself: from a change of the site to
// the new map shown, and the longest stall of its event loop meanwhile (the largest gap of a 5 ms
// timer beyond its interval). A layout that fails or is given up prints n/a.

#include "BenchMedian.h"
#include "ControllersConfig.h"
#include "EventLoopStall.h"
#include "IpAddressText.h"
#include "RouteSource.h"
#include "RoutedSite.h"
#include "RoutingLayoutWorker.h"
#include "RoutingMapDrawing.h"
#include "RoutingMapView.h"
#include "RoutingMapWindow.h"
#include "ScopedCurrentSlot.h"
#include "SiteModel.h"
#include "UnitPort.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int Entries = 16;

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    SiteModel site;
    FillRoutedSite(site.Store(), Entries);
    const RoutingGraph graph = BuildRoutingGraph(site.Store());
    std::printf("units: %lld, arrows: %lld\n", qlonglong(graph.nodes.size()),
                qlonglong(graph.arrows.size()));

    bool laidOut = true;
    RoutingLayout layout;
    const double layoutUs = MedianMicroseconds(rounds, [&] {
        layout = LayOutRoutingMap(graph);
        laidOut = laidOut && layout.ok;
    });
    if (laidOut) {
        std::printf("layout of 64 units x 16 entries, median of %d: %.3f s\n", rounds,
                    layoutUs / 1e6);
        std::printf("map size: %.0f x %.0f pt\n", layout.size.width(), layout.size.height());
    } else {
        std::printf("layout of 64 units x 16 entries, median of %d: n/a s\n", rounds);
    }
    std::printf("give-up limit: %.3f s\n", double(RoutingLayoutLimit.count()) / 1000);

    // The window: each round renames a unit, which the map follows.
    RoutingMapWindow window(site);
    bool givenUp = false;
    QObject::connect(&window.Layouts(), &RoutingLayoutWorker::GivenUp, [&] { givenUp = true; });
    EventLoopStall stall;
    const auto shownName = [&window] {
        for (const RoutingNode &node : window.Graph().nodes) {
            if (node.slot == 0)
                return node.name;
        }
        return QString();
    };
    std::vector<double> shown;
    window.show();
    QCoreApplication::processEvents();
    stall.Restart();
    for (int round = 0; round <= rounds && !givenUp; ++round) {
        const QString name = QStringLiteral("Hala %1").arg(round);
        {
            const ScopedCurrentSlot current(site.Store(), 0);
            site.Store().set_location(name);
        }
        QElapsedTimer took;
        took.start();
        site.RecordChanged(0);
        while (shownName() != name && !givenUp)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // The first round opens the window: its stall is not the layout's.
        if (round == 0)
            stall.Restart();
        else
            shown.push_back(double(took.nsecsElapsed()) / 1e6);
    }
    if (givenUp || shown.empty()) {
        std::printf("window, site change to map shown: n/a ms\n");
        std::printf("window event loop longest stall while laid out: n/a ms\n");
        return 0;
    }
    std::printf("window, site change to map shown, median of %d: %.0f ms\n", rounds, Median(shown));
    std::printf("window event loop longest stall while laid out: %.1f ms\n", stall.LongestMs());
    return 0;
}
