#pragma once

#include "ConfigurationFile.h"

#include <QString>

#include <functional>

class QIODevice;

// Saves a file whole: `write` fills it (false when it could not), and the file at `path` is
// replaced only once the new one is complete. A failure says so in Slovak:
// "Súbor „…“ sa nepodarilo uložiť: <reason>."
FileResult SaveFileWhole(const QString &path, const std::function<bool(QIODevice &)> &write);
