#include "LumivarApplication.h"

#include "MessageBox.h"
#include "SlovakTexts.h"
#include "UiFont.h"

#include <exception>

LumivarApplication::LumivarApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("LumivarConfigurator"));
    // No application display name: X11 and Wayland would append it to every window's title.
    setOrganizationName(QStringLiteral("Lumivar"));
    setApplicationVersion(QStringLiteral(LUMIVAR_FILE_VERSION));
    setFont(UiFont());

    InstallSlovakTexts(*this);
}

bool LumivarApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        ShowError(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowError(QString());
    }
    return false;
}

void LumivarApplication::ShowError(const QString &message)
{
    ShowErrorMessage(message);
}
