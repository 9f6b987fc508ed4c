// The window while "Pridať / Čítať" waits on a unit whose connect never completes (a loopback
// listener whose queue is full, as a unit behind a dead route): the longest stall of its event
// loop (the largest gap of a 5 ms timer beyond its interval) until the job ends at the connect's
// limit, beside that limit, which is what the window waited when it connected on its own thread.

#include "ControllersFrame.h"
#include "CtrlConfigForm.h"
#include "ErrorDlg.h"
#include "EventLoopStall.h"
#include "LinkTimeouts.h"
#include "LumivarApplication.h"
#include "StuckListener.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    LumivarApplication app(argc, argv);
    // The connect's error is answered at once: the benchmark has nobody to read it.
    TErrorDlg::SetDefaultAnswer(TErrorDlg::ResultCancel);

    StuckListener unreachable;
    if (!unreachable.IsStuck()) {
        std::fprintf(stderr, "this system answers every connect on loopback\n");
        return 1;
    }

    TCtrlConfigForm window;
    window.show();
    QCoreApplication::processEvents();
    window.findChild<QLineEdit *>(QStringLiteral("EditIPAddress"))
        ->setText(QStringLiteral("127.0.0.1"));
    window.findChild<QLineEdit *>(QStringLiteral("EditPort"))
        ->setText(QString::number(unreachable.Port()));
    const QListView *list = window.findChild<QListView *>(QStringLiteral("ListBoxControllerList"));

    EventLoopStall stall;
    stall.Restart();
    QTimer::singleShot(
        50, [&] { window.findChild<QPushButton *>(QStringLiteral("ButtonAddRead"))->click(); });
    // The list is locked from the hand-over until the job's end step.
    while (stall.ElapsedMs() < 100 || !list->isEnabled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double tookMs = double(stall.ElapsedMs()) - 50;

    std::printf("job ended after: %.0f ms\n", tookMs);
    std::printf("event loop longest stall while connecting: %.1f ms\n", stall.LongestMs());
    std::printf("connect limit: %d ms\n", LinkTimeouts{}.ConnectMs);
    return 0;
}
