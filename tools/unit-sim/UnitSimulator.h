#pragma once

#include "ControllerRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

class QIODevice;
class QTcpServer;
class QTcpSocket;
class TControllersConfig;

// A simulated control unit on a TCP port: it holds one unit's configuration and answers the
// 37-byte frames as a unit does, for the tests, the benchmarks and the demo. Each connection is
// served in order, one frame after the other. Runs in the event loop of the thread it lives in.
class UnitSimulator final : public QObject
{
    Q_OBJECT

public:
    // A frame kind: a section code and an item, or a command code (item 0).
    struct FrameKind
    {
        int code = 0;
        int item = 0;
        friend bool operator==(const FrameKind &, const FrameKind &) = default;
        friend size_t qHash(const FrameKind &k, size_t seed = 0)
        {
            return ::qHash(k.code << 16 | k.item, seed);
        }
    };

    // Starts with the built-in sample unit and the host's clock.
    explicit UnitSimulator(QObject *parent = nullptr);
    ~UnitSimulator() override;
    Q_DISABLE_COPY_MOVE(UnitSimulator)

    // Port 0 lets the system choose; Port() then tells which.
    bool Listen(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 0);
    QHostAddress Address() const;
    quint16 Port() const;
    QString ErrorText() const;
    // Takes no further connections; those open are served on.
    void StopListening();

    // The unit's configuration (the store's current record). Change it through the store.
    TControllersConfig &Unit() { return *unit; }
    const ControllerRecord &Record() const;
    void SetVersion(quint8 major, quint8 minor);

    // The unit's running clock.
    QDateTime Clock() const;
    void SetClock(const QDateTime &now);

    // Behaviour. Every reply waits `ms` first.
    void SetLatency(int ms) { latencyMs = ms; }
    // Frames of these kinds get no reply (their effect still takes place).
    void SetSilent(const QSet<FrameKind> &kinds) { silent = kinds; }
    // Replies to these kinds (to every frame when empty) come `ms` late instead.
    void SetLate(int ms, const QSet<FrameKind> &kinds = {});
    // Replies to these kinds stop after `bytes` bytes; the rest never comes.
    void SetShortReply(const QSet<FrameKind> &kinds, int bytes = 20);
    // Drops a connection when its n-th frame arrives, without answering it; 0 never.
    void SetDisconnectAfter(int frames) { disconnectAfter = frames; }
    // Every frame and reply in hex, one a line; null stops logging. Not owned.
    void SetLog(QIODevice *device) { log = device; }
    // Closed writes are answered item by item as always but change nothing in the unit.
    void SetIgnoreWrites(bool ignore) { ignoreWrites = ignore; }
    // Closed writes change everything but the items of these kinds.
    void SetIgnoredItems(const QSet<FrameKind> &kinds) { ignoredItems = kinds; }
    // A closed write of the addresses that changes the unit's own address makes it stop
    // listening, as a real unit is then found at its new address only; open connections stay.
    void SetMoveOnAddressChange(bool move) { moveOnAddressChange = move; }
    // Whether ReceivedFrames keeps the frames (on by default).
    void SetKeepFrames(bool keep) { keepFrames = keep; }

    // What it has seen and done.
    const QList<QByteArray> &ReceivedFrames() const { return receivedFrames; }
    void ClearReceivedFrames() { receivedFrames.clear(); }
    int RepliesSent() const { return repliesSent; }
    int AppliedWrites() const { return appliedWrites; }
    int RejectedWrites() const { return rejectedWrites; }
    int DiscardedWrites() const { return discardedWrites; }
    int IgnoredWrites() const { return ignoredWrites; } // SetIgnoreWrites
    int EraseCount() const { return eraseCount; }
    int OpenConnections() const { return int(connections.size()); }
    int AcceptedConnections() const { return acceptedConnections; }
    // The list position the unit was last told by an address write.
    quint8 Position() const { return position; }

    static QString Hex(const QByteArray &bytes);

Q_SIGNALS:
    // One line per connection and per job (write applied, rejected or discarded, log erased).
    void Message(const QString &line);

private:
    class Connection;

    void OnNewConnection();
    void OnReadyRead(Connection *c);
    void OnDisconnected(Connection *c);
    void ProcessNext(Connection *c);
    // Applies the frame's effect and builds its reply.
    QByteArray Handle(Connection *c, const QByteArray &request);
    void CloseWrite(Connection *c);
    void DiscardWrite(Connection *c, const QString &why);
    void SendReply(Connection *c, const QByteArray &request, const QByteArray &reply);
    void Log(const QString &peer, char direction, const QByteArray &bytes);
    int ReplyDelay(const FrameKind &kind) const;

    std::unique_ptr<QTcpServer> server;
    std::unique_ptr<TControllersConfig> unit;
    QDateTime clockBase;
    QElapsedTimer clockRunning;
    quint8 position = 0;
    quint32 lastCheckSum = 0;

    int latencyMs = 0;
    QSet<FrameKind> silent;
    int lateMs = 0;
    bool lateAll = false;
    QSet<FrameKind> late;
    QSet<FrameKind> shortReply;
    int shortBytes = 20;
    int disconnectAfter = 0;
    QIODevice *log = nullptr;
    bool keepFrames = true;
    bool ignoreWrites = false;
    QSet<FrameKind> ignoredItems;
    bool moveOnAddressChange = false;

    QList<Connection *> connections;
    QList<QByteArray> receivedFrames;
    int repliesSent = 0;
    int appliedWrites = 0;
    int rejectedWrites = 0;
    int discardedWrites = 0;
    int ignoredWrites = 0;
    int eraseCount = 0;
    int acceptedConnections = 0;
};
