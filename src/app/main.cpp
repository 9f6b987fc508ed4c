#include "CtrlConfigForm.h"
#include "LumivarApplication.h"
#include "SingleInstance.h"
#include "SlovakTexts.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <exception>

int main(int argc, char **argv)
{
    UseSlovakDates();
    LumivarApplication app(argc, argv);

    QCommandLineParser arguments;
    arguments.setApplicationDescription(QStringLiteral("Lumivar konfigurátor riadiacej jednotky"));
    arguments.addHelpOption();
    arguments.addVersionOption();
    arguments.addPositionalArgument(QStringLiteral("súbor"),
                                    QStringLiteral("Konfigurácia (.ccf), ktorá sa otvorí."),
                                    QStringLiteral("[súbor]"));
    arguments.process(app);
    // The running copy has another working folder: it gets the path in full.
    const QString file =
        arguments.positionalArguments().isEmpty()
            ? QString()
            : QFileInfo(arguments.positionalArguments().constFirst()).absoluteFilePath();

    SingleInstance instance(QStringLiteral("LumivarCC"));
    if (!instance.IsAvailable()) {
        qWarning("Priečinok pre spojenie s ďalšími spusteniami programu nie je súkromný, program "
                 "beží bez neho.");
    } else if (!instance.TryBecomeFirst()) {
        // Another copy runs: bring its window forward and end without a window of our own.
        if (instance.ActivateRunningCopy(file))
            return 0;
        qWarning("Bežiaci program žiadosť neprijal, otvára sa ďalšie okno.");
    }

    try {
        TCtrlConfigForm window;
        QObject::connect(&instance, &SingleInstance::ActivationRequested, &window, [&window] {
            qInfo("Aktivované ďalším spustením programu");
            window.Activate();
        });
        const auto open = [&window](const QString &path) {
            if (window.OpenFile(path))
                qInfo("Otvorený súbor %s", qUtf8Printable(path));
        };
        // Queued: the question about unsaved changes must not hold up the later copy's socket.
        QObject::connect(&instance, &SingleInstance::OpenRequested, &window, open,
                         Qt::QueuedConnection);
        window.show();
        if (!file.isEmpty())
            open(file);
        return app.exec();
    } catch (const std::exception &error) {
        LumivarApplication::ShowError(QString::fromUtf8(error.what()));
    } catch (...) {
        LumivarApplication::ShowError(QString());
    }
    return 1;
}
