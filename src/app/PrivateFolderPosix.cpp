#include "PrivateFolder.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

bool IsPrivateFolder(const QString &folder)
{
    struct stat info = {};
    if (folder.isEmpty() || ::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}
