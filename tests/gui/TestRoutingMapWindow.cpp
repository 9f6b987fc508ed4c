// "Mapa smerovania": the window draws the site's units and arrows, follows the site, picks a unit
// on a click and exports what it shows.

#include "FileDialogs.h"
#include "IpAddressText.h"
#include "RoutingMapItem.h"
#include "RoutingMapView.h"
#include "RoutingMapWindow.h"
#include "WindowDriver.h"

#include <QFile>
#include <QGraphicsScene>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The boxes of the map by the slot of their unit (-1 for an address without a unit), and the
// arrows.
struct Drawn
{
    QList<RoutingMapItem *> nodes;
    QList<RoutingMapItem *> arrows;
};

Drawn Items(RoutingMapWindow *map)
{
    Drawn drawn;
    for (QGraphicsItem *item : map->View()->scene()->items(Qt::AscendingOrder)) {
        if (auto *mapItem = qgraphicsitem_cast<RoutingMapItem *>(item))
            (mapItem->NodeIndex() >= 0 ? drawn.nodes : drawn.arrows) << mapItem;
    }
    return drawn;
}

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int SlotOfNode(RoutingMapWindow *map, const RoutingMapItem *item)
{
    return map->Graph().nodes[item->NodeIndex()].slot;
}

} // namespace

class TestRoutingMapWindow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mapShowsTheSiteAndPicksAUnit();
};

void TestRoutingMapWindow::mapShowsTheSiteAndPicksAUnit()
{
    WindowDriver w;
    QVERIFY(w.WaitShown());
    FillEditorUnits(w, 3); // own addresses 10.1.0.1 to 10.1.0.3
    TControllersConfig &store = w.Store();
    store.SetCurrentIndex(0);
    store.set_router_address(0, {PackedIp(u"10.1.0.3"), 50004, 2, 0});
    store.set_router_address(1, {PackedIp(u"10.7.7.7"), 50004, 9, 0});
    store.set_router_routes(0, 3); // A ALL through both entries, GA 00 through the first
    store.set_router_routes(1, 1);
    w.Site().FieldEdited(0, RoutingSection);

    w.Find<QAction>("RoutingMap")->trigger();
    RoutingMapWindow *map = w.Form().RoutingMap();
    QVERIFY(map);
    QVERIFY(QTest::qWaitForWindowExposed(map));
    QCOMPARE(map->windowTitle(), QStringLiteral("Mapa smerovania"));
    QVERIFY(!map->isModal());
    Drawn drawn = Items(map);
    QCOMPARE(drawn.nodes.size(), 4); // three units and 10.7.7.7
    QCOMPARE(drawn.arrows.size(), 2);
    QCOMPARE(drawn.arrows[0]->toolTip(), QStringLiteral("Jednotka 0 10.1.0.1 → Jednotka 2 "
                                                        "10.1.0.3\nA ALL, GA 00"));
    QCOMPARE(map->Graph().nodes[3].address, QStringLiteral("10.7.7.7"));
    QVERIFY(map->Graph().nodes[3].IsUnknown());

    // A click on a unit's box makes it the editor's; the red box of an address picks nothing.
    w.SelectLine(0);
    RoutingMapView *view = map->View();
    const auto click = [view](RoutingMapItem *item) {
        view->centerOn(item);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->mapFromScene(item->sceneBoundingRect().center()));
    };
    for (RoutingMapItem *node : drawn.nodes) {
        if (SlotOfNode(map, node) == -1)
            click(node);
    }
    QCOMPARE(w.CurrentLine(), 0);
    for (RoutingMapItem *node : drawn.nodes) {
        if (SlotOfNode(map, node) == 2)
            click(node);
    }
    QCOMPARE(w.CurrentLine(), 2);
    QCOMPARE(w.Store().CurrentIndex(), 2);
    QCOMPARE(w.Find<QLineEdit>("EditLocation")->text(), QStringLiteral("Jednotka 2"));

    // The map follows an edit on a page as it is made: unit 2 takes the own address 10.7.7.7,
    // the red box goes, and unit 0's entry that named unit 2 follows it.
    QApplication::setActiveWindow(&w.Form());
    QTRY_COMPARE(QApplication::activeWindow(), &w.Form());
    w.Type("EditAddress", QStringLiteral("10.7.7.7"));
    QTRY_COMPARE(Items(map).nodes.size(), 3);
    drawn = Items(map);
    for (RoutingMapItem *node : drawn.nodes) {
        if (SlotOfNode(map, node) == 2)
            QCOMPARE(map->Graph().nodes[node->NodeIndex()].address, QStringLiteral("10.7.7.7"));
    }
    // The name as the list and the table see it.
    w.Type("EditLocation", QStringLiteral("Nová"));
    const auto nameOfUnit2 = [map] {
        for (const auto &node : map->Graph().nodes) {
            if (node.slot == 2)
                return node.name;
        }
        return QString();
    };
    QTRY_COMPARE(nameOfUnit2(), QStringLiteral("Nová"));

    // Zoom by the buttons and by Ctrl with the wheel.
    const qreal scale = view->Scale();
    QTest::mouseClick(map->findChild<QPushButton *>("ButtonZoomIn"), Qt::LeftButton);
    QVERIFY(view->Scale() > scale);
    QTest::mouseClick(map->findChild<QPushButton *>("ButtonZoomOut"), Qt::LeftButton);
    QCOMPARE(view->Scale(), scale);
    QWheelEvent wheel(QPointF(10, 10), view->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    QVERIFY(view->Scale() < scale);

    // Exported as shown, in the format of the name; a name without one gets PNG.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const char *name : {"mapa.pdf", "mapa.svg", "mapa"}) {
        SetNextFileName(dir.filePath(QString::fromLatin1(name)));
        QTest::mouseClick(map->findChild<QPushButton *>("ButtonExportMap"), Qt::LeftButton);
    }
    QCOMPARE(FileBytes(dir.filePath(QStringLiteral("mapa.pdf"))).left(5), QByteArray("%PDF-"));
    QVERIFY(QString::fromUtf8(FileBytes(dir.filePath(QStringLiteral("mapa.svg"))))
                .contains(QStringLiteral(">Nová<")));
    QImage png;
    QVERIFY(png.load(dir.filePath(QStringLiteral("mapa.png")), "PNG"));
    QVERIFY(png.width() > 100);
}

QTEST_MAIN(TestRoutingMapWindow)
#include "TestRoutingMapWindow.moc"
