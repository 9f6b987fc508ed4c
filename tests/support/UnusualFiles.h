#pragma once

// Things at a site file's name that are no site to read: each is refused before it is read.

#include "SiteFileContents.h"

#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

// A named pipe nobody writes into: opening it for reading waits for a writer.
inline bool MakeNamedPipe(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// A copy of a good site, padded with a comment one byte past MaxSiteFileSize: only its size is
// wrong.
inline bool MakeOversizedSite(const QString &site, const QString &path)
{
    QFile source(site);
    QFile target(path);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = source.readAll();
    const QByteArray open = "<!--";
    const QByteArray close = "-->\n";
    target.write(bytes + open);
    target.write(QByteArray(MaxSiteFileSize + 1 - bytes.size() - open.size() - close.size(), ' '));
    target.write(close);
    return target.flush() && target.size() == MaxSiteFileSize + 1;
}

// The superuser reads every file whatever its permissions say.
inline bool ReadsEveryFile()
{
    return ::geteuid() == 0;
}

// A copy of a good site that its owner may not read.
inline bool MakeUnreadableSite(const QString &site, const QString &path)
{
    return QFile::copy(site, path) && QFile::setPermissions(path, QFileDevice::Permissions());
}
