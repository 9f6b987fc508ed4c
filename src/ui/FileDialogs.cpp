#include "FileDialogs.h"

#include <QFileDialog>

#include <deque>

namespace {

std::deque<QString> nextFileNames;

std::optional<QString> TakeNextFileName()
{
    if (nextFileNames.empty())
        return std::nullopt;
    QString path = nextFileNames.front();
    nextFileNames.pop_front();
    return path;
}

} // namespace

void SetNextFileName(std::optional<QString> path)
{
    nextFileNames.clear();
    if (path)
        nextFileNames.push_back(*path);
}

void AddNextFileName(const QString &path)
{
    nextFileNames.push_back(path);
}

QString AskOpenFileName(QWidget *parent, const QString &filter, const QString &folder)
{
    if (auto path = TakeNextFileName())
        return *path;
    return QFileDialog::getOpenFileName(parent, QString(), folder, filter);
}

QString AskSaveFileName(QWidget *parent, const QString &filter, const QString &folder)
{
    if (auto path = TakeNextFileName())
        return *path;
    return QFileDialog::getSaveFileName(parent, QString(), folder, filter);
}
