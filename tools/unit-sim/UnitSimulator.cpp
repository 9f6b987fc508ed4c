/*
 * Plays a control unit over TCP: incoming bytes are cut into fixed-size frames, queued per
 * connection, handled in order and answered at once or after a delay. A read is answered from the
 * configuration; a write is an opening command, item frames that are only collected, and a closing
 * command that checks and applies them together. Configuration, clock, list position and last
 * check sum are shared by the connections, while input, queue and collected frames belong to one
 * connection each.
 */
#include "UnitSimulator.h"

#include "BcdClock.h"
#include "ControllersConfig.h"
#include "LinkCatalogue.h"
#include "LinkFrame.h"
#include "SampleUnit.h"
#include "UnitItems.h"

#include <QFileDevice>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

namespace {

QString CodeText(int code)
{
    return QStringLiteral("0x%1").arg(code, 2, 16, QLatin1Char('0'));
}

// The sections a write opened by the command may carry, and the one whose check sum it needs.
QList<int> SectionsOfWrite(int opening)
{
    switch (opening) {
    case CommandOpenAddresses:
        return {SectionAddresses};
    case CommandOpenLogger:
        return {SectionLogger};
    case CommandOpenRouting:
        return {SectionUnitTable, SectionRoutes};
    case CommandOpenClock:
        return {SectionClock};
    }
    // The empty list marks a code that opens no write, which IsWriteOpening relies on.
    return {};
}

bool IsWriteOpening(int code)
{
    return !SectionsOfWrite(code).isEmpty();
}

} // namespace

// The state of one client. The socket becomes its child, so deleting the connection deletes the
// socket with it.
class UnitSimulator::Connection final : public QObject
{
public:
    Connection(QTcpSocket *socket, QObject *parent) : QObject(parent), socket(socket)
    {
        socket->setParent(this);
        // Taken while the socket is connected: Qt clears the peer's address on closing, and the
        // last messages still need it.
        peer = socket->peerAddress().toString() + QLatin1Char(':') +
               QString::number(socket->peerPort());
        // One timer for the connection's replies, as it has at most one on its way: a timer
        // object per reply costs more than the reply at many units and short latencies.
        replyTimer.setSingleShot(true);
        replyTimer.setTimerType(Qt::PreciseTimer);
    }

    QTcpSocket *socket;
    QString peer;
    // Bytes that do not make a whole frame yet, as TCP may split or join frames at any point.
    QByteArray input;
    QList<QByteArray> queue; // frames waiting for their turn
    bool replying = false;   // a delayed reply is on its way
    QTimer replyTimer;
    // This request and its reply are held only while `replying` is set; the timer's handler takes
    // both out.
    QByteArray delayedRequest;
    QByteArray delayedReply;
    int received = 0;
    int openWrite = 0; // opening command of the write in progress, 0 none
    // Item frames of the open write, not applied before the closing command.
    QList<QByteArray> pending;
};

UnitSimulator::UnitSimulator(QObject *parent)
    : QObject(parent), server(std::make_unique<QTcpServer>()),
      unit(std::make_unique<TControllersConfig>())
{
    FillSampleUnit(*unit);
    SetClock(QDateTime::currentDateTime());
    connect(server.get(), &QTcpServer::newConnection, this, &UnitSimulator::OnNewConnection);
}

UnitSimulator::~UnitSimulator()
{
    // Works on a copy with the member already emptied, so an OnDisconnected run during the
    // deletion would find nothing to remove and return.
    const QList<Connection *> open = connections;
    connections.clear();
    qDeleteAll(open);
}

bool UnitSimulator::Listen(const QHostAddress &address, quint16 port)
{
    return server->listen(address, port);
}

QHostAddress UnitSimulator::Address() const
{
    return server->serverAddress();
}

quint16 UnitSimulator::Port() const
{
    return server->serverPort();
}

void UnitSimulator::StopListening()
{
    server->close();
}

QString UnitSimulator::ErrorText() const
{
    return server->errorString();
}

const ControllerRecord &UnitSimulator::Record() const
{
    return unit->Record(unit->CurrentIndex());
}

