#include "EntryEdit.h"

#include <QFocusEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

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
    if (LeavesTheEdit(event))
        Q_EMIT Exited();
}
