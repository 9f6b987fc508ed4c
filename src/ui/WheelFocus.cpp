#include "WheelFocus.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>

namespace {

class UnfocusedWheelFilter final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Wheel && !static_cast<QWidget *>(watched)->hasFocus()) {
            // Ignored and filtered: the control does not see it, its parents get it in turn.
            event->ignore();
            return true;
        }
        return false;
    }
};

} // namespace

void WheelEditsOnlyFocused(QWidget *root)
{
    auto *filter = new UnfocusedWheelFilter(root);
    const QList<QWidget *> controls = root->findChildren<QWidget *>();
    for (QWidget *control : controls) {
        if (!qobject_cast<QComboBox *>(control) && !qobject_cast<QAbstractSpinBox *>(control))
            continue;
        // Their default, Qt::WheelFocus, would let the wheel itself give them the focus.
        control->setFocusPolicy(Qt::StrongFocus);
        control->installEventFilter(filter);
    }
}
