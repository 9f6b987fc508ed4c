#include "HistoryDatabase.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlDriver>
#include <QVariant>

#include <array>
#include <utility>

namespace {

// The schema, a list of steps for each version: the steps of version n bring a database of version
// n - 1 to n. PRAGMA user_version holds the version a database has.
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
// Units are known by the identity their site file gives them as well: sites that use the same
// addresses keep apart. Units recorded before have none.
constexpr std::array<const char *, 4> SchemaVersion2 = {
    "CREATE TABLE units_with_identity (id INTEGER PRIMARY KEY, host TEXT NOT NULL, "
    "port INTEGER NOT NULL, identity TEXT NOT NULL DEFAULT '', "
    "seen_at INTEGER NOT NULL DEFAULT 0, seen_sections INTEGER NOT NULL DEFAULT 0, "
    "UNIQUE (host, port, identity))",
    "INSERT INTO units_with_identity (id, host, port, seen_at, seen_sections) "
    "SELECT id, host, port, seen_at, seen_sections FROM units",
    "DROP TABLE units",
    "ALTER TABLE units_with_identity RENAME TO units",
};
constexpr int SchemaVersion = 2;
// "LMVH" in the file's header: the history is this program's.
constexpr int HistoryApplicationId = 0x4C4D5648;

// What every statement of the history reads; a database that lacks it has another layout.
constexpr std::array<const char *, 3> LayoutProbes = {
    "SELECT id, host, port, identity, seen_at, seen_sections FROM units LIMIT 0",
    "SELECT id, unit, taken, last_seen, kind, sections, changed, own_address, name, firmware, "
    "site_file FROM versions LIMIT 0",
    "SELECT version, position, name, value FROM fields LIMIT 0",
};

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

bool IsBusy(const QSqlError &error)
{
    const int code = PrimaryCode(error);
    return code == SqliteBusy || code == SqliteLocked;
}

// Each object's own connection, whatever thread it lives on.
QString NewConnectionName()
{
    static QAtomicInteger<quint64> last = 0;
    return QStringLiteral("lumivar-history-%1").arg(++last);
}

QString Native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

HistoryDatabase::HistoryDatabase(const QString &path, int busyTimeoutMs)
    : path(path), busyTimeoutMs(busyTimeoutMs), connection(NewConnectionName())
{}

HistoryDatabase::~HistoryDatabase()
{
    Close();
}

bool HistoryDatabase::IsDamage(const QSqlError &error)
{
    const int code = PrimaryCode(error);
    return code == SqliteCorrupt || code == SqliteNotADatabase;
}

QString HistoryDatabase::Reason(const QSqlError &error)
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
    case SqliteCorrupt:
    case SqliteNotADatabase:
        return QStringLiteral("databáza histórie je poškodená");
    default:
        break;
    }
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return QStringLiteral("chyba databázy histórie (%1)").arg(text);
}

void HistoryDatabase::Close()
{
    if (!opened)
        return;
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection);
    opened = false;
}

QString HistoryDatabase::TakeNotice()
{
    return std::exchange(notice, QString());
}

QString HistoryDatabase::Open()
{
    if (opened)
        return QString();
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return QStringLiteral("chýba ovládač SQLite pre Qt (balík libqt6sql6-sqlite)");
    // The first connections to a new file switch it to the write-ahead journal. When two do so
    // at once, SQLite refuses one of them straight away instead of letting each wait for the
    // other; that one tries again while the busy time-out lasts.
    const QDeadlineTimer deadline(busyTimeoutMs);
    QString reason = TryOpen();
    while (trouble == Trouble::Busy && !deadline.hasExpired())
        reason = TryOpen();
    if (trouble == Trouble::Damaged || trouble == Trouble::Foreign)
        return SetAsideAndOpen();
    return reason;
}

QString HistoryDatabase::ReopenDamaged()
{
    Close();
    trouble = Trouble::Damaged;
    return SetAsideAndOpen();
}

