#include "UnitHistory.h"

#include "UnitFields.h"

#include <QAtomicInteger>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <array>
#include <utility>

namespace {

// The schema, a step for each version: step n brings a database of version n to n + 1.
// PRAGMA user_version holds the version a database has.
constexpr std::array<const char *, 4> SchemaVersion1 = {
    "CREATE TABLE units (id INTEGER PRIMARY KEY, host TEXT NOT NULL, port INTEGER NOT NULL, "
    "seen_at INTEGER NOT NULL DEFAULT 0, seen_sections INTEGER NOT NULL DEFAULT 0, "
    "UNIQUE (host, port))",
    "CREATE TABLE versions (id INTEGER PRIMARY KEY, unit INTEGER NOT NULL REFERENCES units(id), "
    "taken INTEGER NOT NULL, last_seen INTEGER NOT NULL, kind INTEGER NOT NULL, "
    "sections INTEGER NOT NULL, changed INTEGER NOT NULL, own_address TEXT NOT NULL, "
    "name TEXT NOT NULL, firmware TEXT NOT NULL, site_file TEXT NOT NULL)",
    "CREATE INDEX versions_of_unit ON versions (unit, id)",
    "CREATE TABLE fields (version INTEGER NOT NULL REFERENCES versions(id), "
    "position INTEGER NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL, "
    "PRIMARY KEY (version, position)) WITHOUT ROWID",
};
constexpr int SchemaVersion = 1;

// SQLite's primary result codes that the history tells apart.
enum SqliteCode
{
    SqliteBusy = 5,
    SqliteLocked = 6,
    SqliteReadOnly = 8,
    SqliteIoError = 10,
    SqliteCorrupt = 11,
    SqliteFull = 13,
    SqliteCantOpen = 14,
    SqliteNotADatabase = 26,
};

int PrimaryCode(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code & 0xff : -1;
}

bool IsDamage(const QSqlError &error)
{
    const int code = PrimaryCode(error);
    return code == SqliteCorrupt || code == SqliteNotADatabase;
}

bool IsBusy(const QSqlError &error)
{
    const int code = PrimaryCode(error);
    return code == SqliteBusy || code == SqliteLocked;
}

QString Reason(const QSqlError &error)
{
    switch (PrimaryCode(error)) {
    case SqliteBusy:
    case SqliteLocked:
        return QStringLiteral("databázu histórie má zamknutú iný program");
    case SqliteReadOnly:
        return QStringLiteral("do databázy histórie sa nedá zapisovať (je len na čítanie)");
    case SqliteFull:
        return QStringLiteral("na disku nie je miesto");
    case SqliteCantOpen:
        return QStringLiteral("databázu histórie sa nepodarilo otvoriť");
    case SqliteIoError:
        return QStringLiteral("chyba pri zápise na disk");
    default:
        break;
    }
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return QStringLiteral("chyba databázy histórie (%1)").arg(text);
}

QString NotRecorded(const QString &reason)
{
    return QStringLiteral("História jednotky nebola zaznamenaná: %1.").arg(reason);
}

qint64 Ms(const QDateTime &moment)
{
    return moment.toMSecsSinceEpoch();
}

QDateTime Moment(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// Each object's own connection, whatever thread it lives on.
QString NewConnectionName()
{
    static QAtomicInteger<quint64> last = 0;
    return QStringLiteral("lumivar-history-%1").arg(++last);
}

// The editor section of each field, by name.
const QHash<QString, EditorSection> &SectionOfField()
{
    static const QHash<QString, EditorSection> sections = [] {
        QHash<QString, EditorSection> map;
        for (const UnitField &field : UnitFields()) {
            if (const std::optional<EditorSection> section = EditorSectionOf(field))
                map.insert(field.name, *section);
        }
        return map;
    }();
    return sections;
}

int PositionOf(const QString &field)
{
    static const QHash<QString, int> positions = [] {
        QHash<QString, int> map;
        for (int i = 0; i < UnitFields().size(); ++i)
            map.insert(UnitFields()[i].name, i);
        return map;
    }();
    return positions.value(field, -1);
}

// A text as the database keeps it: never NULL.
QString Stored(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// Thrown inside a transaction: what failed.
struct Failure
{
    QSqlError error;
};

} // namespace

class UnitHistory::Private
{
public:
    Private(const QString &path, int busyTimeoutMs)
        : path(path), busyTimeoutMs(busyTimeoutMs), connection(NewConnectionName())
    {}

    ~Private() { Close(); }

    void Close()
    {
        if (!opened)
            return;
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection);
        opened = false;
    }

    // Opens the database and brings its schema up to date: an empty text, or why not. A damaged
    // file is set aside (notice tells) and a new one started.
    QString Open()
    {
        if (opened)
            return QString();
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
            return QStringLiteral("chýba ovládač SQLite pre Qt (balík libqt6sql6-sqlite)");
        }
        // The first connections to a new file switch it to the write-ahead journal. When two
        // do so at once, SQLite refuses one of them straight away instead of letting each wait
        // for the other; that one tries again while the busy time-out lasts.
        const QDeadlineTimer deadline(busyTimeoutMs);
        QString reason = TryOpen();
        while (busy && !deadline.hasExpired())
            reason = TryOpen();
        if (reason.isEmpty() || !damaged)
            return reason;
        const QString setAside = SetAside();
        if (setAside.isEmpty())
            return QStringLiteral("databáza histórie %1 je poškodená a nedá sa odložiť").arg(path);
        notice = QStringLiteral("Databáza histórie bola poškodená; je odložená ako %1 a "
                                "história sa začína odznova.")
                     .arg(QDir::toNativeSeparators(setAside));
        damaged = false;
        return TryOpen();
    }

