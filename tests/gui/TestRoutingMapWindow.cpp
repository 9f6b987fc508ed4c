// "Mapa smerovania": the window draws the site's units and arrows, follows the site, picks a unit
// on a click and exports what it shows. It answers while Graphviz lays the map out, shows only
// the newest map, gives up a layout that takes too long and can be closed at any time.

#include "FileDialogs.h"
#include "HeldLayouts.h"
#include "IpAddressText.h"
#include "RoutingLayoutWorker.h"
#include "RoutingMapItem.h"
#include "RoutingMapView.h"
#include "RoutingMapWindow.h"
#include "WindowDriver.h"

#include <QFile>
#include <QGraphicsScene>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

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

// Three units; the first sends to the third and to 10.7.7.7, which no unit has: four boxes.
void FillSite(WindowDriver &w)
{
    FillEditorUnits(w, 3); // own addresses 10.1.0.1 to 10.1.0.3
    TControllersConfig &store = w.Store();
    store.SetCurrentIndex(0);
    store.set_router_address(0, {PackedIp(u"10.1.0.3"), 50004, 2, 0});
    store.set_router_address(1, {PackedIp(u"10.7.7.7"), 50004, 9, 0});
    store.set_router_routes(0, 3); // A ALL through both entries, GA 00 through the first
    store.set_router_routes(1, 1);
    w.Site().FieldEdited(0, RoutingSection);
}

// The map opened from the menu, drawn by Graphviz; what is laid out next is held.
RoutingMapWindow *OpenMap(WindowDriver &w, const HeldLayouts &held)
{
    w.Find<QAction>("RoutingMap")->trigger();
    RoutingMapWindow *map = w.Form().RoutingMap();
    if (!map || !QTest::qWaitForWindowExposed(map) ||
        !QTest::qWaitFor([map] { return Items(map).nodes.size() == 4; }))
        return nullptr;
    map->Layouts().SetLayOut(held.Function());
    map->Layouts().SetLimit(HeldLimit);
    return map;
}

// The unit of `slot` takes the name, as a page would give it.
void Rename(WindowDriver &w, int slot, const QString &name)
{
    w.Store().SetCurrentIndex(slot);
    w.Store().set_location(name);
    w.Site().RecordChanged(slot);
}

QStringList ShownNames(RoutingMapWindow *map)
{
    QStringList names;
    for (const RoutingMapItem *node : Items(map).nodes)
        names << map->Graph().nodes[node->NodeIndex()].name;
    names.sort();
    return names;
}

QLabel *Message(RoutingMapWindow *map)
{
    return map->findChild<QLabel *>(QStringLiteral("LabelMapMessage"));
}

} // namespace

class TestRoutingMapWindow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mapShowsTheSiteAndPicksAUnit();
    void windowAnswersWhileLaidOutAndShowsTheNewestMap();
    void slowLayoutIsGivenUp_data();
    void slowLayoutIsGivenUp();
    void closingWhileLaidOut();
};

void TestRoutingMapWindow::mapShowsTheSiteAndPicksAUnit()
{
    WindowDriver w;
    QVERIFY(w.WaitShown());
    FillSite(w);

    w.Find<QAction>("RoutingMap")->trigger();
    RoutingMapWindow *map = w.Form().RoutingMap();
    QVERIFY(map);
    QVERIFY(QTest::qWaitForWindowExposed(map));
    QCOMPARE(map->windowTitle(), QStringLiteral("Mapa smerovania"));
    QVERIFY(!map->isModal());
    // Laid out beside the window.
    QTRY_COMPARE(Items(map).nodes.size(), 4); // three units and 10.7.7.7
    Drawn drawn = Items(map);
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

void TestRoutingMapWindow::windowAnswersWhileLaidOutAndShowsTheNewestMap()
{
    WindowDriver w;
    QVERIFY(w.WaitShown());
    FillSite(w);
    HeldLayouts held;
    RoutingMapWindow *map = OpenMap(w, held);
    QVERIFY(map);
    const QStringList before = ShownNames(map);

    // While Graphviz works the window shows the map it has and does what it is asked.
    Rename(w, 1, QStringLiteral("Sklad"));
    QTRY_COMPARE(held.Started(), 1);
    QCOMPARE(ShownNames(map), before);
    RoutingMapView *view = map->View();
    const qreal scale = view->Scale();
    QTest::mouseClick(map->findChild<QPushButton *>("ButtonZoomIn"), Qt::LeftButton);
    QVERIFY(view->Scale() > scale);
    w.SelectLine(0);
    for (RoutingMapItem *node : Items(map).nodes) {
        if (SlotOfNode(map, node) == 2) {
            view->centerOn(node);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->mapFromScene(node->sceneBoundingRect().center()));
        }
    }
    QCOMPARE(w.CurrentLine(), 2);

    // The site changes again meanwhile: the map laid out first is never shown.
    Rename(w, 2, QStringLiteral("Kancelárie"));
    held.Release();
    QTRY_COMPARE(held.Started(), 2);
    QCOMPARE(ShownNames(map), before);
    held.Release();
    QTRY_COMPARE(ShownNames(map),
                 (QStringList{QString(), QStringLiteral("Jednotka 0"), QStringLiteral("Kancelárie"),
                              QStringLiteral("Sklad")}));
    QVERIFY(Message(map)->isHidden());
}