void UnitSimulator::SetVersion(quint8 major, quint8 minor)
{
    unit->set_version_major(major);
    unit->set_version_minor(minor);
}

QDateTime UnitSimulator::Clock() const
{
    // Nothing ticks: the time is the one last set plus what has elapsed since. Set to 10:00:00 and
    // read 90 seconds later, it gives 10:01:30.
    return clockBase.addMSecs(clockRunning.elapsed());
}

void UnitSimulator::SetClock(const QDateTime &now)
{
    // Base and timer must change together, or the time elapsed before would be added to the new
    // base. The record gets the moment of setting; Clock() does not update it.
    clockBase = now;
    clockRunning.start();
    unit->set_clock_date(now.date());
    unit->set_clock_time(now.time());
}

void UnitSimulator::SetLate(int ms, const QSet<FrameKind> &kinds)
{
    lateMs = ms;
    late = kinds;
    // An empty set means every kind and needs its own flag, since `late.contains` would match
    // nothing.
    lateAll = kinds.isEmpty();
}

void UnitSimulator::SetShortReply(const QSet<FrameKind> &kinds, int bytes)
{
    shortReply = kinds;
    shortBytes = bytes;
}

QString UnitSimulator::Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

void UnitSimulator::OnNewConnection()
{
    // One signal can stand for several waiting connections, so all are taken.
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto *c = new Connection(socket, this);
        connections.append(c);
        ++acceptedConnections;
        // The connection is the context object of these handlers, so Qt drops them when it is
        // deleted and they never run with a stale pointer.
        connect(socket, &QTcpSocket::readyRead, c, [this, c] { OnReadyRead(c); });
        connect(socket, &QTcpSocket::disconnected, c, [this, c] { OnDisconnected(c); });
        connect(&c->replyTimer, &QTimer::timeout, c, [this, c] {
            // The flag is cleared and the held frames are moved out before going on, because
            // ProcessNext may put the next reply into the same members and start the timer again.
            c->replying = false;
            SendReply(c, std::exchange(c->delayedRequest, {}), std::exchange(c->delayedReply, {}));
            ProcessNext(c);
        });
        Q_EMIT Message(QStringLiteral("%1 connected").arg(c->peer));
    }
}

void UnitSimulator::OnReadyRead(Connection *c)
{
    c->input += c->socket->readAll();
    // Takes out each whole frame and leaves the rest for the next arrival: 80 bytes give two
    // frames of 37 and keep 6.
    while (c->input.size() >= LinkFrame::Size) {
        const QByteArray request = c->input.left(LinkFrame::Size);
        c->input.remove(0, LinkFrame::Size);
        ++c->received;
        if (keepFrames)
            receivedFrames.append(request);
        Log(c->peer, '>', request);
        // The frame that reaches the limit is counted and logged but not queued. Returning here
        // also leaves frames queued earlier in this call unanswered.
        if (disconnectAfter > 0 && c->received >= disconnectAfter) {
            Q_EMIT Message(
                QStringLiteral("%1 dropped after %2 frames").arg(c->peer).arg(c->received));
            c->socket->abort(); // runs OnDisconnected
            return;
        }
        c->queue.append(request);
    }
    // While a delayed reply is on its way the queue only grows; the timer's handler goes on with
    // it.
    if (!c->replying)
        ProcessNext(c);
}

void UnitSimulator::OnDisconnected(Connection *c)
{
    if (!connections.removeOne(c))
        return;
    DiscardWrite(c, QStringLiteral("connection closed"));
    Q_EMIT Message(QStringLiteral("%1 disconnected").arg(c->peer));
    // Deleted later, because this can run inside `abort()` in OnReadyRead, which is still working
    // with the connection.
    c->deleteLater();
}

int UnitSimulator::ReplyDelay(const FrameKind &kind) const
{
    // The late time replaces the latency and is not added to it: with a latency of 20 and a late
    // time of 500, a late kind waits 500 ms and the others 20.
    if (lateMs > 0 && (lateAll || late.contains(kind)))
        return lateMs;
    return latencyMs;
}

