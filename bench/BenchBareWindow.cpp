// The reference child of bench_startup: an empty Qt main window of the configurator's size, in a
// program that links nothing but Qt Widgets.

#include "WindowShownReport.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    WindowShownReport report;
    app.installEventFilter(&report);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("Súbor"));
    window.resize(1264, 701 + window.menuBar()->sizeHint().height());
    window.show();
    return app.exec();
}
