#include "AboutBox.h"
#include "ControllersConfig.h"
#include "ErrorDlg.h"
#include "RouterPage.h"
#include "WindowDriver.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QScrollArea>
#include <QSet>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTest>

// Every caption of the window, its pages and its dialogs is drawn whole in the program's font: no
// letter is cut by the edge of its control or of what holds it (the accents of capitals at the top
// of a label included), and no control is drawn over another or over a box's border.

namespace {

QRect RectIn(const QWidget *root, const QWidget *widget, const QRect &rect)
{
    return rect.translated(widget->mapTo(root, QPoint(0, 0)));
}

// What can be seen of `widget`: its rectangle cut by everything that holds it.
QRect VisibleRect(const QWidget *root, const QWidget *widget)
{
    QRect visible = RectIn(root, widget, widget->rect());
    for (const QWidget *holder = widget->parentWidget(); holder && holder != root->parentWidget();
         holder = holder->parentWidget())
        visible &= RectIn(root, holder, holder->rect());
    return visible;
}

QString Text(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

QString Describe(const QWidget *widget)
{
    if (!widget->objectName().isEmpty())
        return widget->objectName();
    const auto *button = qobject_cast<const QAbstractButton *>(widget);
    return button ? QStringLiteral("„%1“").arg(button->text())
                  : QString::fromLatin1(widget->metaObject()->className());
}

// A pixel counts as drawn from half coverage on: a faint antialiased fringe does not.
bool Inked(QRgb pixel)
{
    return qAlpha(pixel) >= 128;
}

// Checks a window as it is shown. A caption is drawn again by itself, unclipped, exactly as its
// control draws it, and all of its ink must fall where it can be seen; then every control is
// drawn by itself, and no two may put ink on the same pixel.
class Captions
{
public:
    explicit Captions(QWidget *root)
        : root(root), ratio(root->devicePixelRatioF()), size(Device(root->rect()).size()),
          owners(size.width() * size.height(), -1)
    {
        const QList<QWidget *> widgets = root->findChildren<QWidget *>();
        for (QWidget *widget : widgets) {
            if (widget->isVisibleTo(root) && !InsideControl(widget))
                Collect(widget);
        }
    }

    QStringList Faults() const { return faults; }

private:
    // Pixels are counted on the screen's scale: 2 for each unit of the layout at a scale factor
    // of 2.
    QRect Device(const QRect &rect) const
    {
        return QRectF(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio,
                      rect.height() * ratio)
            .toAlignedRect();
    }
    QImage Canvas(const QSize &layoutSize) const
    {
        QImage image(Device(QRect(QPoint(), layoutSize)).size(),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        return image;
    }

    // The parts of a combo box, a spin box or a list belong to it, not to the page.
    bool InsideControl(const QWidget *widget) const
    {
        for (const QWidget *holder = widget->parentWidget(); holder && holder != root;
             holder = holder->parentWidget()) {
            if (IsControl(holder))
                return true;
        }
        return false;
    }
    static bool IsControl(const QWidget *widget)
    {
        return qobject_cast<const QComboBox *>(widget) ||
               qobject_cast<const QAbstractSpinBox *>(widget) ||
               (qobject_cast<const QAbstractScrollArea *>(widget) &&
                !qobject_cast<const QScrollArea *>(widget)) ||
               qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTabBar *>(widget) ||
               qobject_cast<const QAbstractButton *>(widget);
    }

    static bool IsBox(const QWidget *widget)
    {
        const auto *frame = qobject_cast<const QFrame *>(widget);
        return frame && !IsControl(frame) && frame->frameShape() == QFrame::Box;
    }

    void Collect(QWidget *widget)
    {
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            if (!label->text().trimmed().isEmpty()) {
                int alignment = int(label->alignment());
                if (label->wordWrap())
                    alignment |= Qt::TextWordWrap;
                CheckCaption(label, label->contentsRect(), alignment, label->text(),
                             VisibleRect(root, label));
            }
        } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const QStyle *style = button->style();
            const QRect contents =
                style->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            // The style's margin keeps a caption off the button's edges.
            const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, &option, button) / 2;
            CheckCaption(button, contents, Qt::AlignCenter, button->text(),
                         RectIn(root, button, contents.adjusted(margin, 0, -margin, 0)) &
                             VisibleRect(root, button));
        } else if (qobject_cast<QCheckBox *>(widget) || qobject_cast<QRadioButton *>(widget)) {
            auto *check = static_cast<QAbstractButton *>(widget);
            QStyleOptionButton option;
            option.initFrom(check);
            option.text = check->text();
            option.iconSize = check->iconSize();
            const QRect contents = check->style()->subElementRect(
                qobject_cast<QRadioButton *>(check) ? QStyle::SE_RadioButtonContents
                                                    : QStyle::SE_CheckBoxContents,
                &option, check);
            CheckCaption(check, contents, Qt::AlignLeft | Qt::AlignVCenter, check->text(),
                         VisibleRect(root, check));
        } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = group->title();
            option.textAlignment = group->alignment();
            option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            option.lineWidth = 1;
            const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                               QStyle::SC_GroupBoxLabel, group);
            CheckCaption(group, title, Qt::AlignCenter, group->title(), VisibleRect(root, group));
        } else if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
            CheckTabs(tabs);
        } else if (!IsControl(widget) && !IsBox(widget)) {
            return; // holds controls, draws nothing of its own
        }
        Paint(widget);
    }

    // Draws `text` unclipped, as `owner` draws it into `box`; its ink must lie within `room`.
    void CheckCaption(const QWidget *owner, const QRect &box, int alignment, const QString &text,
                      const QRect &room)
    {
        const int reach = 2 * owner->fontMetrics().height();
        const QRect area = box.adjusted(-reach, -reach, reach, reach)
                               .united(owner->fontMetrics().boundingRect(box, alignment, text));
        QImage image = Canvas(area.size());
        QPainter painter(&image);
        painter.setFont(owner->font());
        painter.translate(-area.topLeft());
        painter.drawText(box, alignment, text);
        painter.end();
        QRect ink;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (Inked(image.pixel(x, y)))
                    ink |= QRect(x, y, 1, 1);
            }
        }
        ink.translate(Device(RectIn(root, owner, area)).topLeft());
        if (!Device(room).contains(ink))
            faults << QStringLiteral("%1: „%2“ is cut off: drawn at %3, seen at %4 (pixels)")
                          .arg(Describe(owner), text, Text(ink), Text(Device(room)));
    }

    void CheckTabs(const QTabBar *tabs)
    {
        for (int i = 0; i < tabs->count(); ++i) {
            const QRect tab = tabs->tabRect(i);
            const int room =
                tab.width() - tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
            if (!tabs->rect().contains(tab) ||
                tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)) > room)
                faults << QStringLiteral("%1: tab „%2“ is cut off")
                              .arg(Describe(tabs), tabs->tabText(i));
        }
    }

    // The control's own drawing, without its background and children, over what is drawn so far.
    void Paint(QWidget *control)
    {
        const int index = int(painted.size());
        painted << control;
        QImage image = Canvas(control->size());
        // A label given its size keeps all of it for texts that change (a unit, a route source).
        const auto *label = qobject_cast<const QLabel *>(control);
        if (label && (label->testAttribute(Qt::WA_Resized) || label->minimumWidth() > 0))
            image.fill(Qt::black);
        else
            control->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        const QPoint corner = Device(RectIn(root, control, control->rect())).topLeft();
        const QRect visible = Device(VisibleRect(root, control));
        QSet<int> reported;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QPoint at = corner + QPoint(x, y);
                if (!Inked(image.pixel(x, y)) || !visible.contains(at))
                    continue;
                int &owner = owners[at.y() * size.width() + at.x()];
                // Boxes around groups may share a border.
                if (owner >= 0 && owner != index && !reported.contains(owner) &&
                    !(IsBox(control) && IsBox(painted[owner]))) {
                    reported << owner;
                    faults << QStringLiteral("%1 and %2 are drawn over each other at %3")
                                  .arg(Describe(painted[owner]), Describe(control),
                                       Text(QRect(at / ratio, QSize(1, 1))));
                }
                owner = index;
            }
        }
    }

    QWidget *root;
    qreal ratio;
    QSize size;
    QList<int> owners; // for every pixel of the root, the control that drew it
    QList<QWidget *> painted;
    QStringList faults;
};

