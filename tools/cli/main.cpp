#include "CliCommands.h"
#include "QtSlovakCatalogue.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>

#ifdef Q_OS_WIN
#include <QDir>
#include <QStandardPaths>
#include <qt_windows.h>

#include <shellapi.h>
#endif

namespace {

// The arguments before the application exists. On Windows argv is in the ANSI code page, which
// loses letters outside it and may turn some into others (a wide quote into '"'), so the
// arguments come from the Unicode command line, as QCoreApplication::arguments() takes them.
QStringList Arguments(int argc, char *argv[])
{
    QStringList arguments;
#ifdef Q_OS_WIN
    int count = 0;
    if (wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i)
            arguments << QString::fromWCharArray(wide[i]);
        LocalFree(wide);
        return arguments;
    }
#endif
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char *argv[])
{
    // Only the drawings need fonts, and so the GUI side of Qt; they never need a display.
    std::unique_ptr<QCoreApplication> app;
    if (CliNeedsGui(Arguments(argc, argv))) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef Q_OS_WIN
        // The offscreen platform reads fonts from a folder, by default one of Qt's own that a
        // Windows installation does not have: it gets the system's.
        const QString fonts = QStandardPaths::writableLocation(QStandardPaths::FontsLocation);
        if (!qEnvironmentVariableIsSet("QT_QPA_FONTDIR") && !fonts.isEmpty())
            qputenv("QT_QPA_FONTDIR", QDir::toNativeSeparators(fonts).toLocal8Bit());
#endif
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("lumivar-cli"));
    InstallQtSlovakCatalogue(*app);
    return RunCli(QCoreApplication::arguments().mid(1));
}
