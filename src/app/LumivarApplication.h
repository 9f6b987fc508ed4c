#pragma once

#include <QApplication>

// The application object: Slovak translations and locale for Qt's own texts, and an error that
// escapes an event handler is shown in the message box while the program goes on.
class LumivarApplication final : public QApplication
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LumivarApplication)

public:
    LumivarApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    static void ShowError(const QString &message);
};