enum class Shown
{
    Message,
    Question,
    EraseQuestion,
    About,
};

} // namespace

Q_DECLARE_METATYPE(Shown)

class TestCaptionsFit final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowPagesShowWholeCaptions_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("addresses") << EditorPages::Addresses;
        QTest::newRow("routing") << EditorPages::Routing;
        QTest::newRow("clock") << EditorPages::Clock;
        QTest::newRow("logging") << EditorPages::Logger;
    }
    void windowPagesShowWholeCaptions()
    {
        QFETCH(int, page);
        WindowDriver w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.Form()));
        // Units with names and a full unit table, so that the destination boxes have captions.
        FillEditorUnits(w, UnitTableSize + 1);
        TControllersConfig &store = w.Store();
        for (int entry = 0; entry < UnitTableSize; ++entry) {
            store.SetCurrentIndex(entry + 1);
            const quint32 address = store.CuIpAddrPacked();
            store.SetCurrentIndex(0);
            store.set_router_address(entry, {address, UnitMessagePort, quint8(entry + 1), 0});
        }
        w.SelectLine(0);
        ShowEditorPage(w, page);
        const QStringList faults = Captions(&w.Form()).Faults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    void dialogsShowWholeCaptions_data()
    {
        QTest::addColumn<Shown>("shown");
        QTest::newRow("message") << Shown::Message;
        QTest::newRow("question") << Shown::Question;
        QTest::newRow("erase question") << Shown::EraseQuestion;
        QTest::newRow("About box") << Shown::About;
    }
    void dialogsShowWholeCaptions()
    {
        QFETCH(Shown, shown);
        std::unique_ptr<QDialog> dialog;
        if (shown == Shown::About) {
            dialog = std::make_unique<TAboutBox>(nullptr);
        } else {
            auto message = std::make_unique<TErrorDlg>(nullptr);
            if (shown == Shown::Question)
                message->SetMode(TErrorDlg::ModeYesNo);
            else if (shown == Shown::EraseQuestion)
                message->SetMode(TErrorDlg::ModeContinueCancel);
            message->AddLine(QStringLiteral("Všetky zaznamenané údaje budú vymazané."));
            dialog = std::move(message);
        }
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const QStringList faults = Captions(dialog.get()).Faults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

QTEST_MAIN(TestCaptionsFit)
#include "TestCaptionsFit.moc"
