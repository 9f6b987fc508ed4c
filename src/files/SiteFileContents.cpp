#include "SiteFileContents.h"

#include "FileErrorReason.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

SiteFileContents Refused(const QString &reason)
{
    SiteFileContents contents;
    contents.ok = false;
    contents.error = reason;
    return contents;
}

QString TooLargeReason()
{
    return QStringLiteral("súbor je väčší ako %1 MB, taká veľká konfigurácia riadiacich "
                          "jednotiek nebýva")
        .arg(MaxSiteFileSize / (1024 * 1024));
}

// The file's kind was checked by its name, but another file may have taken the name since.
// Opened without waiting, a named pipe put there meanwhile does not hold the program up, and
// what was opened is checked again.
bool OpenForReading(QFile &file, QString &reason)
{
#ifdef Q_OS_UNIX
    const int fd =
        ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = SystemErrorReason(errno);
        return false;
    }
    // O_NONBLOCK stays set: it changes nothing for a regular file.
    struct stat opened = {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        reason = S_ISDIR(opened.st_mode) ? SystemErrorReason(EISDIR) : NotRegularFileReason();
        ::close(fd);
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        reason = FileErrorReason(file);
        ::close(fd);
        return false;
    }
    return true;
#else
    if (!file.open(QIODevice::ReadOnly)) {
        reason = FileErrorReason(file);
        return false;
    }
    return true;
#endif
}

} // namespace

SiteFileContents ReadSiteFile(const QString &path)
{
    // Looked at before opening: opening a named pipe for reading waits for a writer, maybe
    // forever, and opening a device may act on it.
    const QFileInfo info(path);
#ifdef Q_OS_UNIX
    // Symbolic links that lead round in a circle: there is a file, it cannot be read.
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 && errno == ELOOP)
        return Refused(SystemErrorReason(ELOOP));
#endif
    if (!info.exists())
        return Refused(QStringLiteral("súbor neexistuje"));
    if (info.isDir())
        return Refused(SystemErrorReason(EISDIR));
    if (!info.isFile())
        return Refused(NotRegularFileReason());
    if (info.size() > MaxSiteFileSize)
        return Refused(TooLargeReason());

    QFile file(path);
    QString reason;
    if (!OpenForReading(file, reason))
        return Refused(reason);
    // The file may have grown since; one byte over the limit tells.
    SiteFileContents contents;
    contents.bytes = file.read(MaxSiteFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        return Refused(FileErrorReason(file));
    if (contents.bytes.size() > MaxSiteFileSize)
        return Refused(TooLargeReason());
    return contents;
}
