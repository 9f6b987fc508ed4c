#pragma once

#include "RoutingLayout.h"

#include <QWidget>

#include <optional>

class QGraphicsScene;
class QLabel;
class QPushButton;
class RoutingLayoutWorker;
class RoutingMapView;
class SiteModel;

// "Mapa smerovania": who sends messages to whom in the site, laid out by Graphviz. Each unit is
// a box with its name and own address, each destination entry in use an arrow labelled with the
// number of sources it forwards (the tooltip names them); an address no unit of the site has is
// a red box. The map follows the site as it changes; a click on a unit's box shows the unit in
// the editor. "Exportovať..." saves the map as PNG, SVG or PDF, drawn as here.
//
// Graphviz lays the map out beside the window, which answers meanwhile and shows the last map
// until the new one is ready. A layout that takes too long is given up with a line above the map.
class RoutingMapWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RoutingMapWindow)

public:
    explicit RoutingMapWindow(SiteModel &site, QWidget *parent = nullptr);
    ~RoutingMapWindow() override;

    // The graph the map shows.
    const RoutingGraph &Graph() const { return graph; }
    RoutingMapView *View() const { return ViewRoutingMap; }
    RoutingLayoutWorker &Layouts() const { return *layouts; }

Q_SIGNALS:
    // A click on the box of the unit of `slot`: it is to be shown in the editor.
    void UnitChosen(int slot);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Lays the map out again when the site's routing looks different than wanted last.
    void Follow();
    void ShowMap(const RoutingGraph &laidOut, const RoutingLayout &placed);
    void OnLayoutGivenUp();
    void OnButtonExportClick();

    SiteModel &site;
    RoutingGraph graph; // what the scene shows, with its layout
    RoutingLayout layout;
    std::optional<RoutingGraph> wanted; // laid out last or being laid out
    RoutingLayoutWorker *layouts;
    QLabel *LabelMapMessage;
    QGraphicsScene *scene;
    RoutingMapView *ViewRoutingMap;
    QPushButton *ButtonZoomIn;
    QPushButton *ButtonZoomOut;
    QPushButton *ButtonExportMap;
    QPushButton *ButtonCloseMap;
};
