#include "CtrlConfigForm.h"
#include "LumivarApplication.h"
#include "SingleInstance.h"

#include <exception>

int main(int argc, char **argv)
{
    LumivarApplication app(argc, argv);

    SingleInstance instance(QStringLiteral("LumivarCC"));
    if (!instance.TryBecomeFirst()) {
        // Another copy runs: bring its window forward and end without a window of our own.
        instance.ActivateRunningCopy();
        return 0;
    }

    try {
        TCtrlConfigForm window;
        QObject::connect(&instance, &SingleInstance::ActivationRequested, &window, [&window] {
            qInfo("Aktivované ďalším spustením programu");
            window.Activate();
        });
        window.show();
        app.exec();
    } catch (const std::exception &error) {
        LumivarApplication::ShowError(QString::fromUtf8(error.what()));
    } catch (...) {
        LumivarApplication::ShowError(QString());
    }
    return 0;
}
