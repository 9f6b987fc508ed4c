// Saves a full configuration to the file named by its argument again and again, two contents by
// turns, until it is killed. Prints "saved" once the first save is complete.

#include "SaveLoopContents.h"

#include <QCoreApplication>

#include <ConfigurationFile.h>
#include <ControllersConfig.h>
#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ccf_save_loop FILE\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    std::unique_ptr<TControllersConfig> contents[2] = {std::make_unique<TControllersConfig>(),
                                                       std::make_unique<TControllersConfig>()};
    FillSaveLoopContent(*contents[0], 0);
    FillSaveLoopContent(*contents[1], 1);
    const QDateTime created = QDateTime::currentDateTime();
    for (long round = 0;; ++round) {
        const FileResult result =
            WriteConfiguration(*contents[round % 2], path, QStringLiteral("1.0.0.8"), created);
        if (!result.ok) {
            std::fprintf(stderr, "%s\n", qPrintable(result.error));
            return 1;
        }
        if (round == 0) {
            std::puts("saved");
            std::fflush(stdout);
        }
    }
}
