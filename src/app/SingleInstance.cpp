#include "SingleInstance.h"

#include "PrivateFolder.h"
#include "RunningCopyPeer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// A later copy's request, one line.
constexpr char ActivateMessage[] = "activate\n";
// Followed by the path in Base64, so that any character of a file name survives the line.
constexpr char OpenPrefix[] = "open ";
// The running copy's answers: it cannot act yet (the request waits), and it can act now. A refused
// request gets none; the connection is closed.
constexpr char WaitReply[] = "wait\n";
constexpr char ReadyReply[] = "ready\n";
// The later copy still waits: the running copy carries the request out.
constexpr char ConfirmMessage[] = "go\n";
// A running copy of an earlier version answers so, and carries the request out at once.
constexpr char AcceptedReply[] = "ok\n";
// The confirmation goes out whole even when it is sent at the edge of the deadline, and the
// running copy takes it in this time.
constexpr int ConfirmWriteMs = 1000;

QString FolderFor(const QString &folder)
{
    if (!folder.isEmpty())
        return folder;
#ifdef Q_OS_WIN
    // The user's local application data, as the system names it for the user's processes; Qt's
    // runtime location on Windows is the home folder itself.
    const QString local = qEnvironmentVariable("LOCALAPPDATA");
    const QString runtime = local.isEmpty()
                                ? QString()
                                : QDir::fromNativeSeparators(local) + QStringLiteral("/lumivar");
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
    serveLater.setSingleShot(true);
    serveLater.setInterval(0);
    connect(&serveLater, &QTimer::timeout, this, &SingleInstance::Serve);
    if (!IsAvailable())
        return;
    socketPath = this->folder + u'/' + name + u".socket";
    lock = std::make_unique<QLockFile>(this->folder + u'/' + name + u".lock");
    // Only a lock whose owner is gone is stale; a live owner keeps it however long it runs.
    lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    // The connections end before what their handlers look at.
    server.reset();
}

bool SingleInstance::IsAvailable() const
{
    return IsPrivateFolder(folder);
}

void SingleInstance::SetIdleConnectionMs(int ms)
{
    idleConnectionMs = ms;
}

