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
        switch (instance.ActivateRunningCopy(file)) {
        case SingleInstance::HandOver::Accepted:
            return 0;
        case SingleInstance::HandOver::Busy:
            qWarning("Bežiaci program je zaneprázdnený (čaká na odpoveď v dialógu, pracuje s "
                     "jednotkami alebo otvára iný súbor) a žiadosť do %d s neprijal, otvára sa "
                     "ďalšie okno.",
                     SingleInstance::HandOverTimeoutMs / 1000);
            break;
        case SingleInstance::HandOver::Refused:
            qWarning("Bežiaci program žiadosť odmietol, otvára sa ďalšie okno.");
            break;
        case SingleInstance::HandOver::NoAnswer:
            qWarning("Bežiaci program žiadosť neprijal, otvára sa ďalšie okno.");
            break;
        }
    }

    try {
        TCtrlConfigForm window;
        window.ServeLaterStarts(instance);
        window.show();
        if (!file.isEmpty() && window.OpenFile(file))
            qInfo("Otvorený súbor %s", qUtf8Printable(file));
        return app.exec();
    } catch (const std::exception &error) {
        LumivarApplication::ShowError(QString::fromUtf8(error.what()));
    } catch (...) {
        LumivarApplication::ShowError(QString());
    }
    return 1;
}