// Runs until the queue is empty or a reply has to wait. Handle comes before the wait, so a delayed
// reply carries the values from when its request was taken up, not from when it is sent.
void UnitSimulator::ProcessNext(Connection *c)
{
    while (!c->queue.isEmpty()) {
        const QByteArray request = c->queue.takeFirst();
        // The code is in byte 1 and the item in byte 2; OnReadyRead queues whole frames only, so
        // both exist.
        const FrameKind kind{quint8(request[1]), quint8(request[2])};
        const QByteArray reply = Handle(c, request);
        if (silent.contains(kind))
            continue;
        const int delay = ReplyDelay(kind);
        if (delay > 0) {
            c->replying = true;
            c->delayedRequest = request;
            c->delayedReply = reply;
            c->replyTimer.start(delay);
            return;
        }
        SendReply(c, request, reply);
    }
}

void UnitSimulator::SendReply(Connection *c, const QByteArray &request, const QByteArray &reply)
{
    const FrameKind kind{quint8(request[1]), quint8(request[2])};
    // Cut only after handling, so the unit's state is the same as with a whole reply, and the log
    // shows the bytes as sent.
    const QByteArray bytes = shortReply.contains(kind) ? reply.left(shortBytes) : reply;
    c->socket->write(bytes);
    c->socket->flush();
    ++repliesSent;
    Log(c->peer, '<', bytes);
}

QByteArray UnitSimulator::Handle(Connection *c, const QByteArray &request)
{
    LinkFrame frame;
    frame.Assign(request);
    const int code = frame.code();

    // Codes below 0x80 are sections. Whether such a frame reads or writes depends on the
    // connection's open write alone: the clock's item 8 asks for the time outside a write and sets
    // it inside one.
    if (code < 0x80) {
        if (c->openWrite != 0) {
            // Echoed without a check; a frame of the wrong section comes to light only at the
            // close.
            c->pending.append(request);
            return request;
        }
        // A read: the header comes back as it was sent, the item's value behind it.
        LinkFrame reply = frame;
        // Only the clock's items carry it, and working out the local time is far dearer than
        // the rest of a reply.
        const QDateTime clock = code == SectionClock ? Clock() : QDateTime();
        FillUnitReply(reply, *unit, code, frame.item(), clock, position, lastCheckSum);
        return reply.ToByteArray();
    }

    if (IsWriteOpening(code)) {
        // A write left open is not merged with the new one. The call does nothing when none is
        // open.
        DiscardWrite(c, QStringLiteral("a new write began"));
        c->openWrite = code;
    } else if (code == CommandEraseLog) {
        ++eraseCount;
        Q_EMIT Message(QStringLiteral("%1 power log erased").arg(c->peer));
    } else if (code == CommandClose) {
        if (c->openWrite != 0)
            CloseWrite(c);
        else
            Q_EMIT Message(QStringLiteral("%1 closing frame without a write").arg(c->peer));
    }
    // Commands are echoed whatever came of them, unknown codes and rejected writes included, so
    // the outcome shows only in the counters, the messages and later reads.
    return request;
}

