// Takes pictures of the configurator for the README: a simulated unit is read into the real
// window and each editor page is saved as a PNG.
#include "BatchWindow.h"
#include "CompareWindow.h"
#include "ControllersConfig.h"
#include "RoutingMapView.h"
#include "RoutingMapWindow.h"
#include "ScratchHistory.h"
#include "SiteCheckWindow.h"
#include "SiteJobs.h"
#include "SiteTableWindow.h"
#include "SlovakTexts.h"
#include "UnitSimulator.h"
#include "WindowDriver.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char **argv)
{
    UseSlovakDates();
    // The pictures' history is a scratch one, not the user's.
    UseScratchHistory();
    QApplication app(argc, argv);
    InstallSlovakTexts(app);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // Put before every picture's name, to keep the pictures of another platform apart.
    const QString prefix = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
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
        const QString path =
            folder + u'/' + prefix + QStringLiteral("configurator-%1.png").arg(names[page]);
        if (!window.Form().grab().save(path)) {
            std::fprintf(stderr, "screenshot: cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    pages->setCurrentIndex(0);

    // The site: two more units at one port, and a fourth address where nobody answers.
    std::vector<std::unique_ptr<UnitSimulator>> site;
    quint16 sitePort = 0;
    const QString siteNames[] = {QStringLiteral("Sklad Žilina"),
                                 QStringLiteral("Kancelárie 2. NP")};
    for (int i = 0; i < 2; ++i) {
        site.push_back(std::make_unique<UnitSimulator>());
        if (!site.back()->Listen(QHostAddress(QStringLiteral("127.0.0.%1").arg(i + 2)), sitePort))
            return 1;
        sitePort = site.back()->Port();
        site.back()->Unit().set_location(siteNames[i]);
        site.back()->Unit().set_cu_ip_addr_plain(QStringLiteral("192.168.1.%1").arg(i + 11));
    }
    TControllersConfig &store = window.Store();
    for (int slot = 1; slot <= 3; ++slot) {
        store.SetCurrentIndex(slot);
        store.set_ip_address(QStringLiteral("127.0.0.%1").arg(slot + 1));
        store.set_ip_port(sitePort);
        store.set_location(slot == 3 ? QStringLiteral("Parkovisko") : QString());
        window.Form().Site().RecordChanged(slot);
    }
    store.SetCurrentIndex(0);
    window.SelectLine(0);
    BatchOptions options;
    options.timeouts = WindowDriver::TestTimeouts();
    window.Form().SiteJobs().SetOptions(options);
    window.Find<QAction>("ReadAll")->trigger();
    if (!QTest::qWaitFor([&] { return !window.Form().SiteJobs().IsRunning(); }, 30000))
        return 1;
    TBatchWindow *progress = window.Form().SiteJobs().Window();
    QTest::qWait(100);
    const auto save = [&](QWidget *widget, const char *name) {
        const QString path =
            folder + u'/' + prefix + QStringLiteral("%1.png").arg(QLatin1String(name));
        if (!widget->grab().save(path)) {
            std::fprintf(stderr, "screenshot: cannot write %s\n", qPrintable(path));
            return false;
        }
        std::printf("%s\n", qPrintable(path));
        return true;
    };
    if (!save(progress, "site-progress"))
        return 1;
    progress->close();

    // The menu, with the unit edited but not yet written marked in the list.
    window.SelectLine(1);
    window.Type("EditLocation", QStringLiteral("Sklad Žilina – rampa"));
    auto *units = window.Form().findChild<QMenu *>(QStringLiteral("Units"));
    units->popup(window.Form().mapToGlobal(QPoint(60, 20)));
    QTest::qWait(100);
    if (!save(units, "units-menu"))
        return 1;
    units->hide();

    // The site table with every unit selected, and the settings they are to share.
    window.Find<QAction>("SiteTable")->trigger();
    auto *table = window.Form().findChild<SiteTableWindow *>(QStringLiteral("SiteTableWindow"));
    if (!table)
        return 1;
    table->resize(1360, 260);
    table->Table()->setFocus();
    table->Table()->selectAll();
    QTest::qWait(100);
    if (!save(table, "site-table"))
        return 1;
    bool dialogSaved = false;
    QTimer::singleShot(200, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() != QLatin1String("SharedSettingsDialog") ||
                !widget->isVisible())
                continue;
            auto *server = widget->findChild<QLineEdit *>(QStringLiteral("ValueNtpServer"));
            server->setFocus();
            server->selectAll();
            QTest::keyClicks(server, QStringLiteral("ntp.lumivar.sk"));
            widget->findChild<QComboBox *>(QStringLiteral("ValueTimeZoneHour"))->setCurrentIndex(2);
            Q_EMIT widget->findChild<QComboBox *>(QStringLiteral("ValueTimeZoneHour"))
                ->activated(2);
            QTest::qWait(100);
            dialogSaved = save(widget, "set-for-selected");
            static_cast<QDialog *>(widget)->accept();
        }
    });
    table->findChild<QPushButton *>(QStringLiteral("ButtonSetForSelected"))->click();
    if (!dialogSaved)
        return 1;
    QTest::qWait(100);
    if (!save(table, "site-table-set"))
        return 1;
    table->close();

    // The site's check and its routing map: the first unit sends to neighbours of another site.
    window.SelectLine(0);
    window.Find<QAction>("CheckSite")->trigger();
    if (QWidget *check = window.Form().SiteCheck()) {
        check->resize(1000, 300);
        QTest::qWait(100);
        if (!save(check, "site-check"))
            return 1;
        check->close();
    }
    window.Find<QAction>("RoutingMap")->trigger();
    if (RoutingMapWindow *map = window.Form().RoutingMap()) {
        map->resize(1000, 560);
        // Laid out beside the window.
        if (!QTest::qWaitFor([map] { return !map->View()->items().isEmpty(); }, 10000))
            return 1;
        QTest::qWait(300);
        if (!save(map, "routing-map"))
            return 1;
        map->close();
    }

    // The first unit's mask changed in the unit behind the program's back.
    unit.Unit().set_mask(QStringLiteral("255.255.0.0"));
    unit.Unit().set_server_name(QStringLiteral("ntp.lumivar.sk"));
    unit.Unit().set_max_powers(3, 120);
    unit.Unit().set_max_powers(4, 120);
    window.SelectLine(0);
    bool saved = false;
    auto *poll = new QTimer(&app);
    QObject::connect(poll, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("CompareWindow") && widget->isVisible()) {
                poll->stop();
                QTest::qWait(100);
                saved = save(widget, "compare-window");
                widget->close();
            }
        }
    });
    poll->start(20);
    window.Find<QAction>("CompareUnit")->trigger();
    if (!QTest::qWaitFor([&] { return saved; }, 20000))
        return 1;

    // Its history: the first read, and what the comparison found.
    bool historySaved = false;
    QTimer::singleShot(300, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("HistoryWindow") && widget->isVisible()) {
                widget->resize(900, 480);
                QTest::qWait(100);
                historySaved = save(widget, "unit-history");
                widget->close();
            }
        }
    });
    window.Find<QAction>("UnitHistory")->trigger();
    return historySaved ? 0 : 1;
}