    QString TryOpen()
    {
        damaged = false;
        busy = false;
        const QFileInfo info(path);
        if (!QDir().mkpath(info.absolutePath()))
            return QStringLiteral("priečinok %1 sa nedá vytvoriť")
                .arg(QDir::toNativeSeparators(info.absolutePath()));
        if (!info.exists()) {
            // Readable by its owner alone; SQLite gives its journal files the same rights.
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                           QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                !QFileInfo::exists(path)) {
                return QStringLiteral("súbor %1 sa nedá vytvoriť (%2)")
                    .arg(QDir::toNativeSeparators(path), file.errorString());
            }
        }
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
        opened = true;
        if (!db.open()) {
            const QString reason = Reason(db.lastError());
            Close();
            return reason;
        }
        try {
            // The journal mode is the file's; setting it again is a read.
            Exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            // A commit in the write-ahead journal is safe from a killed process without waiting
            // for the disk.
            Exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
            Exec(QStringLiteral("PRAGMA foreign_keys=ON"));
            const int version = UserVersion();
            if (version > SchemaVersion) {
                Close();
                return QStringLiteral("databázu histórie zapísala novšia verzia programu");
            }
            if (version < SchemaVersion)
                Migrate();
        } catch (const Failure &failure) {
            damaged = IsDamage(failure.error);
            busy = IsBusy(failure.error);
            Close();
            return Reason(failure.error);
        }
        return QString();
    }

    int UserVersion()
    {
        QSqlQuery query = Exec(QStringLiteral("PRAGMA user_version"));
        return query.next() ? query.value(0).toInt() : 0;
    }

    void Migrate()
    {
        Exec(QStringLiteral("BEGIN IMMEDIATE"));
        try {
            // Another process may have brought it up to date meanwhile.
            const int version = UserVersion();
            if (version < 1) {
                for (const char *statement : SchemaVersion1)
                    Exec(QString::fromLatin1(statement));
            }
            Exec(QStringLiteral("PRAGMA user_version=%1").arg(SchemaVersion));
            Exec(QStringLiteral("COMMIT"));
        } catch (const Failure &) {
            Rollback();
            throw;
        }
    }

    // The file and its journal under a dated name beside it: the new name, or empty.
    QString SetAside()
    {
        const QString stamp =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        const QString target = path + QStringLiteral(".poskodena-") + stamp;
        if (!QFile::rename(path, target))
            return QString();
        for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            if (QFile::exists(path + suffix))
                QFile::rename(path + suffix, target + suffix);
        }
        return target;
    }

    QSqlQuery Exec(const QString &statement)
    {
        QSqlQuery query(db);
        if (!query.exec(statement))
            throw Failure{query.lastError()};
        return query;
    }

    QSqlQuery Prepared(const QString &statement)
    {
        QSqlQuery query(db);
        if (!query.prepare(statement))
            throw Failure{query.lastError()};
        return query;
    }

    static void Run(QSqlQuery &query)
    {
        if (!query.exec())
            throw Failure{query.lastError()};
    }

    void Rollback()
    {
        QSqlQuery query(db);
        query.exec(QStringLiteral("ROLLBACK"));
    }

    void RecordIn(const UnitSnapshot &snapshot);

    // Returns the notice of a damaged file set aside, once.
    QString TakeNotice() { return std::exchange(notice, QString()); }

    const QString path;
    const int busyTimeoutMs;
    const QString connection;
    QSqlDatabase db;
    bool opened = false;
    bool damaged = false;
    bool busy = false; // the last try to open found the file locked
    QString notice;
};

