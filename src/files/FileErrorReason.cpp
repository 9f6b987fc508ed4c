#include "FileErrorReason.h"

#include <QFileInfo>
#include <QtGlobal>

#include <array>
#include <cerrno>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

struct CodeReason
{
    int code;
    const char16_t *reason;
};

// The failures a user can do something about.
constexpr std::array CodeReasons = {
    CodeReason{ENOENT, u"súbor alebo priečinok neexistuje"},
    CodeReason{EACCES, u"chýba oprávnenie na prístup"},
    CodeReason{EPERM, u"chýba oprávnenie na prístup"},
    CodeReason{EISDIR, u"je to priečinok, nie súbor"},
    CodeReason{ENOTDIR, u"časť cesty nie je priečinok"},
    CodeReason{ELOOP, u"súbor sa nedá prečítať, symbolické odkazy na ceste vedú dookola"},
    CodeReason{ENAMETOOLONG, u"názov súboru je príliš dlhý"},
    CodeReason{ENOSPC, u"na disku nie je dosť miesta"},
    CodeReason{EROFS, u"disk je určený len na čítanie"},
    CodeReason{EIO, u"chyba pri čítaní alebo zápise na disk"},
    CodeReason{EMFILE, u"program má otvorených priveľa súborov"},
    CodeReason{ENFILE, u"systém má otvorených priveľa súborov"},
    CodeReason{EBUSY, u"súbor používa iný program"},
#ifdef EDQUOT
    CodeReason{EDQUOT, u"prekročená kvóta miesta na disku"},
#endif
};

#ifdef Q_OS_WIN
struct WindowsCode
{
    DWORD code;
    int errnoCode; // the code above with the same meaning
};

// Windows names its failures with codes of its own; these are the ones of the list above.
constexpr std::array WindowsCodes = {
    WindowsCode{ERROR_FILE_NOT_FOUND, ENOENT},
    WindowsCode{ERROR_PATH_NOT_FOUND, ENOENT},
    WindowsCode{ERROR_ACCESS_DENIED, EACCES},
    WindowsCode{ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    WindowsCode{ERROR_DISK_FULL, ENOSPC},
    WindowsCode{ERROR_HANDLE_DISK_FULL, ENOSPC},
    WindowsCode{ERROR_WRITE_PROTECT, EROFS},
    WindowsCode{ERROR_READ_FAULT, EIO},
    WindowsCode{ERROR_WRITE_FAULT, EIO},
    WindowsCode{ERROR_CRC, EIO},
    WindowsCode{ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    WindowsCode{ERROR_SHARING_VIOLATION, EBUSY},
    WindowsCode{ERROR_LOCK_VIOLATION, EBUSY},
};
#endif

QString KindReason(QFileDevice::FileError error)
{
    switch (error) {
    case QFileDevice::ReadError:
        return QStringLiteral("chyba pri čítaní");
    case QFileDevice::WriteError:
        return QStringLiteral("chyba pri zápise");
    case QFileDevice::OpenError:
        return QStringLiteral("súbor sa nedá otvoriť");
    case QFileDevice::ResourceError:
        return QStringLiteral("systému chýbajú prostriedky (miesto na disku alebo pamäť)");
    case QFileDevice::PermissionsError:
        return QStringLiteral("chýba oprávnenie na prístup");
    case QFileDevice::RenameError:
        return QStringLiteral("dočasný súbor sa nedá premenovať na cieľový");
    default:
        return QStringLiteral("systém ohlásil chybu pri práci so súborom");
    }
}

} // namespace

QString SystemErrorReason(int code)
{
    for (const CodeReason &known : CodeReasons) {
        if (known.code == code)
            return QString::fromUtf16(known.reason);
    }
    return QStringLiteral("systém ohlásil chybu č. %1").arg(code);
}

QString FileErrorReason(const QFileDevice &device)
{
#ifdef Q_OS_UNIX
    const QString text = device.errorString();
    for (const CodeReason &known : CodeReasons) {
        if (text == qt_error_string(known.code))
            return QString::fromUtf16(known.reason);
    }
#elif defined(Q_OS_WIN)
    const QString text = device.errorString();
    for (const WindowsCode &known : WindowsCodes) {
        if (text == qt_error_string(int(known.code)))
            return SystemErrorReason(known.errnoCode);
    }
#endif
    return KindReason(device.error());
}

QString SaveTargetRefusal(const QString &path)
{
    const QFileInfo target(path);
    if (target.isDir())
        return SystemErrorReason(EISDIR);
    if (target.exists() && !target.isFile())
        return NotRegularFileReason();
    if (target.exists() && !target.isWritable())
        return SystemErrorReason(EACCES);
    return QString();
}

QString NotRegularFileReason()
{
    return QStringLiteral("nie je to obyčajný súbor, ale napríklad pomenovaná rúra alebo "
                          "zariadenie");
}
