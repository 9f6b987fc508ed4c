#include "RecentFiles.h"

#include <QFileInfo>
#include <QSettings>

namespace {

const QString SettingsKey = QStringLiteral("RecentFiles");

} // namespace

RecentFiles::RecentFiles()
{
    files = QSettings().value(SettingsKey).toStringList();
    files.removeAll(QString());
    files.removeDuplicates();
    if (files.size() > Capacity)
        files.resize(Capacity);
}

void RecentFiles::Add(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    files.removeAll(absolute);
    files.prepend(absolute);
    if (files.size() > Capacity)
        files.resize(Capacity);
    Store();
}

void RecentFiles::Remove(const QString &path)
{
    files.removeAll(path);
    Store();
}

void RecentFiles::Store() const
{
    QSettings().setValue(SettingsKey, files);
}
