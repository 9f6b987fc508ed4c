#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

// Makes sure one copy of the program runs per user. The first copy holds a lock file and listens
// on a local socket next to it; a later copy finds the lock held, asks the first copy through the
// socket to bring its window to the front, and ends. A lock left by a copy that crashed is stale
// (its process is gone) and is taken over.
class SingleInstance final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)

public:
    // `folder` holds the lock and the socket; empty means the user's runtime folder.
    explicit SingleInstance(const QString &name, const QString &folder = QString());
    ~SingleInstance() override;

    // True when this is the first copy (it then serves activation requests).
    bool TryBecomeFirst();

    // Asks the running copy to activate its window and, when `file` is given, to open that
    // file; false when no copy answered.
    bool ActivateRunningCopy(const QString &file = QString(), int timeoutMs = 3000);

Q_SIGNALS:
    void ActivationRequested();
    // A later copy was started with a configuration file: an absolute path to a local file.
    void OpenRequested(const QString &file);

private:
    void OnNewConnection();

    QString lockPath;
    QString socketPath;
    QLockFile lock;
    std::unique_ptr<QLocalServer> server;
};
