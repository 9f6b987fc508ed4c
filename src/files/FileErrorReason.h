#pragma once

#include <QFileDevice>
#include <QString>

// Why a file could not be read or written, as a Slovak phrase that follows "…: " in a message.
// Qt words its errors in English; the user sees the same reason in the program's language.

// The phrase for a system error code (errno); a code without a phrase of its own gets a general
// one with its number.
QString SystemErrorReason(int code);

// The phrase for the last failure of `device`. Qt keeps the system's code only inside its text;
// on POSIX systems and on Windows that text is the code's own, and so names it. Otherwise the
// kind of failure gives a general phrase.
QString FileErrorReason(const QFileDevice &device);

// Why a save to `path` cannot replace what is there (a folder, a named pipe or a device, a file
// the user may not write), or an empty string. A save writes a new file and renames it over the
// old one, which would put a file where the pipe or the device was; a symbolic link to a regular
// file is followed. QSaveFile would tell these in English words of its own.
QString SaveTargetRefusal(const QString &path);
// A path that names something other than a regular file: "nie je to obyčajný súbor, …".
QString NotRegularFileReason();
