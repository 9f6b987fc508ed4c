#include "LinkClient.h"

#include "LinkFrame.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <climits>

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

bool LinkClient::Connect(const QString &host, quint16 port)
{
    this->host = host;
    this->port = port;
    socket->abort();
    socket->connectToHost(host, port);
    if (socket->waitForConnected(timeouts.ConnectMs)) {
        // One small frame each way per step: do not let the stack hold it back.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        errorText.clear();
        return true;
    }
    errorText = QStringLiteral("Nepodarilo sa pripojiť k %1:%2: %3")
                    .arg(host)
                    .arg(port)
                    .arg(SocketErrorText(socket->error(), socket->errorString()));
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
    socket->readAll();
    while (socket->waitForReadyRead(0))
        socket->readAll();
    if (!IsConnected())
        return Lost();

    if (socket->write(reinterpret_cast<const char *>(frame.Bytes()), LinkFrame::Size) !=
        LinkFrame::Size)
        return Lost();
    const QDeadlineTimer firstBytes(timeouts.ExchangeMs);
    while (socket->bytesToWrite() > 0) {
        if (!socket->waitForBytesWritten(RemainingMs(firstBytes)))
            return IsConnected() ? ExchangeResult::NoReply : Lost();
    }
    while (socket->bytesAvailable() == 0) {
        if (!socket->waitForReadyRead(RemainingMs(firstBytes)))
            return IsConnected() ? ExchangeResult::NoReply : Lost();
    }
    const QDeadlineTimer restOfReply(timeouts.ReplyRestMs);
    while (socket->bytesAvailable() < LinkFrame::Size) {
        if (!socket->waitForReadyRead(RemainingMs(restOfReply)))
            return IsConnected() ? ExchangeResult::NoReply : Lost();
    }
    socket->read(reinterpret_cast<char *>(frame.Bytes()), LinkFrame::Size);
    return ExchangeResult::Replied;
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
