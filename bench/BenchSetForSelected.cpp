// "Nastaviť pre vybrané..." in the table of a site of 64 units, all selected: from the click on
// "OK" (the NTP server and the time zone changed in every unit) until the window has shown it,
// all on the window's thread: the values set and marked, the dialog closed, the message told
// (answered at once), the editor's page refreshed and the table, sorted by the NTP server,
// drawn again. Beside it, the table drawn again with nothing changed.

#include "BenchMedian.h"
#include "ControllersConfig.h"
#include "CtrlConfigForm.h"
#include "ErrorDlg.h"
#include "LumivarApplication.h"
#include "SharedSettingsDialog.h"
#include "SiteModel.h"
#include "SiteTableModel.h"
#include "SiteTableWindow.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Units = 64;
constexpr int Rounds = 21;

// Draws the table and the main window now, with whatever the events still queued change.
void DrawNow(TCtrlConfigForm &window, SiteTableWindow &table)
{
    QCoreApplication::processEvents();
    table.Table()->viewport()->repaint();
    table.Table()->verticalHeader()->viewport()->repaint();
    window.repaint();
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    LumivarApplication app(argc, argv);
    // The message "Nastavenia sa zmenili v 64 riadiacich jednotkách." is answered at once.
    TErrorDlg::SetDefaultAnswer(TErrorDlg::ResultOk);

    TCtrlConfigForm window;
    window.show();
    SiteModel &site = window.Site();
    TControllersConfig &store = site.Store();
    for (int slot = 0; slot < Units; ++slot) {
        store.SetCurrentIndex(slot);
        store.set_ip_address(QStringLiteral("10.0.%1.%2").arg(slot / 200).arg(slot % 200 + 1));
        store.set_ip_port(50000);
        store.set_cu_ip_addr_plain(QStringLiteral("192.168.1.%1").arg(slot + 1));
        store.set_location(QStringLiteral("Stĺp %1").arg(slot + 1, 2, 10, QLatin1Char('0')));
        store.set_server_name(QStringLiteral("pool.ntp.org"));
        site.RecordChanged(slot);
    }
    store.SetCurrentIndex(0);
    window.findChild<QAction *>(QStringLiteral("SiteTable"))->trigger();
    SiteTableWindow &table = *window.SiteTable();
    table.Table()->sortByColumn(SiteTableModel::NtpServerColumn, Qt::AscendingOrder);
    table.Table()->selectAll();
    DrawNow(window, table);
    auto *button = table.findChild<QPushButton *>(QStringLiteral("ButtonSetForSelected"));

    std::vector<double> setMs;
    std::vector<double> drawMs;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer clock;
        bool clicked = false;
        // Fills the dialog once it is shown and clicks "OK", starting the clock.
        QTimer fill;
        QObject::connect(&fill, &QTimer::timeout, [&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<SharedSettingsDialog *>(widget);
                if (!dialog || !dialog->isVisible())
                    continue;
                fill.stop();
                auto *server = dialog->findChild<QLineEdit *>(QStringLiteral("ValueNtpServer"));
                server->setText(QStringLiteral("ntp%1.lumivar.sk").arg(round % 2));
                Q_EMIT server->textEdited(server->text());
                auto *hour = dialog->findChild<QComboBox *>(QStringLiteral("ValueTimeZoneHour"));
                hour->setCurrentIndex(1 + round % 2);
                Q_EMIT hour->activated(hour->currentIndex());
                clicked = true;
                clock.start();
                dialog->findChild<QPushButton *>(QStringLiteral("ButtonOk"))->click();
                return;
            }
        });
        fill.start(1);
        button->click();
        DrawNow(window, table);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (!clicked || site.Record(Units - 1).server_name.Text() !=
                            QStringLiteral("ntp%1.lumivar.sk").arg(round % 2)) {
            std::fprintf(stderr, "round %d set nothing\n", round);
            return 1;
        }
        // The first round makes what is made once (the dialog's fonts, the icons).
        if (round > 0)
            setMs.push_back(ms);

        QElapsedTimer draw;
        draw.start();
        DrawNow(window, table);
        drawMs.push_back(double(draw.nsecsElapsed()) / 1e6);
    }

    std::printf("units selected: %d\n", Units);
    std::printf("set for selected, OK to table drawn: median %.2f ms, max %.2f ms\n", Median(setMs),
                *std::max_element(setMs.begin(), setMs.end()));
    std::printf("table drawn again, nothing changed: median %.2f ms\n", Median(drawMs));
    return 0;
}
