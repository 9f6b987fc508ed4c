// Takes pictures of the configurator for the README: a simulated unit is read into the real
// window and each editor page is saved as a PNG.
#include "UnitSimulator.h"
#include "WindowDriver.h"

#include <QDir>
#include <QTabWidget>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);

    UnitSimulator unit;
    if (!unit.Listen(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "screenshot: %s\n", qPrintable(unit.ErrorText()));
        return 1;
    }
    WindowDriver window;
    window.Form().resize(1280, 760);
    // Without a window manager the window is shown but never active; that is enough here.
    (void)QTest::qWaitForWindowExposed(&window.Form());
    if (!window.RunJob([&] { window.AddRead(QStringLiteral("127.0.0.1"), unit.Port()); })) {
        std::fprintf(stderr, "screenshot: the unit was not read\n");
        return 1;
    }
    auto *pages = window.Find<QTabWidget>("PageControl");
    const char *names[] = {"addresses", "routing", "clock", "logging"};
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        QTest::qWait(50);
        const QString path = folder + QStringLiteral("/configurator-%1.png").arg(names[page]);
        if (!window.Form().grab().save(path)) {
            std::fprintf(stderr, "screenshot: cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