QString HistoryDatabase::TryOpen()
{
    trouble = Trouble::Other;
    const QString created = CreateFile();
    if (!created.isEmpty())
        return created;
    MakeJournalsWritable();
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    opened = true;
    if (!db.open()) {
        const QSqlError error = db.lastError();
        trouble = IsBusy(error) ? Trouble::Busy : Trouble::Other;
        Close();
        return Reason(error);
    }
    try {
        // Read before anything is written: a database that is not the history stays as it was.
        const int version = Pragma(QStringLiteral("user_version"));
        if (version > SchemaVersion) {
            Close();
            return QStringLiteral("databázu histórie zapísala novšia verzia programu");
        }
        if (IsForeign()) {
            trouble = Trouble::Foreign;
            Close();
            return QStringLiteral("súbor histórie patrí inému programu");
        }
        // The journal mode is the file's; setting it again is a read.
        Exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        // A commit in the write-ahead journal is safe from a killed process without waiting
        // for the disk.
        Exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        if (version < SchemaVersion)
            Migrate();
        Exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    } catch (const HistoryFailure &failure) {
        trouble = IsDamage(failure.error) ? Trouble::Damaged
                  : IsBusy(failure.error) ? Trouble::Busy
                                          : Trouble::Other;
        Close();
        return Reason(failure.error);
    }
    for (const char *probe : LayoutProbes) {
        QSqlQuery query(db);
        if (!query.exec(QString::fromLatin1(probe))) {
            const QSqlError error = query.lastError();
            query = QSqlQuery();
            trouble = IsDamage(error) ? Trouble::Damaged
                      : IsBusy(error) ? Trouble::Busy
                                      : Trouble::Foreign;
            Close();
            return Reason(error);
        }
    }
    trouble = Trouble::None;
    return QString();
}

QString HistoryDatabase::CreateFile()
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return QStringLiteral("priečinok %1 sa nedá vytvoriť").arg(Native(info.absolutePath()));
    // A link to a file not made yet: the history goes where it leads.
    QString target = path;
    if (info.isSymLink()) {
        target = info.symLinkTarget();
        if (target.isEmpty())
            return QStringLiteral("odkaz %1 nevedie na žiadny súbor").arg(Native(path));
        if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
            return QStringLiteral("priečinok %1, kam vedie odkaz %2, sa nedá vytvoriť")
                .arg(Native(QFileInfo(target).absolutePath()), Native(path));
        }
    }
    if (QFileInfo::exists(target))
        return QString();
    // Readable by its owner alone; SQLite gives its journal files the same rights.
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
        !QFileInfo::exists(target)) {
        return QStringLiteral("súbor %1 sa nedá vytvoriť").arg(Native(target));
    }
    return QString();
}

