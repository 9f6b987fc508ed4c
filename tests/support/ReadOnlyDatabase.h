#pragma once

#include <QFile>
#include <QString>

// Makes an SQLite database that no connection may write: read-only for its owner, and since the
// superuser writes to such files anyway, with a write version in its header that SQLite opens
// read-only (byte 18 above 2). The database must be closed, its journal folded in.
inline bool MakeReadOnlyDatabase(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(18) || file.write("\x03", 1) != 1)
        return false;
    file.close();
    return QFile::setPermissions(path, QFileDevice::ReadOwner);
}
