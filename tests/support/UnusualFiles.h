#pragma once

// Things at a site file's name that are no site to read: each is refused before it is read.

#include "SiteFileContents.h"

#include <QFile>
#include <QString>

#ifdef Q_OS_WIN
#include <QTemporaryDir>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN
// Why a case with a named pipe is skipped.
inline constexpr char NoNamedPipeInFolder[] =
    "Windows names its pipes under \\\\.\\pipe\\ only, never at a path in a folder";
#endif

// A named pipe nobody writes into: opening it for reading waits for a writer.
inline bool MakeNamedPipe([[maybe_unused]] const QString &path)
{
#ifdef Q_OS_WIN
    return false;
#else
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
#endif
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

#ifdef Q_OS_WIN
// Permissions on Windows are the file's access list; Qt's permissions only set the read-only
// flag. An empty list grants nobody anything, its owner only the right to change it back.
inline bool DenyEveryAccess(const QString &path)
{
    ACL empty;
    SECURITY_DESCRIPTOR descriptor;
    return InitializeAcl(&empty, sizeof empty, ACL_REVISION) &&
           InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
           SetSecurityDescriptorDacl(&descriptor, TRUE, &empty, FALSE) &&
           SetFileSecurityW(reinterpret_cast<const wchar_t *>(path.utf16()),
                            DACL_SECURITY_INFORMATION, &descriptor);
}
#endif

// The superuser reads every file whatever its permissions say. Windows has no one such user:
// whether this one may is found out by trying (Wine run by root may).
inline bool ReadsEveryFile()
{
#ifdef Q_OS_WIN
    static const bool readsEvery = [] {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("denied"));
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly) || probe.write("x") != 1)
            return false;
        probe.close();
        return DenyEveryAccess(path) && probe.open(QIODevice::ReadOnly);
    }();
    return readsEvery;
#else
    return ::geteuid() == 0;
#endif
}

// A copy of a good site that its owner may not read.
inline bool MakeUnreadableSite(const QString &site, const QString &path)
{
#ifdef Q_OS_WIN
    return QFile::copy(site, path) && DenyEveryAccess(path);
#else
    return QFile::copy(site, path) && QFile::setPermissions(path, QFileDevice::Permissions());
#endif
}
