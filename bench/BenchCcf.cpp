// Saving and loading a configuration of 64 fully used slots, beside a bare pass of the XML
// stream reader over the same file (the least any reader of the format has to do).

#include "BenchMedian.h"
#include "FilledStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <ConfigurationFile.h>
#include <ControllersConfig.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {} // namespace

// Saves, loads and tokenises one temporary file in that order, because the two later measurements
// read what the last save left there. Loading goes into a second store, so the filled one stays
// the source of the saves. Failures only gather in ok, which is tested once before any figure is
// printed.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // An argument that is no number gives 0 from atoi and is raised to 1, since the token count is
    // later divided by rounds.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 30;

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString path = dir.filePath(QStringLiteral("bench.ccf"));
    auto store = std::make_unique<TControllersConfig>();
    FillAllSlots(*store);
    const QDateTime created = QDateTime::currentDateTime();

    bool ok = true;
    const double save = MedianMicroseconds(rounds, [&] {
        ok &= WriteConfiguration(*store, path, QStringLiteral("1.0.0.8"), created).ok;
    });

    auto loaded = std::make_unique<TControllersConfig>();
    const double load = MedianMicroseconds(rounds, [&] {
        const ReadConfigurationResult result = ReadConfiguration(*loaded, path);
        // A load that reports success but brings another number of slots fails too, as its time
        // would not be comparable.
        ok &= result.ok && result.slotsRead == TControllersConfig::SlotCount;
    });

    qint64 tokens = 0;
    const double bare = MedianMicroseconds(rounds, [&] {
        QFile file(path);
        ok &= file.open(QIODevice::ReadOnly);
        QXmlStreamReader xml(&file);
        while (!xml.atEnd()) {
            xml.readNext();
            ++tokens;
        }
        // atEnd() also turns true on a parse error, so only this check tells broken XML from a
        // complete pass.
        ok &= !xml.hasError();
    });
    if (!ok) {
        std::fprintf(stderr, "bench_ccf: a save or load failed\n");
        return 1;
    }

    std::printf("file: %lld bytes, %lld tokens, median of %d rounds\n",
                static_cast<long long>(QFile(path).size()), static_cast<long long>(tokens / rounds),
                rounds);
    std::printf("save 64 slots:          %9.0f us\n", save);
    std::printf("load 64 slots:          %9.0f us\n", load);
    std::printf("bare QXmlStreamReader:  %9.0f us\n", bare);
    std::printf("load / bare pass:       %9.2f   (goal: at most 2.00)\n", load / bare);
    std::printf("save / bare pass:       %9.2f\n", save / bare);
    return 0;
}
