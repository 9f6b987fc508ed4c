#include "SingleInstance.h"

#include "PrivateFolder.h"
#include "RunningCopyPeer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <optional>

namespace {

constexpr char ActivateMessage[] = "activate\n";
// Followed by the path in Base64, so that any character of a file name survives the line.
constexpr char OpenPrefix[] = "open ";
// The first copy's answer once it has taken a request; a refused request gets none.
constexpr char AcceptedReply[] = "ok\n";

QString FolderFor(const QString &folder)
{
    if (!folder.isEmpty())
        return folder;
#ifdef Q_OS_WIN
    // The user's local application data, as the system names it for the user's processes; Qt's
    // runtime location on Windows is the home folder itself.
    const QString local = qEnvironmentVariable("LOCALAPPDATA");
    const QString runtime =
        local.isEmpty() ? QString() : QDir::fromNativeSeparators(local) + QStringLiteral("/lumivar");
#else
    // Never a shared folder such as /tmp in its place: another user could listen there first.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
#endif
    if (!runtime.isEmpty())
        QDir().mkpath(runtime);
    return runtime;
}

// What a request asks for: an empty name to activate the window, a file's name to open it as
// well; nothing for a request that is refused.
std::optional<QString> RequestedFile(const QByteArray &line)
{
    if (line + '\n' == ActivateMessage)
        return QString();
    if (!line.startsWith(OpenPrefix))
        return std::nullopt;
    const QString file = QString::fromUtf8(QByteArray::fromBase64(
        line.mid(qstrlen(OpenPrefix)), QByteArray::AbortOnBase64DecodingErrors));
    // Only a local file named in full is taken; the name is never run.
    if (file.isEmpty() || !QFileInfo(file).isAbsolute())
        return std::nullopt;
    return file;
}

} // namespace

SingleInstance::SingleInstance(const QString &name, const QString &folder)
    : folder(FolderFor(folder))
{
    if (!IsAvailable())
        return;
    socketPath = this->folder + u'/' + name + u".socket";
    lock = std::make_unique<QLockFile>(this->folder + u'/' + name + u".lock");
    // Only a lock whose owner is gone is stale; a live owner keeps it however long it runs.
    lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    if (server)
        server->close();
}

bool SingleInstance::IsAvailable() const
{
    return IsPrivateFolder(folder);
}

void SingleInstance::SetIdleConnectionMs(int ms)
{
    idleConnectionMs = ms;
}

bool SingleInstance::TryBecomeFirst()
{
    if (!lock || !lock->tryLock(0))
        return false;
    server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(socketPath); // left behind by a copy that crashed
    if (!server->listen(socketPath)) {
        qWarning("Ďalšie spustenia programu sa nebudú môcť prihlásiť: %s",
                 qUtf8Printable(server->errorString()));
    }
    connect(server.get(), &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
    return true;
}

bool SingleInstance::ActivateRunningCopy(const QString &file, int timeoutMs)
{
    if (!lock)
        return false;
    const QByteArray request =
        file.isEmpty() ? QByteArray(ActivateMessage) : OpenPrefix + file.toUtf8().toBase64() + '\n';
    if (request.size() > MaxMessageSize)
        return false;
    qint64 runningCopy = 0;
    QString host, application;
    if (!lock->getLockInfo(&runningCopy, &host, &application))
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    // The file's name goes only to the copy that holds the lock.
    if (!IsRunningCopy(socket, runningCopy))
        return false;
    AllowRunningCopyForeground(runningCopy);
    socket.write(request);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
    }
    return socket.canReadLine() && socket.readLine(sizeof AcceptedReply) == AcceptedReply;
}

void SingleInstance::OnNewConnection()
{
    while (QLocalSocket *peer = server->nextPendingConnection()) {
        // Nobody holds a connection open, nor fills the memory, with a request that never ends.
        peer->setReadBufferSize(MaxMessageSize);
        auto *idle = new QTimer(peer);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, peer, &QLocalSocket::abort);
        idle->start(idleConnectionMs);
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] { TakeRequest(peer); });
    }
}

void SingleInstance::TakeRequest(QLocalSocket *peer)
{
    if (!peer->canReadLine()) {
        if (peer->bytesAvailable() >= MaxMessageSize)
            peer->abort();
        return;
    }
    // One request a connection.
    disconnect(peer, &QLocalSocket::readyRead, this, nullptr);
    // A line cut at the limit is no request: on Windows the whole of an oversized one may have
    // been taken in before the limit was set, and its first part could still name a file.
    const QByteArray line = peer->readLine(MaxMessageSize);
    if (!line.endsWith('\n')) {
        peer->abort();
        return;
    }
    const std::optional<QString> file = RequestedFile(line.trimmed());
    if (file) {
        // The answer goes out first: the later copy ends while this one opens the file.
        peer->write(AcceptedReply);
        peer->flush();
        Q_EMIT ActivationRequested();
        if (!file->isEmpty())
            Q_EMIT OpenRequested(*file);
    }
    peer->disconnectFromServer();
}
