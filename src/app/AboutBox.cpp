#include "AboutBox.h"

#include "DialogFlags.h"
#include "FixedLayout.h"
#include "MakerPages.h"
#include "UiFont.h"
#include "VersionInfo.h"

#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QUrl>

namespace {

// A logo drawn from its vector image into the box, proportions kept, centred.
QPixmap Logo(const QString &resource, QSize box, qreal pixelRatio)
{
    QSvgRenderer svg(resource);
    QSize size = svg.defaultSize().scaled(box, Qt::KeepAspectRatio);
    QPixmap pixmap(box * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QPoint corner((box.width() - size.width()) / 2, (box.height() - size.height()) / 2);
    svg.render(&painter, QRectF(corner, size));
    return pixmap;
}

} // namespace

TAboutBox::TAboutBox(QWidget *owner) : TAboutBox(owner, TVersionInfo())
{}

TAboutBox::TAboutBox(QWidget *owner, const TVersionInfo &version)
    : QDialog(owner, DialogWindowFlags | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("O programe"));
    // Where MS Sans Serif is missing, the window's font of the same size stands in.
    QFont font = UiFont();
    font.setFamilies(QStringList{QStringLiteral("MS Sans Serif")} + font.families());
    setFont(font);
    setFixedSize(407, 353);

    auto *Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 8, 391, 301);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(2);

    const qreal ratio = devicePixelRatioF();
    MakerLogo = new QLabel(Panel1);
    MakerLogo->setObjectName(QStringLiteral("MakerLogo"));
    MakerLogo->setGeometry(8, 6, 196, 147);
    MakerLogo->setPixmap(Logo(QStringLiteral(":/logos/maker-logo.svg"), MakerLogo->size(), ratio));
    LumivarLogo = new QLabel(Panel1);
    LumivarLogo->setObjectName(QStringLiteral("LumivarLogo"));
    LumivarLogo->setGeometry(8, 153, 374, 138);
    LumivarLogo->setPixmap(
        Logo(QStringLiteral(":/logos/lumivar-logo.svg"), LumivarLogo->size(), ratio));
    for (QLabel *logo : {MakerLogo, LumivarLogo}) {
        logo->setCursor(Qt::PointingHandCursor);
        logo->installEventFilter(this);
    }

    QLabel *productName = AddLabel(Panel1, "LabelProductName", version.ProductName(), 240, 11);
    productName->setWordWrap(true);
    productName->setFixedWidth(141);
    productName->adjustSize();
    AddLabel(Panel1, "LabelVersion", QStringLiteral("Verzia"), 240, 57);
    AddLabel(Panel1, "LabelFileVersion", version.FileVersion(), 275, 57);
    AddLabel(Panel1, "LabelCopyright", version.CompanyName(), 240, 128);
    QLabel *comments = AddLabel(Panel1, "Comments", QStringLiteral(" "), 8, 104);
    comments->setWordWrap(true);

    auto *OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(166, 319, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    if (owner)
        move(owner->frameGeometry().center() - rect().center());
}

bool TAboutBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == MakerLogo)
            OnMakerLogoClick();
        else if (watched == LumivarLogo)
            OnLumivarLogoClick();
    }
    return QDialog::eventFilter(watched, event);
}

// A page that cannot be opened is not reported; the box stays open either way.
void TAboutBox::OnMakerLogoClick()
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(MakerHomePage)));
}

void TAboutBox::OnLumivarLogoClick()
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(ProductPage)));
}
