#pragma once

#include <QStringList>

// The configuration files opened or saved last, most recent first, kept in the user's settings
// so that the list outlives the program.
class RecentFiles
{
public:
    static constexpr int Capacity = 8;

    RecentFiles();

    const QStringList &Files() const { return files; }
    // Puts `path` first; the oldest entry falls off beyond the capacity.
    void Add(const QString &path);
    void Remove(const QString &path);

private:
    void Store() const;

    QStringList files;
};
