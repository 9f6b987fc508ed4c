#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalSocket;

// Makes sure one copy of the program runs per user. The first copy holds a lock file and listens
// on a local socket next to it; a later copy finds the lock held, asks the first copy through the
// socket to bring its window to the front, and ends. A lock left by a copy that crashed is stale
// (its process is gone) and is taken over. Lock and socket live only in a folder that nobody but
// the user can write in; without one, every copy runs on its own.
class SingleInstance final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)

public:
    // The longest request taken: the command and an absolute path of the longest a system allows
    // (4096 bytes on Linux) in Base64.
    static constexpr qint64 MaxMessageSize = 8 * 1024;
    // How long a connection may stay without a whole request; a later copy sends it at once.
    static constexpr int IdleConnectionMs = 5000;

    // `folder` holds the lock and the socket; empty means the user's runtime folder.
    explicit SingleInstance(const QString &name, const QString &folder = QString());
    ~SingleInstance() override;

    // Whether the folder is the user's own; otherwise this copy neither serves nor asks another.
    bool IsAvailable() const;

    // True when this is the first copy (it then serves activation requests).
    bool TryBecomeFirst();

    // Asks the running copy to activate its window and, when `file` is given, to open that
    // file; false when no copy answered or the copy refused the request.
    bool ActivateRunningCopy(const QString &file = QString(), int timeoutMs = 3000);

    // Tests shorten the wait for an idle connection.
    void SetIdleConnectionMs(int ms);

Q_SIGNALS:
    void ActivationRequested();
    // A later copy was started with a configuration file: an absolute path to a local file.
    void OpenRequested(const QString &file);

private:
    void OnNewConnection();
    void TakeRequest(QLocalSocket *peer);

    QString folder;
    QString socketPath;
    std::unique_ptr<QLockFile> lock;
    std::unique_ptr<QLocalServer> server;
    int idleConnectionMs = IdleConnectionMs;
};
