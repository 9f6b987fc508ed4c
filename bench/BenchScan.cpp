// A scan of 127.0.0.1 to 127.0.0.254 at one port where three units answer, one accepts the
// connection and never replies and every other address refuses it. The reference is computed:
// the same addresses tried one at a time, each waiting out its 1 s limit, as a scan of a network
// whose addresses do not answer at all would.

#include "LinkFrame.h"
#include "UnitScan.h"
#include "UnitSimulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>

#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);

    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();

    std::vector<std::unique_ptr<UnitSimulator>> units;
    for (const char *address : {"127.0.0.10", "127.0.0.100", "127.0.0.200", "127.0.0.150"}) {
        units.push_back(std::make_unique<UnitSimulator>());
        units.back()->SetKeepFrames(false);
        if (!units.back()->Listen(QHostAddress(QString::fromLatin1(address)), port)) {
            std::fprintf(stderr, "cannot listen: %s\n", qPrintable(units.back()->ErrorText()));
            return 1;
        }
    }
    // The last one takes the connection and answers nothing.
    units.back()->SetSilent({{SectionVersion, 0}});

    const std::optional<ScanRange> range = ParseScanRange(QStringLiteral("127.0.0.1-127.0.0.254"));
    const ScanOptions options;
    QElapsedTimer timer;
    timer.start();
    const QList<FoundUnit> found = RunUnitScan(*range, port, options);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (found.size() != 3) {
        std::fprintf(stderr, "found %d units, not 3\n", int(found.size()));
        return 1;
    }

    const double oneAtATime = double(range->Count()) * options.connectMs / 1000.0;
    std::printf("%lld addresses, %d answering, 1 silent, %d at a time\n", range->Count(),
                int(found.size()), options.maxParallel);
    std::printf("scan: %.2f s\n", seconds);
    std::printf("one at a time, every address waited out (computed): %.2f s\n", oneAtATime);
    return 0;
}
