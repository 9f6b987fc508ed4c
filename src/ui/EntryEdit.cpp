#include "EntryEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <utility>

EntryEdit::EntryEdit(QWidget *parent) : QLineEdit(parent)
{}

void EntryEdit::SetDigitsOnly()
{
    setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
}

namespace {

// Another window coming to the front, or a popup such as the edit's own context menu, takes the
// focus only for a while: the edit is neither left nor entered again. Without this a message box
// shown on leaving the edit would make it be left again when the box closes.
// Main thread only, like every widget.
bool refusedOnPress = false;

bool LeavesTheEdit(const QFocusEvent *event)
{
    return event->reason() != Qt::PopupFocusReason &&
           event->reason() != Qt::ActiveWindowFocusReason;
}

} // namespace

void EntryEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (LeavesTheEdit(event))
        Q_EMIT Entered();
}

void EntryEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (!LeavesTheEdit(event))
        return;
    refused = false;
    Q_EMIT Exited();
    if (refused && event->reason() == Qt::MouseFocusReason &&
        QGuiApplication::mouseButtons() != Qt::NoButton)
        refusedOnPress = true;
}

bool EntryEdit::Commit()
{
    refused = false;
    Q_EMIT Exited();
    if (refused)
        return false;
    Q_EMIT Entered();
    return true;
}

bool EntryEdit::CommitFocusedEdit()
{
    auto *edit = qobject_cast<EntryEdit *>(QApplication::focusWidget());
    return !edit || !edit->isEnabled() || edit->isReadOnly() || edit->Commit();
}

void EntryEdit::NewMousePress()
{
    refusedOnPress = false;
}

bool EntryEdit::TakeRefusalOnPress()
{
    return std::exchange(refusedOnPress, false);
}
