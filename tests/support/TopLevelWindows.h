#pragma once

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>

// The shown top-level window named `name`, or nullptr.
template <typename T> T *TopLevel(const char *name)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String(name) && widget->isVisible())
            return qobject_cast<T *>(widget);
    }
    return nullptr;
}

// Runs `action` with the window named `name` once it is shown, from the event loop of whatever
// dialog is waiting then.
template <typename T, typename Action> void WhenShown(const char *name, Action action)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, name, action] {
        if (T *window = TopLevel<T>(name)) {
            poll->stop();
            poll->deleteLater();
            action(window);
        }
    });
    poll->start(20);
}
