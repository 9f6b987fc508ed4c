#pragma once

#include <QGraphicsView>
#include <QPoint>

// The view of the routing map: dragging pans, Ctrl with the wheel zooms around the mouse, and
// a click (a press and a release without dragging) on a unit's box picks it.
class RoutingMapView final : public QGraphicsView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RoutingMapView)

public:
    explicit RoutingMapView(QWidget *parent = nullptr);

    // Multiplies the scale by `factor`, kept between a tenth and eight times.
    void Zoom(qreal factor);
    qreal Scale() const { return transform().m11(); }

Q_SIGNALS:
    // The box of the graph's node `node` was clicked.
    void NodeClicked(int node);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPoint pressedAt;
};
