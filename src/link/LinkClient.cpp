#include "LinkClient.h"

#include "LinkFrame.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

int RemainingMs(const QDeadlineTimer &deadline)
{
    return int(std::clamp<qint64>(deadline.remainingTime(), 0, INT_MAX));
}

} // namespace

LinkClient::LinkClient(const LinkTimeouts &timeouts)
    : timeouts(timeouts), socket(std::make_unique<QTcpSocket>())
{}

LinkClient::~LinkClient() = default;

template <typename Wait> bool LinkClient::WaitCancellable(const Wait &wait, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (IsCancelled())
            return false;
        const int slice = std::min(RemainingMs(deadline), CancelCheckMs);
        if (wait(slice))
            return true;
        // A slice that ran out is no failure of the socket's, unless the time is up too.
        if (socket->error() != QAbstractSocket::SocketTimeoutError || deadline.hasExpired())
            return false;
    }
}

bool LinkClient::Connect(const QString &host, quint16 port)
{
    this->host = host;
    this->port = port;
    socket->abort();
    // Unbuffered, the socket hands a frame straight to the system and reads straight from it:
    // an exchange then costs a send, a wait and a receive, not the round of the socket's own
    // buffers and notifiers through the thread's event dispatcher.
    socket->connectToHost(host, port, QIODevice::ReadWrite | QIODevice::Unbuffered);
    const bool connected = WaitCancellable([this](int ms) { return socket->waitForConnected(ms); },
                                           timeouts.ConnectMs);
    if (connected) {
        // One small frame each way per step: do not let the stack hold it back.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        errorText.clear();
        return true;
    }
    errorText = QStringLiteral("Nepodarilo sa pripojiť k %1:%2: %3")
                    .arg(host)
                    .arg(port)
                    .arg(IsCancelled() ? QStringLiteral("zastavené")
                                       : SocketErrorText(socket->error(), socket->errorString()));
    socket->abort();
    return false;
}

void LinkClient::Disconnect()
{
    socket->disconnectFromHost();
    // Nothing is left to send after a job; whatever is still connected or buffered goes now.
    socket->abort();
}

bool LinkClient::IsConnected() const
{
    return socket->state() == QAbstractSocket::ConnectedState;
}

ExchangeResult LinkClient::Exchange(LinkFrame &frame)
{
    if (!IsConnected()) {
        errorText = host.isEmpty() ? QStringLiteral("Spojenie s jednotkou nie je nadviazané.")
                                   : QStringLiteral("Spojenie s jednotkou %1:%2 nie je nadviazané.")
                                         .arg(host)
                                         .arg(port);
        return ExchangeResult::TransportError;
    }

    // Frames carry nothing to pair a reply with its request: whatever came in since the last
    // reply belongs to an earlier request and is dropped.
    char stale[256];
    for (;;) {
        const qint64 dropped = socket->read(stale, sizeof stale);
        if (dropped < 0 || !IsConnected())
            return Lost();
        if (dropped == 0)
            break;
    }

    const qint64 written =
        socket->write(reinterpret_cast<const char *>(frame.Bytes()), LinkFrame::Size);
    if (written != LinkFrame::Size) {
        const ExchangeResult lost = Lost();
        socket->abort();
        return lost;
    }
    QDeadlineTimer deadline(timeouts.ExchangeMs);
    // Only when the system took part of the frame does the socket hold the rest back.
    while (socket->bytesToWrite() > 0) {
        if (!WaitCancellable([this](int ms) { return socket->waitForBytesWritten(ms); },
                             RemainingMs(deadline)))
            return Unfinished();
    }
    // The reply is gathered apart, so that the frame is left as it was when it stays incomplete;
    // a part that came is dropped with the next request as any stale input.
    char reply[LinkFrame::Size];
    qint64 received = 0;
    while (received < LinkFrame::Size) {
        if (!WaitCancellable([this](int ms) { return socket->waitForReadyRead(ms); },
                             RemainingMs(deadline)))
            return Unfinished();
        const qint64 got = socket->read(reply + received, LinkFrame::Size - received);
        if (got < 0 || !IsConnected())
            return Lost();
        if (received == 0 && got > 0)
            deadline = QDeadlineTimer(timeouts.ReplyRestMs);
        received += got;
    }
    std::memcpy(frame.Bytes(), reply, LinkFrame::Size);
    return ExchangeResult::Replied;
}

ExchangeResult LinkClient::Unfinished()
{
    if (IsCancelled()) {
        // Whatever the unit still sends belongs to no request any more.
        socket->abort();
        errorText = QStringLiteral("Zastavené.");
        return ExchangeResult::Cancelled;
    }
    return IsConnected() ? ExchangeResult::NoReply : Lost();
}

ExchangeResult LinkClient::Lost()
{
    errorText = QStringLiteral("Spojenie s jednotkou %1:%2 sa prerušilo: %3")
                    .arg(host)
                    .arg(port)
                    .arg(SocketErrorText(socket->error(), socket->errorString()));
    return ExchangeResult::TransportError;
}

QThread *LinkClient::Thread() const
{
    return socket->thread();
}

void LinkClient::MoveToThread(QThread *target)
{
    socket->moveToThread(target);
}

QString LinkClient::SocketErrorText(QAbstractSocket::SocketError error, const QString &fallback)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("spojenie bolo odmietnuté");
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("jednotka ukončila spojenie");
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("adresa nebola nájdená");
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("vypršal časový limit");
    case QAbstractSocket::NetworkError:
        return QStringLiteral("sieť je nedostupná");
    case QAbstractSocket::SocketAccessError:
        return QStringLiteral("prístup bol odmietnutý");
    default:
        return fallback;
    }
}
