// Start-up of the configurator's window and its peak memory, beside a bare Qt window of the same
// size in a program of its own (the least any Qt widgets program takes). Each child runs on the
// offscreen platform and reports when its window is first exposed; the time is taken here, from
// starting the process to that report. Peak memory is the child's VmHWM once the window is
// shown and idle.
//
// bench_startup          runs the comparison
// bench_startup --window is the configurator's child

#include "BenchMedian.h"
#include "CtrlConfigForm.h"
#include "LumivarApplication.h"
#include "WindowShownReport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Runs = 7;

struct Sample
{
    double startMs = -1;
    double peakKb = -1;
};

// Starts `program`, returns the time until it reports its window shown and its peak memory.
Sample RunChild(const QString &program, const QStringList &arguments)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    Sample sample;
    QElapsedTimer timer;
    timer.start();
    child.start(program, arguments);
    if (!child.waitForStarted(10000)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(program), qPrintable(child.errorString()));
        return sample;
    }
    // Windows writes a text line's end as CR LF.
    const auto readOutput = [&child] { return child.readAllStandardOutput().replace('\r', ""); };
    QByteArray output;
    while (!output.contains("shown\n") && child.waitForReadyRead(30000))
        output += readOutput();
    if (!output.contains("shown\n")) {
        // Only a failing child's messages are of interest.
        std::fputs(child.readAllStandardError().constData(), stderr);
        return sample;
    }
    sample.startMs = double(timer.nsecsElapsed()) / 1e6;
    child.waitForFinished(30000);
    output += readOutput();
    const int at = output.indexOf("peak ");
    if (at >= 0)
        sample.peakKb = output.mid(at + 5, output.indexOf('\n', at) - at - 5).toDouble();
    return sample;
}

int Compare(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    // Beside this program and named as it is (".exe" on Windows).
    const QString suffix = QFileInfo(self).suffix();
    const QString bare = QCoreApplication::applicationDirPath() +
                         QStringLiteral("/bench_bare_window") +
                         (suffix.isEmpty() ? QString() : u'.' + suffix);
    std::vector<double> windowMs, bareMs, windowKb, bareKb;
    for (int run = 0; run < Runs; ++run) {
        // Alternate so that neither side always starts on a warmer machine.
        const Sample a =
            run % 2 ? RunChild(bare, {}) : RunChild(self, {QStringLiteral("--window")});
        const Sample b =
            run % 2 ? RunChild(self, {QStringLiteral("--window")}) : RunChild(bare, {});
        const Sample &window = run % 2 ? b : a;
        const Sample &plain = run % 2 ? a : b;
        if (window.startMs < 0 || plain.startMs < 0 || window.peakKb < 0 || plain.peakKb < 0) {
            std::fprintf(stderr, "a child did not report its window\n");
            return 1;
        }
        windowMs.push_back(window.startMs);
        bareMs.push_back(plain.startMs);
        windowKb.push_back(window.peakKb);
        bareKb.push_back(plain.peakKb);
    }
    const double ms = Median(windowMs), refMs = Median(bareMs);
    const double kb = Median(windowKb), refKb = Median(bareKb);
    std::printf("Start-up to the first shown window (offscreen), median of %d runs\n", Runs);
    std::printf("%-28s %12s %12s\n", "", "start (ms)", "VmHWM (MB)");
    std::printf("%-28s %12.1f %12.1f\n", "configurator window", ms, kb / 1024);
    std::printf("%-28s %12.1f %12.1f\n", "bare Qt window", refMs, refKb / 1024);
    std::printf("start-up ratio: %.2f (goal: at most 2.00)\n", ms / refMs);
    std::printf("memory ratio:   %.2f (goal: at most 2.00)\n", kb / refKb);
    return 0;
}

int ShowConfigurator(int argc, char *argv[])
{
    LumivarApplication app(argc, argv);
    WindowShownReport report;
    app.installEventFilter(&report);
    TCtrlConfigForm window;
    window.show();
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && QByteArray(argv[1]) == "--window")
        return ShowConfigurator(argc, argv);
    return Compare(argc, argv);
}
