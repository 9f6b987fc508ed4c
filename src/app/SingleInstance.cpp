#include "SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

constexpr char ActivateMessage[] = "activate\n";
// Followed by the path in Base64, so that any character of a file name survives the line.
constexpr char OpenPrefix[] = "open ";

QString FolderFor(const QString &folder)
{
    if (!folder.isEmpty())
        return folder;
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    QDir().mkpath(runtime);
    return runtime;
}

} // namespace

SingleInstance::SingleInstance(const QString &name, const QString &folder)
    : lockPath(FolderFor(folder) + u'/' + name + u".lock"),
      socketPath(FolderFor(folder) + u'/' + name + u".socket"), lock(lockPath)
{
    // Only a lock whose owner is gone is stale; a live owner keeps it however long it runs.
    lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    if (server)
        server->close();
}

bool SingleInstance::TryBecomeFirst()
{
    if (!lock.tryLock(0))
        return false;
    server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(socketPath); // left behind by a copy that crashed
    server->listen(socketPath);
    connect(server.get(), &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
    return true;
}

bool SingleInstance::ActivateRunningCopy(const QString &file, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    if (file.isEmpty())
        socket.write(ActivateMessage);
    else
        socket.write(OpenPrefix + file.toUtf8().toBase64() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // Wait for the first copy to close the connection once it has acted.
    socket.waitForDisconnected(timeoutMs);
    return true;
}

void SingleInstance::OnNewConnection()
{
    while (QLocalSocket *peer = server->nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
            if (!peer->canReadLine())
                return;
            const QByteArray line = peer->readLine(64 * 1024).trimmed();
            if (line + '\n' == ActivateMessage) {
                Q_EMIT ActivationRequested();
            } else if (line.startsWith(OpenPrefix)) {
                const QString file = QString::fromUtf8(QByteArray::fromBase64(
                    line.mid(qstrlen(OpenPrefix)), QByteArray::AbortOnBase64DecodingErrors));
                // Only a local file named in full is taken; the name is never run.
                if (!file.isEmpty() && QFileInfo(file).isAbsolute()) {
                    Q_EMIT ActivationRequested();
                    Q_EMIT OpenRequested(file);
                }
            }
            peer->disconnectFromServer();
        });
    }
}
