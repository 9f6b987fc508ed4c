#pragma once

#include <QString>

class QFrame;
class QLabel;
class QWidget;

// The window's controls sit at fixed positions; these place the plain ones.

// A label named `name` (its objectName) with its top-left corner at x, y.
QLabel *AddLabel(QWidget *parent, const QString &name, const QString &text, int x, int y);
inline QLabel *AddLabel(QWidget *parent, const char *name, const QString &text, int x, int y)
{
    return AddLabel(parent, QString::fromLatin1(name), text, x, y);
}

// A sunken box around a group of controls; `name` may be empty.
QFrame *AddGroup(QWidget *parent, int x, int y, int width, int height,
                 const QString &name = QString());