// Works in two passes: the first checks the frames, the second applies them, so a rejected write
// leaves no part of itself in the configuration.
void UnitSimulator::CloseWrite(Connection *c)
{
    const int opening = c->openWrite;
    const QList<int> sections = SectionsOfWrite(opening);
    const QList<QByteArray> frames = c->pending;
    // Reset before the checks, so that each way out leaves the connection ready for reads and a
    // new write.
    c->openWrite = 0;
    c->pending.clear();

    auto reject = [&](const QString &why) {
        ++rejectedWrites;
        Q_EMIT Message(
            QStringLiteral("%1 write %2 rejected: %3").arg(c->peer, CodeText(opening), why));
    };

    // Items 0-6 of the addresses and the clock are covered by the check sum in item 7.
    const bool checked = sections.contains(SectionAddresses) || sections.contains(SectionClock);
    quint32 sum = 0;
    bool hasCheckSum = false;
    quint32 checkSum = 0;
    // One place for each covered item: if an item comes twice, only the later frame counts in the
    // sum, and it is also the later one applied below.
    LinkFrame covered[CheckSumItem];
    bool seen[CheckSumItem] = {};
    for (const QByteArray &bytes : frames) {
        LinkFrame frame;
        frame.Assign(bytes);
        if (!sections.contains(frame.code()))
            return reject(QStringLiteral("frame of section %1").arg(frame.code()));
        if (frame.item() < CheckSumItem) {
            covered[frame.item()] = frame;
            seen[frame.item()] = true;
        } else if (frame.item() == CheckSumItem) {
            hasCheckSum = true;
            checkSum = frame.DataU32(0);
        }
    }
    if (checked) {
        // Items that were not sent add nothing. If only items 0 and 3 came, with data sums of 300
        // and 45, item 7 must hold 345.
        for (int i = 0; i < CheckSumItem; ++i) {
            if (seen[i])
                sum += covered[i].DataSum(covered[i].length());
        }
        if (!hasCheckSum)
            return reject(QStringLiteral("no check sum"));
        if (sum != checkSum)
            return reject(
                QStringLiteral("check sum %1, the items add up to %2").arg(checkSum).arg(sum));
        // Kept once the sum matches, even if the write is then ignored, and given back when the
        // check sum item is read.
        lastCheckSum = checkSum;
    }

    // Comes after the checks, so a faulty write counts as rejected here too, not as ignored.
    if (ignoreWrites) {
        ++ignoredWrites;
        Q_EMIT Message(QStringLiteral("%1 write %2 answered and ignored (%3 items)")
                           .arg(c->peer, CodeText(opening))
                           .arg(frames.size()));
        return;
    }
    const QString ownAddress = unit->cu_ip_addr();
    ClockSetting clock;
    for (const QByteArray &bytes : frames) {
        LinkFrame frame;
        frame.Assign(bytes);
        // An ignored item has still taken part in the check sum, and the write still counts as
        // applied.
        if (!ignoredItems.contains({frame.code(), frame.item()}))
            ApplyUnitWrite(frame, *unit, position, clock);
    }
    // A date word of 0 asks the unit to keep its clock running: date and time alike, whatever
    // the time item says (the program sends midnight with it).
    const bool keepsClock = clock.hasDate && clock.dateWord == 0;
    // If only one of the two was written, the other comes from the running clock: a date item
    // alone changes the day and keeps the time.
    if ((clock.hasDate || clock.hasTime) && !keepsClock) {
        const QDateTime now = Clock();
        const QDate date = clock.hasDate ? DateFromBcdWord(clock.dateWord) : now.date();
        const QTime time = clock.hasTime ? TimeFromBcdWord(clock.timeWord, now.time()) : now.time();
        SetClock(QDateTime(date, time));
    }
    ++appliedWrites;
    Q_EMIT Message(QStringLiteral("%1 write %2 applied (%3 items)")
                       .arg(c->peer, CodeText(opening))
                       .arg(frames.size()));
    // Compared with the address from before the write, so writing the same address again keeps the
    // port open.
    if (moveOnAddressChange && unit->cu_ip_addr() != ownAddress && server->isListening()) {
        StopListening();
        Q_EMIT Message(
            QStringLiteral("own address now %1: no longer listening").arg(unit->cu_ip_addr()));
    }
}

void UnitSimulator::DiscardWrite(Connection *c, const QString &why)
{
    if (c->openWrite == 0)
        return;
    ++discardedWrites;
    Q_EMIT Message(
        QStringLiteral("%1 write %2 discarded: %3").arg(c->peer, CodeText(c->openWrite), why));
    c->openWrite = 0;
    c->pending.clear();
}

void UnitSimulator::Log(const QString &peer, char direction, const QByteArray &bytes)
{
    if (!log)
        return;
    log->write(QStringLiteral("%1 %2 %3\n")
                   .arg(peer, QString(QLatin1Char(direction)), Hex(bytes))
                   .toUtf8());
    // Flushed line by line, so the file is complete up to the last frame while the process runs.
    // QIODevice itself has no flush, hence the cast; other devices are left as they are.
    if (auto *file = qobject_cast<QFileDevice *>(log))
        file->flush();
}