void UnitHistory::Private::RecordIn(const UnitSnapshot &snapshot)
{
    const qint64 now =
        Ms(snapshot.taken.isValid() ? snapshot.taken : QDateTime::currentDateTimeUtc());

    QSqlQuery unitQuery = Prepared(QStringLiteral("SELECT id, seen_at, seen_sections FROM units "
                                                  "WHERE host = ? AND port = ?"));
    unitQuery.addBindValue(Stored(snapshot.host));
    unitQuery.addBindValue(int(snapshot.port));
    Run(unitQuery);
    qint64 unit = 0;
    qint64 seenAt = 0;
    SectionSet seenSections = 0;
    if (unitQuery.next()) {
        unit = unitQuery.value(0).toLongLong();
        seenAt = unitQuery.value(1).toLongLong();
        seenSections = SectionSet(unitQuery.value(2).toUInt());
    } else {
        QSqlQuery insert = Prepared(QStringLiteral("INSERT INTO units (host, port) VALUES (?, ?)"));
        insert.addBindValue(Stored(snapshot.host));
        insert.addBindValue(int(snapshot.port));
        Run(insert);
        unit = insert.lastInsertId().toLongLong();
    }
    unitQuery.finish();

    // What the history holds of the unit in the snapshot's sections: each section's fields from
    // the newest version that has it.
    QHash<QString, QString> known;
    qint64 newest = 0;
    QString newestFirmware;
    {
        QSqlQuery latest = Prepared(QStringLiteral(
            "SELECT id, sections, firmware FROM versions WHERE unit = ? ORDER BY id DESC"));
        latest.addBindValue(unit);
        Run(latest);
        SectionSet wanted = snapshot.sections;
        QList<std::pair<qint64, SectionSet>> sources;
        while (wanted != 0 && latest.next()) {
            const qint64 id = latest.value(0).toLongLong();
            if (newest == 0) {
                newest = id;
                newestFirmware = latest.value(2).toString();
            }
            const SectionSet has = SectionSet(latest.value(1).toUInt()) & wanted;
            if (has != 0) {
                sources.append({id, has});
                wanted &= ~has;
            }
        }
        latest.finish();
        QSqlQuery fields =
            Prepared(QStringLiteral("SELECT name, value FROM fields WHERE version = ?"));
        for (const auto &[id, has] : sources) {
            fields.addBindValue(id);
            Run(fields);
            while (fields.next()) {
                const QString name = fields.value(0).toString();
                const auto section = SectionOfField().constFind(name);
                if (section != SectionOfField().cend() && (has & SectionBit(*section)) != 0)
                    known.insert(name, fields.value(1).toString());
            }
        }
    }

    int changed = 0;
    for (const SnapshotField &field : snapshot.fields) {
        const auto held = known.constFind(field.name);
        if (held == known.cend() || *held != field.value)
            ++changed;
    }
    const bool firmwareSame = snapshot.firmware.isEmpty() || snapshot.firmware == newestFirmware;

    if (newest != 0 && changed == 0 && firmwareSame) {
        QSqlQuery touch =
            Prepared(QStringLiteral("UPDATE versions SET last_seen = ? WHERE id = ?"));
        touch.addBindValue(now);
        touch.addBindValue(newest);
        Run(touch);
    } else {
        QSqlQuery insert = Prepared(QStringLiteral(
            "INSERT INTO versions (unit, taken, last_seen, kind, sections, changed, own_address, "
            "name, firmware, site_file) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        insert.addBindValue(unit);
        insert.addBindValue(now);
        insert.addBindValue(now);
        insert.addBindValue(int(snapshot.kind));
        insert.addBindValue(snapshot.sections);
        insert.addBindValue(changed);
        insert.addBindValue(Stored(snapshot.ownAddress));
        insert.addBindValue(Stored(snapshot.name));
        insert.addBindValue(
            Stored(snapshot.firmware.isEmpty() ? newestFirmware : snapshot.firmware));
        insert.addBindValue(Stored(snapshot.siteFile));
        Run(insert);
        const qint64 version = insert.lastInsertId().toLongLong();
        QSqlQuery field = Prepared(QStringLiteral(
            "INSERT INTO fields (version, position, name, value) VALUES (?, ?, ?, ?)"));
        for (int i = 0; i < snapshot.fields.size(); ++i) {
            const SnapshotField &f = snapshot.fields[i];
            const int position = PositionOf(f.name);
            field.bindValue(0, version);
            field.bindValue(1, position < 0 ? UnitFields().size() + i : position);
            field.bindValue(2, f.name);
            field.bindValue(3, Stored(f.value));
            Run(field);
        }
    }

    // Sections recorded in a chain of contacts close together all count as known.
    const bool chained = seenAt != 0 && now - seenAt <= KnownForMs && now >= seenAt;
    QSqlQuery seen =
        Prepared(QStringLiteral("UPDATE units SET seen_at = ?, seen_sections = ? WHERE id = ?"));
    seen.addBindValue(now);
    seen.addBindValue((chained ? seenSections : 0u) | snapshot.sections);
    seen.addBindValue(unit);
    Run(seen);
}

UnitHistory::UnitHistory(const QString &path, int busyTimeoutMs)
    : d(std::make_unique<Private>(path, busyTimeoutMs))
{}

UnitHistory::~UnitHistory() = default;

QString UnitHistory::DefaultPath()
{
    const QString overridden = qEnvironmentVariable("LUMIVAR_HISTORY");
    if (!overridden.isEmpty())
        return overridden;
    // The generic folder, not the application's: the window and lumivar-cli are two programs
    // that keep one history.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/lumivar/history.sqlite");
}

const QString &UnitHistory::Path() const
{
    return d->path;
}

HistoryResult UnitHistory::Record(const UnitSnapshot &snapshot)
{
    // No connection stays open between calls: SQLite's locks belong to the process and any
    // close of the file in it (a file dialog listing the folder) drops them, after which
    // another program takes the journal for abandoned and removes it.
    const auto closeAfter = qScopeGuard([this] { d->Close(); });
    HistoryResult result;
    const QString reason = d->Open();
    const QString notice = d->TakeNotice();
    if (!reason.isEmpty()) {
        result.message = (notice.isEmpty() ? QString() : notice + u' ') + NotRecorded(reason);
        return result;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            d->Exec(QStringLiteral("BEGIN IMMEDIATE"));
            try {
                d->RecordIn(snapshot);
                d->Exec(QStringLiteral("COMMIT"));
            } catch (const Failure &) {
                d->Rollback();
                throw;
            }
            result.recorded = true;
            result.message = notice;
            return result;
        } catch (const Failure &failure) {
            // Damage found only now: set the file aside and record into a new one, once.
            if (attempt == 0 && IsDamage(failure.error)) {
                d->Close();
                d->damaged = true;
                const QString setAside = d->SetAside();
                const QString reopened = setAside.isEmpty() ? Reason(failure.error) : d->Open();
                if (!setAside.isEmpty()) {
                    d->notice = QStringLiteral("Databáza histórie bola poškodená; je odložená ako "
                                               "%1 a história sa začína odznova.")
                                    .arg(QDir::toNativeSeparators(setAside));
                }
                if (reopened.isEmpty())
                    continue;
                result.message = d->TakeNotice() + u' ' + NotRecorded(reopened);
                return result;
            }
            result.message = NotRecorded(Reason(failure.error));
            if (!d->notice.isEmpty())
                result.message = d->TakeNotice() + u' ' + result.message;
            return result;
        }
    }
    return result;
}

bool UnitHistory::HoldsCurrent(const QString &host, quint16 port, SectionSet sections)
{
    const auto closeAfter = qScopeGuard([this] { d->Close(); });
    if (!d->Open().isEmpty())
        return false;
    try {
        QSqlQuery query = d->Prepared(
            QStringLiteral("SELECT seen_at, seen_sections FROM units WHERE host = ? AND port = ?"));
        query.addBindValue(Stored(host));
        query.addBindValue(int(port));
        Private::Run(query);
        if (!query.next())
            return false;
        const qint64 since = QDateTime::currentMSecsSinceEpoch() - query.value(0).toLongLong();
        const SectionSet seen = SectionSet(query.value(1).toUInt());
        return since >= 0 && since <= KnownForMs && (sections & ~seen) == 0;
    } catch (const Failure &) {
        return false;
    }
}

QList<HistoryVersion> UnitHistory::Versions(const QString &host, quint16 port, QString *error)
{
    const auto closeAfter = qScopeGuard([this] { d->Close(); });
    QList<HistoryVersion> versions;
    const QString reason = d->Open();
    const QString notice = d->TakeNotice();
    if (error)
        *error = notice;
    if (!reason.isEmpty()) {
        if (error)
            *error = (notice.isEmpty() ? QString() : notice + u' ') +
                     QStringLiteral("Históriu sa nepodarilo prečítať: %1.").arg(reason);
        return versions;
    }
    try {
        QSqlQuery query = d->Prepared(QStringLiteral(
            "SELECT v.id, v.taken, v.last_seen, v.kind, v.sections, v.changed, v.own_address, "
            "v.name, v.firmware, v.site_file FROM versions v JOIN units u ON u.id = v.unit "
            "WHERE u.host = ? AND u.port = ? ORDER BY v.id DESC"));
        query.setForwardOnly(true);
        query.addBindValue(Stored(host));
        query.addBindValue(int(port));
        Private::Run(query);
        while (query.next()) {
            HistoryVersion version;
            version.id = query.value(0).toLongLong();
            version.taken = Moment(query.value(1).toLongLong());
            version.lastSeen = Moment(query.value(2).toLongLong());
            version.kind = SnapshotKind(query.value(3).toInt());
            version.sections = SectionSet(query.value(4).toUInt());
            version.changed = query.value(5).toInt();
            version.ownAddress = query.value(6).toString();
            version.name = query.value(7).toString();
            version.firmware = query.value(8).toString();
            version.siteFile = query.value(9).toString();
            versions.append(version);
        }
    } catch (const Failure &failure) {
        if (error)
            *error =
                QStringLiteral("Históriu sa nepodarilo prečítať: %1.").arg(Reason(failure.error));
        versions.clear();
    }
    return versions;
}

std::optional<UnitSnapshot> UnitHistory::Version(qint64 id, QString *error)
{
    const auto closeAfter = qScopeGuard([this] { d->Close(); });
    const QString reason = d->Open();
    d->TakeNotice();
    if (!reason.isEmpty()) {
        if (error)
            *error = QStringLiteral("Históriu sa nepodarilo prečítať: %1.").arg(reason);
        return std::nullopt;
    }
    try {
        QSqlQuery query = d->Prepared(QStringLiteral(
            "SELECT u.host, u.port, v.taken, v.kind, v.sections, v.own_address, v.name, "
            "v.firmware, v.site_file FROM versions v JOIN units u ON u.id = v.unit "
            "WHERE v.id = ?"));
        query.addBindValue(id);
        Private::Run(query);
        if (!query.next()) {
            if (error)
                *error = QStringLiteral("V histórii nie je verzia %1.").arg(id);
            return std::nullopt;
        }
        UnitSnapshot snapshot;
        snapshot.host = query.value(0).toString();
        snapshot.port = quint16(query.value(1).toUInt());
        snapshot.taken = Moment(query.value(2).toLongLong());
        snapshot.kind = SnapshotKind(query.value(3).toInt());
        snapshot.sections = SectionSet(query.value(4).toUInt()) & AllSections;
        snapshot.ownAddress = query.value(5).toString();
        snapshot.name = query.value(6).toString();
        snapshot.firmware = query.value(7).toString();
        snapshot.siteFile = query.value(8).toString();
        query.finish();
        QSqlQuery fields = d->Prepared(
            QStringLiteral("SELECT name, value FROM fields WHERE version = ? ORDER BY position"));
        fields.setForwardOnly(true);
        fields.addBindValue(id);
        Private::Run(fields);
        while (fields.next()) {
            QString value = fields.value(1).toString();
            if (value.isNull())
                value = QStringLiteral("");
            snapshot.fields.append({fields.value(0).toString(), value});
        }
        return snapshot;
    } catch (const Failure &failure) {
        if (error)
            *error =
                QStringLiteral("Históriu sa nepodarilo prečítať: %1.").arg(Reason(failure.error));
        return std::nullopt;
    }
}
