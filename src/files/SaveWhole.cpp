#include "SaveWhole.h"

#include "FileErrorReason.h"

#include <QDir>
#include <QSaveFile>

FileResult SaveFileWhole(const QString &path, const std::function<bool(QIODevice &)> &write)
{
    return SaveFileWhole(
        path, [&write](QIODevice &file, QString &) { return write(file); },
        QStringLiteral("Súbor „%1“ sa nepodarilo uložiť: %2."));
}

FileResult SaveFileWhole(const QString &path,
                         const std::function<bool(QIODevice &, QString &why)> &write,
                         const QString &sentence)
{
    const auto failed = [&path, &sentence](const QString &reason) {
        return FileResult{false, sentence.arg(QDir::toNativeSeparators(path), reason)};
    };
    if (const QString refusal = SaveTargetRefusal(path); !refusal.isEmpty())
        return failed(refusal);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(FileErrorReason(file));
    QString why;
    if (!write(file, why)) {
        const QString reason = why.isEmpty() ? FileErrorReason(file) : why;
        file.cancelWriting();
        return failed(reason);
    }
    if (!file.commit())
        return failed(FileErrorReason(file));
    return {};
}
