#pragma once

#include "LinkTimeouts.h"

#include <QAbstractSocket>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <memory>

class LinkFrame;
class QThread;
class QTcpSocket;

enum class ExchangeResult
{
    Replied,        // a whole reply is in the frame
    NoReply,        // nothing, or only part of a reply, came in time; the frame is unchanged
    TransportError, // the connection is closed or failed; the frame is unchanged
    Cancelled,      // the cancel flag was set while waiting; the connection is closed
};

// The TCP connection to one control unit. It is connected and disconnected on the thread it
// belongs to (the window's), and handed to the link worker for the exchanges of a job: a Qt
// socket may only be used from the thread it lives in, so the hand-over moves it there and the
// worker moves it back before the job's end step.
class LinkClient final
{
public:
    explicit LinkClient(const LinkTimeouts &timeouts = {});
    ~LinkClient();
    Q_DISABLE_COPY_MOVE(LinkClient)

    // Blocks until connected or failed (at most ConnectMs). A failure leaves the reason in
    // ErrorText, e.g. "Nepodarilo sa pripojiť k 10.0.0.5:50000: spojenie bolo odmietnuté".
    bool Connect(const QString &host, quint16 port);
    // Names the unit without connecting: Reconnect, on whichever thread the client then belongs
    // to, makes the connection.
    void SetUnit(const QString &unitHost, quint16 unitPort)
    {
        host = unitHost;
        port = unitPort;
    }
    // A flag that, once set (from any thread), ends a wait for the connection or for a reply
    // within CancelCheckMs: Connect fails and Exchange gives Cancelled. Null: none.
    void SetCancel(const std::atomic<bool> *flag) { cancel = flag; }
    bool IsCancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
    static constexpr int CancelCheckMs = 50;
    // Closes the connection and drops whatever was received and not read.
    void Disconnect();
    // Connects anew to the same unit. After a read that got no reply in time, the reply may
    // still come and would be taken for the next request's: a new connection leaves it behind.
    // Reads only: a unit forgets an opened write with its connection.
    bool Reconnect() { return Connect(host, port); }
    bool IsConnected() const;
    QString Host() const { return host; }
    quint16 Port() const { return port; }

    // The last failure of Connect or Exchange, in Slovak.
    QString ErrorText() const { return errorText; }

    // Sends the frame's 37 bytes and replaces them with the reply. Input that was already
    // waiting (a late reply to an earlier request) is dropped first, so that it cannot be taken
    // for this request's reply.
    ExchangeResult Exchange(LinkFrame &frame);

    // The thread the connection belongs to; MoveToThread may only be called from it.
    QThread *Thread() const;
    void MoveToThread(QThread *target);

    const LinkTimeouts &Timeouts() const { return timeouts; }

    // Slovak wording of the socket errors a user may meet.
    static QString SocketErrorText(QAbstractSocket::SocketError error, const QString &fallback);

private:
    ExchangeResult Lost();
    // A wait that ended without the whole reply: cancelled, no reply, or the connection lost.
    ExchangeResult Unfinished();
    // Waits as the socket's wait does, in slices that look at the cancel flag.
    template <typename Wait> bool WaitCancellable(const Wait &wait, int timeoutMs);

    LinkTimeouts timeouts;
    std::unique_ptr<QTcpSocket> socket;
    QString host;
    quint16 port = 0;
    QString errorText;
    const std::atomic<bool> *cancel = nullptr;
};