void TestRoutingMapWindow::slowLayoutIsGivenUp_data()
{
    QTest::addColumn<bool>("mapBefore");
    QTest::addColumn<QString>("message");
    QTest::newRow("a map shown")
        << true
        << QStringLiteral("Rozloženie mapy trvá príliš dlho; zobrazuje sa predchádzajúca mapa, "
                          "ktorá už nemusí zodpovedať lokalite.");
    QTest::newRow("the first map")
        << false << QStringLiteral("Rozloženie mapy trvá príliš dlho; mapu nemožno zobraziť.");
}

void TestRoutingMapWindow::slowLayoutIsGivenUp()
{
    QFETCH(bool, mapBefore);
    QFETCH(QString, message);
    WindowDriver w;
    QVERIFY(w.WaitShown());
    FillSite(w);
    HeldLayouts held;
    std::unique_ptr<RoutingMapWindow> own;
    RoutingMapWindow *map = nullptr;
    if (mapBefore) {
        map = OpenMap(w, held);
        QVERIFY(map);
        map->Layouts().SetLimit(std::chrono::milliseconds(1));
        Rename(w, 1, QStringLiteral("Sklad"));
    } else {
        own = std::make_unique<RoutingMapWindow>(w.Site());
        map = own.get();
        map->Layouts().SetLayOut(held.Function());
        map->Layouts().SetLimit(std::chrono::milliseconds(1));
        map->show();
    }
    const QStringList before = ShownNames(map);

    QTRY_VERIFY(Message(map)->isVisible());
    QCOMPARE(Message(map)->text(), message);
    QCOMPARE(ShownNames(map), before);
    // The window stays usable.
    const qreal scale = map->View()->Scale();
    QTest::mouseClick(map->findChild<QPushButton *>("ButtonZoomIn"), Qt::LeftButton);
    QVERIFY(map->View()->Scale() > scale);

    // The given-up layout ends at last: it is not shown.
    held.Release();
    QTRY_COMPARE(held.Ended(), 1);
    QTRY_VERIFY(!map->Layouts().Running());
    QCOMPARE(ShownNames(map), before);
    QVERIFY(Message(map)->isVisible());

    // The next change is laid out again, and its map replaces the message.
    map->Layouts().SetLimit(HeldLimit);
    Rename(w, 0, QStringLiteral("Hala"));
    QTRY_COMPARE(held.Started(), 2);
    held.Release();
    QTRY_VERIFY(ShownNames(map).contains(QStringLiteral("Hala")));
    QVERIFY(Message(map)->isHidden());
}

void TestRoutingMapWindow::closingWhileLaidOut()
{
    WindowDriver w;
    QVERIFY(w.WaitShown());
    FillSite(w);
    HeldLayouts held;

    // Closed while the site's change is laid out: the map is there when it is opened again.
    RoutingMapWindow *map = OpenMap(w, held);
    QVERIFY(map);
    Rename(w, 1, QStringLiteral("Sklad"));
    QTRY_COMPARE(held.Started(), 1);
    QTest::mouseClick(map->findChild<QPushButton *>("ButtonCloseMap"), Qt::LeftButton);
    QVERIFY(!map->isVisible());
    held.Release();
    QTRY_COMPARE(held.Ended(), 1);
    w.Find<QAction>("RoutingMap")->trigger();
    QCOMPARE(w.Form().RoutingMap(), map);
    QTRY_VERIFY(ShownNames(map).contains(QStringLiteral("Sklad")));

    // Destroyed while a layout runs: it goes at once, and the layout ends touching nothing of it.
    auto own = std::make_unique<RoutingMapWindow>(w.Site());
    own->Layouts().SetLayOut(held.Function());
    own->Layouts().SetLimit(HeldLimit);
    own->show();
    QTRY_COMPARE(held.Started(), 2);
    own.reset();
    QCOMPARE(held.Ended(), 1);
    held.Release();
    QTRY_COMPARE(held.Ended(), 2);
}

QTEST_MAIN(TestRoutingMapWindow)
#include "TestRoutingMapWindow.moc"
