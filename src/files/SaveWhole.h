#pragma once

#include "ConfigurationFile.h"

#include <QString>

#include <functional>

class QIODevice;

// Saves a file whole: `write` fills it (false when it could not), and the file at `path` is
// replaced only once the new one is complete. A failure says so in Slovak:
// "Súbor „…“ sa nepodarilo uložiť: <reason>."
FileResult SaveFileWhole(const QString &path, const std::function<bool(QIODevice &)> &write);

// The same for a file the user knows by another name: `sentence` takes the path and the reason
// ("Mapu smerovania „%1“ sa nepodarilo uložiť: %2."), and `write` may say itself why it could not
// fill the file (else the file's own error is the reason).
FileResult SaveFileWhole(const QString &path,
                         const std::function<bool(QIODevice &, QString &why)> &write,
                         const QString &sentence);