void HistoryDatabase::MakeJournalsWritable()
{
    // SQLite gives the shared-memory file the rights of the database when it makes it: once the
    // database was read-only, the one left behind keeps the history read-only after the
    // database is writable again. Both are the history's own files.
    const QFileDevice::Permissions permissions = QFile::permissions(path);
    if (!permissions.testFlag(QFileDevice::WriteOwner))
        return;
    for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QString journal = path + suffix;
        const QFileDevice::Permissions has = QFile::permissions(journal);
        if (QFile::exists(journal) && !has.testFlag(QFileDevice::WriteOwner))
            QFile::setPermissions(journal, has | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

int HistoryDatabase::Pragma(const QString &name)
{
    QSqlQuery query = Exec(QStringLiteral("PRAGMA ") + name);
    return query.next() ? query.value(0).toInt() : 0;
}

bool HistoryDatabase::IsForeign()
{
    const int application = Pragma(QStringLiteral("application_id"));
    if (application != 0 && application != HistoryApplicationId)
        return true;
    if (Pragma(QStringLiteral("user_version")) != 0)
        return false;
    // A database without a version that holds anything is another program's.
    QSqlQuery objects = Exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    return objects.next() && objects.value(0).toInt() > 0;
}

void HistoryDatabase::Migrate()
{
    // A table is rebuilt on the way: references to it are not to be checked meanwhile, which
    // SQLite lets change only outside a transaction.
    Exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    Exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        // Another process may have brought it up to date meanwhile.
        const int version = Pragma(QStringLiteral("user_version"));
        if (version < 1) {
            for (const char *statement : SchemaVersion1)
                Exec(QString::fromLatin1(statement));
        }
        if (version < 2) {
            for (const char *statement : SchemaVersion2)
                Exec(QString::fromLatin1(statement));
        }
        if (version < SchemaVersion) {
            Exec(QStringLiteral("PRAGMA application_id=%1").arg(HistoryApplicationId));
            Exec(QStringLiteral("PRAGMA user_version=%1").arg(SchemaVersion));
        }
        Exec(QStringLiteral("COMMIT"));
    } catch (const HistoryFailure &) {
        Rollback();
        throw;
    }
}

QString HistoryDatabase::SetAsideAndOpen()
{
    const Trouble found = trouble;
    // Programs that find the same damage at once set the file aside once: the first does, the
    // others find the new file.
    QLockFile lock(path + QStringLiteral("-odkladanie.lock"));
    if (!lock.tryLock(busyTimeoutMs))
        return QStringLiteral("databázu histórie práve odkladá iný program");
    QString reason = TryOpen();
    if (trouble == Trouble::None) {
        // Damage found inside the file is sought whole before the file is taken for sound.
        QSqlQuery check(db);
        if (found != Trouble::Damaged || (check.exec(QStringLiteral("PRAGMA quick_check(1)")) &&
                                          check.next() && check.value(0).toString() == u"ok")) {
            return QString();
        }
        check = QSqlQuery();
        Close();
        trouble = Trouble::Damaged;
    }
    if (trouble != Trouble::Damaged && trouble != Trouble::Foreign)
        return reason;
    const bool damaged = trouble == Trouble::Damaged;
    const QString setAside =
        SetAside(damaged ? QStringLiteral(".poskodena-") : QStringLiteral(".cudzia-"));
    if (setAside.isEmpty()) {
        return damaged ? QStringLiteral("databáza histórie %1 je poškodená a nedá sa odložiť")
                             .arg(Native(path))
                       : QStringLiteral("súbor histórie %1 patrí inému programu a nedá sa "
                                        "odložiť")
                             .arg(Native(path));
    }
    notice = (damaged ? QStringLiteral("Databáza histórie bola poškodená; je odložená ako %1 a "
                                       "história sa začína odznova.")
                      : QStringLiteral("Súbor histórie patril inému programu; je odložený ako "
                                       "%1 a história sa začína odznova."))
                 .arg(Native(setAside));
    reason = TryOpen();
    return reason;
}

QString HistoryDatabase::SetAside(const QString &mark)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + mark + stamp;
    // Two files set aside within a second keep apart.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + mark + stamp + QStringLiteral("-%1").arg(n);
    if (!QFile::rename(path, target))
        return QString();
    for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFile::exists(path + suffix))
            QFile::rename(path + suffix, target + suffix);
    }
    return target;
}

QSqlQuery HistoryDatabase::Exec(const QString &statement)
{
    QSqlQuery query(db);
    if (!query.exec(statement))
        throw HistoryFailure{query.lastError()};
    return query;
}

QSqlQuery HistoryDatabase::Prepared(const QString &statement)
{
    QSqlQuery query(db);
    if (!query.prepare(statement))
        throw HistoryFailure{query.lastError()};
    return query;
}

void HistoryDatabase::Run(QSqlQuery &query)
{
    if (!query.exec())
        throw HistoryFailure{query.lastError()};
}

void HistoryDatabase::Rollback()
{
    QSqlQuery query(db);
    query.exec(QStringLiteral("ROLLBACK"));
}
