#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QLocalSocket;

// Makes sure one copy of the program runs per user. The first copy holds a lock file and listens
// on a local socket next to it; a later copy finds the lock held, hands its request (bring the
// window to the front, open a file) to the first copy through the socket, and ends. A lock left
// by a copy that crashed is stale (its process is gone) and is taken over. Lock and socket live
// only in a folder that nobody but the user can write in; without one, every copy runs on its own.
//
// A request is carried out only while its later copy still waits for it: the first copy says it
// is ready once it can act, and acts when the later copy confirms. A later copy that gave up has
// closed the connection, and its request is dropped. One file is handed over at a time; other
// requests wait, each within its later copy's own deadline.
class SingleInstance final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)

public:
    // The longest request taken: the command and an absolute path of the longest a system allows
    // (4096 bytes on Linux) in Base64.
    static constexpr qint64 MaxMessageSize = 8 * 1024;
    // How long a connection may stay without a whole request, and without its confirmation once
    // told to go on; a later copy sends both at once.
    static constexpr int IdleConnectionMs = 5000;
    // How long a later copy waits for the running copy to take its request.
    static constexpr int HandOverTimeoutMs = 3000;

    // What became of a later copy's request.
    enum class HandOver
    {
        Accepted, // the running copy carries it out
        NoAnswer, // no copy runs, or none answered in time
        Busy,     // the running copy said it was busy, and stayed so until the deadline
        Refused   // the running copy refused the request
    };
    Q_ENUM(HandOver)

    // `folder` holds the lock and the socket; empty means the user's runtime folder.
    explicit SingleInstance(const QString &name, const QString &folder = QString());
    ~SingleInstance() override;

    // Whether the folder is the user's own; otherwise this copy neither serves nor asks another.
    bool IsAvailable() const;

    // True when this is the first copy (it then serves activation requests).
    bool TryBecomeFirst();

    // Asks the running copy to activate its window and, when `file` is given, to open that
    // file. Anything but Accepted leaves nothing to the running copy.
    HandOver ActivateRunningCopy(const QString &file = QString(),
                                 int timeoutMs = HandOverTimeoutMs);

    // Whether the running copy can open a handed-over file now; a later copy that brings one is
    // told to go on only then. Without a check, always.
    void SetOpenCheck(std::function<bool()> check);
    // What kept a handed-over file waiting may have ended: the waiting requests are looked at
    // again, from the event loop.
    void ServeWaiting();

    // Tests shorten the wait for an idle connection.
    void SetIdleConnectionMs(int ms);

Q_SIGNALS:
    void ActivationRequested();
    // A later copy was started with a configuration file: an absolute path to a local file. The
    // file is opened by the time the slot returns (a direct connection): the next file handed
    // over waits until then.
    void OpenRequested(const QString &file);

private:
    struct Request
    {
        QPointer<QLocalSocket> peer;
        QString file; // empty: only the window is activated
        bool toldToWait = false;
    };

    void OnNewConnection();
    void TakeRequest(QLocalSocket *peer);
    void Serve();
    void OfferNext(bool fileMayGo);
    void TakeConfirmation(QLocalSocket *peer);
    void OnOfferedGone(QLocalSocket *peer);
    bool CanOpen() const;

    QString folder;
    QString socketPath;
    std::unique_ptr<QLockFile> lock;
    std::unique_ptr<QLocalServer> server;
    int idleConnectionMs = IdleConnectionMs;
    std::function<bool()> openCheck;
    QTimer serveLater;
    // Requests taken and not yet offered, oldest first.
    std::deque<Request> waiting;
    // The request whose later copy was told to go on, until it confirms or gives up.
    std::optional<Request> offered;
    // Confirmed and not yet carried out: the later copy has ended, counting on it.
    bool activationConfirmed = false;
    std::optional<QString> fileConfirmed;
    // A handed-over file is being opened (its questions may be open).
    bool openingFile = false;
};
