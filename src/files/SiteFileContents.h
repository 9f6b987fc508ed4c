#pragma once

#include "ConfigurationFile.h"

#include <QByteArray>
#include <QString>

// The largest ".ccf" file that is read. A site of 64 units with every field filled, every text
// at its full length and every character of it one that XML escapes takes 887 kB (866 KiB),
// written by this program; 10 MiB leave more than ten times that for hand-made files with wide
// indentation or comments. A larger file is no site, and parsing it would only keep the window
// waiting.
inline constexpr qint64 MaxSiteFileSize = 10 * 1024 * 1024;

struct SiteFileContents : FileResult
{
    QByteArray bytes;
};

// Reads a site file whole. Only a regular file of at most MaxSiteFileSize is read; a folder, a
// named pipe, a device or a larger file is refused before anything is read from it. `error` is
// the Slovak reason, to follow "…: ".
SiteFileContents ReadSiteFile(const QString &path);
