#include "FileDialogs.h"

#include <QFileDialog>

namespace {

std::optional<QString> nextFileName;

std::optional<QString> TakeNextFileName()
{
    std::optional<QString> path = nextFileName;
    nextFileName.reset();
    return path;
}

} // namespace

void SetNextFileName(std::optional<QString> path)
{
    nextFileName = std::move(path);
}

QString AskOpenFileName(QWidget *parent, const QString &filter)
{
    if (auto path = TakeNextFileName())
        return *path;
    return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
}

QString AskSaveFileName(QWidget *parent, const QString &filter)
{
    if (auto path = TakeNextFileName())
        return *path;
    return QFileDialog::getSaveFileName(parent, QString(), QString(), filter);
}