void SingleInstance::SetOpenCheck(std::function<bool()> check)
{
    openCheck = std::move(check);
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

SingleInstance::HandOver SingleInstance::ActivateRunningCopy(const QString &file, int timeoutMs)
{
    if (!lock)
        return HandOver::NoAnswer;
    const QByteArray request =
        file.isEmpty() ? QByteArray(ActivateMessage) : OpenPrefix + file.toUtf8().toBase64() + '\n';
    if (request.size() > MaxMessageSize)
        return HandOver::Refused;
    qint64 runningCopy = 0;
    QString host, application;
    if (!lock->getLockInfo(&runningCopy, &host, &application))
        return HandOver::NoAnswer;
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return HandOver::NoAnswer;
    // The file's name goes only to the copy that holds the lock.
    if (!IsRunningCopy(socket, runningCopy))
        return HandOver::NoAnswer;
    AllowRunningCopyForeground(runningCopy);
    socket.write(request);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return HandOver::NoAnswer;
    bool busy = false;
    for (;;) {
        while (!socket.canReadLine()) {
            if (socket.waitForReadyRead(int(deadline.remainingTime())))
                continue;
            if (socket.canReadLine())
                break;
            // Leaving closes the connection: the running copy drops the request.
            if (socket.state() != QLocalSocket::ConnectedState && !deadline.hasExpired())
                return HandOver::Refused;
            return busy ? HandOver::Busy : HandOver::NoAnswer;
        }
        const QByteArray answer = socket.readLine(MaxMessageSize);
        if (answer == WaitReply) {
            busy = true;
            continue;
        }
        if (answer == AcceptedReply)
            return HandOver::Accepted;
        if (answer != ReadyReply)
            return HandOver::Refused;
        // Past the deadline this copy has given up, even if the answer has just come.
        if (deadline.hasExpired())
            return busy ? HandOver::Busy : HandOver::NoAnswer;
        socket.write(ConfirmMessage);
        if (!socket.waitForBytesWritten(ConfirmWriteMs))
            return HandOver::NoAnswer;
        // The running copy carries out what it has read. It ends the connection once it has read
        // the confirmation, which then never goes lost with an end of this copy's own.
        socket.waitForDisconnected(ConfirmWriteMs);
        return HandOver::Accepted;
    }
}

void SingleInstance::OnNewConnection()
{
    while (QLocalSocket *peer = server->nextPendingConnection()) {
        // Nobody holds a connection open, nor fills the memory, with a request that never ends.
        peer->setReadBufferSize(MaxMessageSize);
        auto *idle = new QTimer(peer);
        idle->setObjectName(QStringLiteral("IdleConnection"));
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
    // One request a connection; what comes after it is read once the request is offered.
    disconnect(peer, &QLocalSocket::readyRead, this, nullptr);
    // A line cut at the limit is no request: on Windows the whole of an oversized one may have
    // been taken in before the limit was set, and its first part could still name a file.
    const QByteArray line = peer->readLine(MaxMessageSize);
    if (!line.endsWith('\n')) {
        peer->abort();
        return;
    }
    const std::optional<QString> file = RequestedFile(line.trimmed());
    if (!file) {
        peer->disconnectFromServer();
        return;
    }
    waiting.push_back(Request{peer, *file});
    ServeWaiting();
}

void SingleInstance::ServeWaiting()
{
    // Never inside a socket's signal, nor in the middle of what ended a dialog or a job.
    serveLater.start();
}

bool SingleInstance::CanOpen() const
{
    return !openCheck || openCheck();
}

void SingleInstance::Serve()
{
    // Requests whose later copies gave up are dropped.
    std::erase_if(waiting, [](const Request &request) {
        return !request.peer || request.peer->state() != QLocalSocket::ConnectedState;
    });
    if (std::exchange(activationConfirmed, false))
        Q_EMIT ActivationRequested();
    if (fileConfirmed && !openingFile && CanOpen()) {
        const QString file = *std::exchange(fileConfirmed, std::nullopt);
        openingFile = true;
        Q_EMIT ActivationRequested();
        // Its questions run event loops of their own, in which further requests arrive and wait.
        Q_EMIT OpenRequested(file);
        openingFile = false;
        ServeWaiting();
        return;
    }
    if (!offered)
        OfferNext(!fileConfirmed && !openingFile && CanOpen());
    // Told once, so that a later copy that gives up can say why.
    for (Request &request : waiting) {
        if (!std::exchange(request.toldToWait, true))
            request.peer->write(WaitReply);
    }
}

void SingleInstance::OfferNext(bool fileMayGo)
{
    // Bringing the window forward changes nothing of the site: it goes ahead of a file that waits.
    const auto next = std::find_if(waiting.begin(), waiting.end(), [fileMayGo](const Request &r) {
        return r.file.isEmpty() || fileMayGo;
    });
    if (next == waiting.end())
        return;
    offered = std::move(*next);
    waiting.erase(next);
    QLocalSocket *peer = offered->peer;
    // A later copy confirms at once; one that does not is idle.
    if (auto *idle = peer->findChild<QTimer *>(QStringLiteral("IdleConnection")))
        idle->start(idleConnectionMs);
    connect(peer, &QLocalSocket::readyRead, this, [this, peer] { TakeConfirmation(peer); });
    connect(peer, &QLocalSocket::disconnected, this, [this, peer] { OnOfferedGone(peer); });
    peer->write(ReadyReply);
    if (peer->canReadLine())
        TakeConfirmation(peer);
}

void SingleInstance::TakeConfirmation(QLocalSocket *peer)
{
    if (!offered || offered->peer != peer || !peer->canReadLine())
        return;
    const Request request = *std::exchange(offered, std::nullopt);
    disconnect(peer, nullptr, this, nullptr);
    if (peer->readLine(MaxMessageSize) != ConfirmMessage) {
        peer->abort();
    } else {
        peer->disconnectFromServer();
        if (request.file.isEmpty())
            activationConfirmed = true;
        else
            fileConfirmed = request.file;
    }
    ServeWaiting();
}

void SingleInstance::OnOfferedGone(QLocalSocket *peer)
{
    // A confirmation may come together with the end of the connection.
    TakeConfirmation(peer);
    if (!offered || offered->peer != peer)
        return;
    // The later copy gave up before it confirmed: nothing is carried out for it.
    offered.reset();
    disconnect(peer, nullptr, this, nullptr);
    ServeWaiting();
}
