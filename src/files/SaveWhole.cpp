#include "SaveWhole.h"

#include "FileErrorReason.h"

#include <QDir>
#include <QSaveFile>

FileResult SaveFileWhole(const QString &path, const std::function<bool(QIODevice &)> &write)
{
    const auto failed = [&path](const QString &reason) {
        return FileResult{false, QStringLiteral("Súbor „%1“ sa nepodarilo uložiť: %2.")
                                     .arg(QDir::toNativeSeparators(path), reason)};
    };
    if (const QString refusal = SaveTargetRefusal(path); !refusal.isEmpty())
        return failed(refusal);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(FileErrorReason(file));
    if (!write(file)) {
        const QString reason = FileErrorReason(file);
        file.cancelWriting();
        return failed(reason);
    }
    if (!file.commit())
        return failed(FileErrorReason(file));
    return {};
}
