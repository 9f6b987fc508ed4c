#include "RoutingMapWindow.h"

#include "DialogFlags.h"
#include "ErrorDlg.h"
#include "FileDialogs.h"
#include "MessageBox.h"
#include "RoutingLayoutWorker.h"
#include "RoutingMapDrawing.h"
#include "RoutingMapExport.h"
#include "RoutingMapItem.h"
#include "RoutingMapView.h"
#include "SiteModel.h"
#include "UiFont.h"

#include <QApplication>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr qreal ZoomStep = 1.25;

} // namespace

RoutingMapWindow::RoutingMapWindow(SiteModel &site, QWidget *parent)
    : QWidget(parent, DialogWindowFlags), site(site), layouts(new RoutingLayoutWorker(this)),
      LabelMapMessage(new QLabel(this)), scene(new QGraphicsScene(this)),
      ViewRoutingMap(new RoutingMapView(this)),
      ButtonZoomIn(new QPushButton(QStringLiteral("+"), this)),
      ButtonZoomOut(new QPushButton(QStringLiteral("−"), this)),
      ButtonExportMap(new QPushButton(QStringLiteral("Exportovať..."), this)),
      ButtonCloseMap(new QPushButton(QStringLiteral("Zavrieť"), this))
{
    setObjectName(QStringLiteral("RoutingMapWindow"));
    setWindowTitle(QStringLiteral("Mapa smerovania"));
    setFont(UiFont());
    resize(760, 560);

    LabelMapMessage->setObjectName(QStringLiteral("LabelMapMessage"));
    LabelMapMessage->setWordWrap(true);
    LabelMapMessage->hide();
    ViewRoutingMap->setObjectName(QStringLiteral("ViewRoutingMap"));
    ViewRoutingMap->setAccessibleName(QStringLiteral("Mapa smerovania"));
    ViewRoutingMap->setScene(scene);
    ButtonZoomIn->setObjectName(QStringLiteral("ButtonZoomIn"));
    ButtonZoomIn->setAccessibleName(QStringLiteral("Zväčšiť"));
    ButtonZoomIn->setToolTip(QStringLiteral("Zväčšiť (Ctrl + koliesko myši)"));
    ButtonZoomOut->setObjectName(QStringLiteral("ButtonZoomOut"));
    ButtonZoomOut->setAccessibleName(QStringLiteral("Zmenšiť"));
    ButtonZoomOut->setToolTip(QStringLiteral("Zmenšiť (Ctrl + koliesko myši)"));
    for (QPushButton *zoom : {ButtonZoomIn, ButtonZoomOut})
        zoom->setFixedWidth(zoom->sizeHint().height() + 6);
    ButtonExportMap->setObjectName(QStringLiteral("ButtonExportMap"));
    ButtonCloseMap->setObjectName(QStringLiteral("ButtonCloseMap"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ButtonZoomIn);
    buttons->addWidget(ButtonZoomOut);
    buttons->addStretch();
    buttons->addWidget(ButtonExportMap);
    buttons->addWidget(ButtonCloseMap);
    auto *layoutBox = new QVBoxLayout(this);
    layoutBox->addWidget(LabelMapMessage);
    layoutBox->addWidget(ViewRoutingMap);
    layoutBox->addLayout(buttons);

    connect(ButtonZoomIn, &QPushButton::clicked, this, [this] { ViewRoutingMap->Zoom(ZoomStep); });
    connect(ButtonZoomOut, &QPushButton::clicked, this,
            [this] { ViewRoutingMap->Zoom(1 / ZoomStep); });
    connect(ButtonExportMap, &QPushButton::clicked, this, &RoutingMapWindow::OnButtonExportClick);
    connect(ButtonCloseMap, &QPushButton::clicked, this, &QWidget::close);
    connect(ViewRoutingMap, &RoutingMapView::NodeClicked, this, [this](int node) {
        if (node < graph.nodes.size() && !graph.nodes[node].IsUnknown())
            Q_EMIT UnitChosen(graph.nodes[node].slot);
    });
    connect(layouts, &RoutingLayoutWorker::LaidOut, this, &RoutingMapWindow::ShowMap);
    connect(layouts, &RoutingLayoutWorker::GivenUp, this, &RoutingMapWindow::OnLayoutGivenUp);
    connect(&site, &SiteModel::SiteChanged, this, &RoutingMapWindow::Follow);
    connect(&site, &SiteModel::SlotChanged, this, &RoutingMapWindow::Follow);
}

RoutingMapWindow::~RoutingMapWindow() = default;

void RoutingMapWindow::showEvent(QShowEvent *event)
{
    Follow();
    QWidget::showEvent(event);
}

void RoutingMapWindow::Follow()
{
    // A hidden map catches up when it is shown again. A job's replies change a record one item
    // at a time; most of them change no arrow and no box, and the map is laid out again only
    // when something it shows changed.
    if (!isVisible())
        return;
    RoutingGraph now = BuildRoutingGraph(site.Store());
    if (wanted && now == *wanted)
        return;
    wanted = std::move(now);
    layouts->Want(*wanted, RoutingNodeSizes(*wanted));
}

void RoutingMapWindow::ShowMap(const RoutingGraph &laidOut, const RoutingLayout &placed)
{
    graph = laidOut;
    layout = placed;
    LabelMapMessage->hide();
    scene->clear();
    if (!layout.ok)
        return;
    for (qsizetype n = 0; n < graph.nodes.size(); ++n)
        scene->addItem(new RoutingMapItem(graph.nodes[n], int(n), layout.nodes[n]));
    for (qsizetype a = 0; a < graph.arrows.size(); ++a)
        scene->addItem(new RoutingMapItem(graph, graph.arrows[a], layout.arrows[a]));
    scene->setSceneRect(
        QRectF(QPointF(-RoutingMapMargin, -RoutingMapMargin), RoutingMapSize(layout)));
}

void RoutingMapWindow::OnLayoutGivenUp()
{
    // The map shown stays; the next change of the site is laid out again.
    LabelMapMessage->setText(
        layout.ok ? QStringLiteral("Rozloženie mapy trvá príliš dlho; zobrazuje sa predchádzajúca "
                                   "mapa, ktorá už nemusí zodpovedať lokalite.")
                  : QStringLiteral("Rozloženie mapy trvá príliš dlho; mapu nemožno zobraziť."));
    LabelMapMessage->show();
}

void RoutingMapWindow::OnButtonExportClick()
{
    QString path = AskSaveFileName(
        this, QStringLiteral("Obrázok PNG (*.png);;Obrázok SVG (*.svg);;Dokument PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    if (!RoutingMapFormatOf(path)) {
        path += QStringLiteral(".png");
        // The dialog asked about the name it was given, not about this one.
        if (QFileInfo::exists(path)) {
            TErrorDlg question(this);
            question.SetMode(TErrorDlg::ModeYesNo);
            question.AddLine(QStringLiteral("Súbor „%1“ už existuje. Nahradiť ho?")
                                 .arg(QFileInfo(path).fileName()));
            if (question.ShowModal() != TErrorDlg::ResultOk)
                return;
        }
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const FileResult result = ExportRoutingMap(graph, layout, path, *RoutingMapFormatOf(path));
    QApplication::restoreOverrideCursor();
    if (!result.ok)
        ShowErrorMessage(result.error);
}
