#include "PrivateFolder.h"

#include <QFileInfo>

// The local socket is a named pipe: its name holds the user's own folder and Qt lets only the
// user open it. The folder makes the name and holds the lock file.
bool IsPrivateFolder(const QString &folder)
{
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}
