#pragma once

#include "UnitSnapshot.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// One version of a unit in the history.
struct HistoryVersion
{
    qint64 id = 0;
    QDateTime taken;    // when it was first found
    QDateTime lastSeen; // when the unit was last found holding it
    SnapshotKind kind = SnapshotKind::Read;
    SectionSet sections = 0;
    int changed = 0; // fields the history did not hold with this value before it
    QString ownAddress;
    QString name;
    QString firmware;
    QString siteFile;
    // The unit's identity in its site file; versions of the same address with another identity
    // are another site's unit. Empty for versions recorded before units had one.
    QString identity;

    bool IsOf(const QString &unitIdentity) const { return identity == unitIdentity; }
};

// How recording went.
struct HistoryResult
{
    bool recorded = false;
    // For the user, one sentence or two: why the history was not recorded, or that a damaged
    // database was set aside and a new one started. Empty when all went well.
    QString message;
};

// The history of every unit: one SQLite database per user, which the window and lumivar-cli
// record into at the same time (write-ahead journal, a busy timeout). A unit is known by the
// address and port it is reached at and by the identity its site file gives it, so that sites
// with the same address plan keep apart.
//
// Nothing here ever stops a job: a database that cannot be opened or written (locked beyond the
// timeout, read-only, full disk) leaves the history unrecorded and says so in the result; a
// damaged file is set aside under a dated name and a new one started. Each snapshot is one
// transaction, so a process killed while recording loses that snapshot at most.
//
// An object opens a connection of its own for each call and closes it before returning, and must
// stay on the thread that uses it; each thread records through an object of its own.
class UnitHistory final
{
public:
    static constexpr int DefaultBusyTimeoutMs = 5000;
    // A read or write within this time before a write counts as knowing what the unit holds.
    static constexpr qint64 KnownForMs = 10 * 60 * 1000;

    explicit UnitHistory(const QString &path = DefaultPath(),
                         int busyTimeoutMs = DefaultBusyTimeoutMs);
    ~UnitHistory();
    Q_DISABLE_COPY_MOVE(UnitHistory)

    // The environment's LUMIVAR_HISTORY when set (tests point it at a scratch file), else
    // history.sqlite in the user's data folder for lumivar.
    static QString DefaultPath();
    const QString &Path() const;

    // Adds the snapshot as the unit's newest version, unless the unit's fields are what the
    // history holds already: then only that version's last-seen time moves.
    HistoryResult Record(const UnitSnapshot &snapshot);
    // Records each snapshot so, in order, through one opening of the database (a transaction
    // each); stops at the first that fails.
    HistoryResult RecordAll(const QList<UnitSnapshot> &snapshots);

    // Whether the history knows what the unit holds in `sections`: each was recorded for it in
    // a chain of its reads and writes, each within KnownForMs of the one before, the last within
    // KnownForMs of now. False when the history cannot be read.
    bool HoldsCurrent(const QString &host, quint16 port, const QString &identity,
                      SectionSet sections);

    // The versions of the units reached at the address, of every identity, newest first; `error`
    // gets why none could be listed, or the notice that a damaged database was set aside.
    QList<HistoryVersion> Versions(const QString &host, quint16 port, QString *error = nullptr);
    // A version with its fields, and its unit's address and port.
    std::optional<UnitSnapshot> Version(qint64 id, QString *error = nullptr);

    // Keeps the connection open from one call to the next while it lives, for a loop over many
    // units that runs to its end with nothing else in between (no dialog, no event loop).
    class KeptOpen
    {
    public:
        explicit KeptOpen(UnitHistory &history);
        ~KeptOpen();
        Q_DISABLE_COPY_MOVE(KeptOpen)

    private:
        UnitHistory &history;
    };

private:
    class Private;
    std::unique_ptr<Private> d;
};
