#include "RoutingMapView.h"

#include "RoutingMapItem.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal MinimumScale = 0.1;
constexpr qreal MaximumScale = 8;

} // namespace

RoutingMapView::RoutingMapView(QWidget *parent) : QGraphicsView(parent)
{
    setDragMode(QGraphicsView::ScrollHandDrag);
    setRenderHint(QPainter::Antialiasing);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setResizeAnchor(QGraphicsView::AnchorViewCenter);
    setBackgroundBrush(Qt::white);
}

void RoutingMapView::Zoom(qreal factor)
{
    const qreal scale = std::clamp(Scale() * factor, MinimumScale, MaximumScale);
    setTransform(QTransform::fromScale(scale, scale));
}

void RoutingMapView::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    // One notch of a wheel (120) zooms by a fifth.
    Zoom(std::pow(1.2, event->angleDelta().y() / 120.0));
    event->accept();
}

void RoutingMapView::mousePressEvent(QMouseEvent *event)
{
    pressedAt = event->position().toPoint();
    QGraphicsView::mousePressEvent(event);
}

void RoutingMapView::mouseReleaseEvent(QMouseEvent *event)
{
    QGraphicsView::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    if (event->button() != Qt::LeftButton ||
        (at - pressedAt).manhattanLength() >= QApplication::startDragDistance())
        return;
    for (QGraphicsItem *item : items(at)) {
        if (const auto *mapItem = qgraphicsitem_cast<RoutingMapItem *>(item);
            mapItem && mapItem->NodeIndex() >= 0) {
            Q_EMIT NodeClicked(mapItem->NodeIndex());
            return;
        }
    }
}
