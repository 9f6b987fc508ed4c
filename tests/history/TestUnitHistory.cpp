#include "ControllersConfig.h"
#include "ReadOnlyDatabase.h"
#include "SnapshotRestore.h"
#include "UnitHistory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QThread>
#include <QUuid>

#include <memory>
#include <vector>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const QString Host = QStringLiteral("10.0.0.5");
constexpr quint16 Port = 50000;

std::unique_ptr<TControllersConfig> UnitStore()
{
    auto store = std::make_unique<TControllersConfig>();
    store->SetCurrentIndex(0);
    store->set_ip_address(Host);
    store->set_ip_port(Port);
    store->set_cu_ip_addr_plain(QStringLiteral("192.168.1.10"));
    store->set_location(QStringLiteral("Hala B"));
    store->set_version_major(3);
    store->set_version_minor(7);
    store->set_max_powers(2, 150);
    return store;
}

UnitSnapshot Snapshot(const TControllersConfig &store, SectionSet sections = AllSections,
                      SnapshotKind kind = SnapshotKind::Read, const QString &host = Host)
{
    return TakeSnapshot(store.Record(0), sections, kind, host, Port, QStringLiteral("/m/a.ccf"));
}

// A second connection that keeps the database's write lock while it lives.
class WriteLock
{
public:
    explicit WriteLock(const QString &path)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Name);
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("BEGIN IMMEDIATE")));
        }
    }
    ~WriteLock()
    {
        QSqlDatabase::database(Name).close();
        QSqlDatabase::removeDatabase(Name);
    }
    Q_DISABLE_COPY_MOVE(WriteLock)

private:
    static inline const QString Name = QStringLiteral("test-lock");
};

// This test program started again as another program that uses the history: it records the
// unit under another name, or prints how many versions the history lists.
constexpr const char *OtherProgramVariable = "LUMIVAR_TEST_OTHER_PROGRAM";

// A history once read-only is written again once its file is: what the user of the history does
// with chmod, as a user the rights of files bind.
int ReadOnlyOnce(const QString &path)
{
    UnitHistory history(path);
    auto store = UnitStore();
    const HistoryResult first = history.Record(Snapshot(*store));
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    store->set_location(QStringLiteral("Iný názov"));
    const HistoryResult readOnly = history.Record(Snapshot(*store));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const HistoryResult again = history.Record(Snapshot(*store));
    QTextStream(stdout) << first.recorded << readOnly.recorded << again.recorded << ' '
                        << readOnly.message << ' ' << again.message << Qt::endl;
    return 0;
}

int RunAsOtherProgram(const QString &request)
{
    const QString path = request.section(u'|', 1);
    if (request.startsWith(QLatin1String("read-only|")))
        return ReadOnlyOnce(path);
    UnitHistory history(path);
    if (request.startsWith(QLatin1String("record|"))) {
        auto store = UnitStore();
        store->set_location(QStringLiteral("Iný program"));
        return history.Record(Snapshot(*store)).recorded ? 0 : 1;
    }
    QString error;
    const qsizetype count = history.Versions(Host, Port, &error).size();
    if (!error.isEmpty())
        return 1;
    QTextStream(stdout) << count << Qt::endl;
    return 0;
}

QByteArray OtherProgram(const QString &request, const QStringList &runAs = {})
{
    QProcess other;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(OtherProgramVariable), request);
    other.setProcessEnvironment(environment);
    if (runAs.isEmpty())
        other.start(QCoreApplication::applicationFilePath(), {});
    else
        other.start(runAs.first(), runAs.mid(1) << QCoreApplication::applicationFilePath());
    if (!other.waitForFinished(30000) || other.exitStatus() != QProcess::NormalExit ||
        other.exitCode() != 0) {
        return QByteArray("failed");
    }
    return other.readAllStandardOutput().trimmed();
}

} // namespace

class TestUnitHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unchangedSnapshotOnlyMovesLastSeen();
    void versionKeepsFieldsAndDiffers();
    void sectionsKnownBeforeWrite_data();
    void sectionsKnownBeforeWrite();
    void failureLeavesHistoryUnrecorded_data();
    void failureLeavesHistoryUnrecorded();
    void damagedFileIsSetAside();
    void databaseIsPrivateAndJournaled();
    void twoThreadsRecordAtOnce();
    void fileClosedElsewhereInProcessLosesNothing();
    void sitesWithTheSameAddressesKeepApart();
    void historyOfEarlierProgramIsTakenOver();
    void addressWithLeadingZerosIsTheSameUnit();
    void historyStartsAgainInsteadOfStayingOff_data();
    void historyStartsAgainInsteadOfStayingOff();
    void readOnlyOnceIsWrittenAgain();
    void damagedFileIsSetAsideOnceByManyPrograms();
    void restorePutsSectionsBack();
    void restoreRefusesWholly_data();
    void restoreRefusesWholly();

private:
    QTemporaryDir dir;
    QString Path(const QString &name) const { return dir.filePath(name); }
};

void TestUnitHistory::unchangedSnapshotOnlyMovesLastSeen()
{
    UnitHistory history(Path(QStringLiteral("same.sqlite")));
    auto store = UnitStore();
    QVERIFY(history.Record(Snapshot(*store)).recorded);
    const QDateTime first = history.Versions(Host, Port).value(0).lastSeen;
    // A clock write that sent the same settings is no new version either.
    UnitSnapshot again = Snapshot(*store, SectionBit(ClockSection), SnapshotKind::Write);
    again.taken = again.taken.addSecs(60);
    QVERIFY(history.Record(again).recorded);
    QVERIFY(history.Record(Snapshot(*store)).recorded);

    const QList<HistoryVersion> versions = history.Versions(Host, Port);
    QCOMPARE(versions.size(), 1);
    QVERIFY(versions[0].lastSeen > first);
    QCOMPARE(versions[0].kind, SnapshotKind::Read);
    QCOMPARE(versions[0].firmware, QStringLiteral("3.007"));
    QCOMPARE(versions[0].siteFile, QStringLiteral("/m/a.ccf"));
    // Another unit keeps its own versions.
    QVERIFY(
        history
            .Record(Snapshot(*store, AllSections, SnapshotKind::Read, QStringLiteral("10.0.0.6")))
            .recorded);
    QCOMPARE(history.Versions(Host, Port).size(), 1);
}

void TestUnitHistory::versionKeepsFieldsAndDiffers()
{
    UnitHistory history(Path(QStringLiteral("differs.sqlite")));
    auto store = UnitStore();
    QVERIFY(history.Record(Snapshot(*store)).recorded);
    store->set_max_powers(2, 220);
    store->set_location(QString());
    QVERIFY(history
                .Record(Snapshot(*store, SectionBit(LoggerSection) | SectionBit(AddressesSection),
                                 SnapshotKind::Write))
                .recorded);

    const QList<HistoryVersion> versions = history.Versions(Host, Port);
    QCOMPARE(versions.size(), 2);
    QCOMPARE(versions[0].kind, SnapshotKind::Write); // newest first
    QCOMPARE(versions[0].changed, 2);
    const std::optional<UnitSnapshot> older = history.Version(versions[1].id);
    const std::optional<UnitSnapshot> newer = history.Version(versions[0].id);
    QVERIFY(older && newer);
    QCOMPARE(older->host, Host);
    QCOMPARE(older->fields, Snapshot(*UnitStore()).fields);
    const QList<SnapshotDifference> expected = {
        {QStringLiteral("location"), QStringLiteral("Hala B"), QStringLiteral("")},
        // The newer version holds no routing or clock: those fields are absent, not different.
        {QStringLiteral("router_address[0].address"), QStringLiteral("0"), QString()},
    };
    const QList<SnapshotDifference> differences = CompareSnapshots(*older, *newer);
    QCOMPARE(differences.first(), expected.first());
    QVERIFY(differences.contains(SnapshotDifference{QStringLiteral("max_powers[2]"),
                                                    QStringLiteral("150"), QStringLiteral("220")}));
    QVERIFY(differences.contains(expected.last()));
    QString error;
    QVERIFY(!history.Version(9999, &error));
    QVERIFY(!error.isEmpty());
}

void TestUnitHistory::sectionsKnownBeforeWrite_data()
{
    QTest::addColumn<QList<SectionSet>>("recorded");
    QTest::addColumn<SectionSet>("asked");
    QTest::addColumn<bool>("known");
    const SectionSet clock = SectionBit(ClockSection);
    const SectionSet addresses = SectionBit(AddressesSection);
    QTest::newRow("nothing recorded") << QList<SectionSet>{} << clock << false;
    QTest::newRow("read") << QList<SectionSet>{AllSections} << (clock | addresses) << true;
    QTest::newRow("write of another section") << QList<SectionSet>{addresses} << clock << false;
    QTest::newRow("writes one after the other")
        << QList<SectionSet>{addresses, clock} << (clock | addresses) << true;
}

void TestUnitHistory::sectionsKnownBeforeWrite()
{
    QFETCH(QList<SectionSet>, recorded);
    QFETCH(SectionSet, asked);
    QFETCH(bool, known);
    UnitHistory history(Path(QStringLiteral("known-%1.sqlite").arg(QTest::currentDataTag())));
    auto store = UnitStore();
    for (const SectionSet sections : recorded) {
        store->set_max_powers(5, quint16(store->Record(0).max_powers[5] + 1));
        QVERIFY(history.Record(Snapshot(*store, sections, SnapshotKind::Write)).recorded);
    }
    QCOMPARE(history.HoldsCurrent(Host, Port, UnitIdentityText(store->Record(0)), asked), known);
    // Another site's unit at the same address is not known by it.
    if (known)
        QVERIFY(!history.HoldsCurrent(Host, Port, QUuid::createUuid().toString(), asked));
}

void TestUnitHistory::failureLeavesHistoryUnrecorded_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("reason");
    QTest::newRow("locked") << "locked"
                            << "zamknutú";
    QTest::newRow("read-only") << "read-only"
                               << "len na čítanie";
    QTest::newRow("no file can be made") << "folder"
                                         << "nepodarilo otvoriť";
    QTest::newRow("newer program") << "newer"
                                   << "novšia verzia";
}

void TestUnitHistory::failureLeavesHistoryUnrecorded()
{
    QFETCH(QString, how);
    QFETCH(QString, reason);
    const QString path = Path(how + QStringLiteral(".sqlite"));
    auto store = UnitStore();
    {
        UnitHistory first(path);
        QVERIFY(first.Record(Snapshot(*store)).recorded);
    }
    std::unique_ptr<WriteLock> lock;
    if (how == u"locked") {
        lock = std::make_unique<WriteLock>(path);
    } else if (how == u"read-only") {
        QVERIFY(MakeReadOnlyDatabase(path));
    } else if (how == u"folder") {
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path));
    } else {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), how);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version=99")));
        db.close();
    }

    UnitHistory history(path, 50);
    store->set_location(QStringLiteral("Iný názov"));
    const HistoryResult result = history.Record(Snapshot(*store));
    QVERIFY(!result.recorded);
    QVERIFY2(result.message.startsWith(QStringLiteral("História jednotky nebola zaznamenaná")),
             qPrintable(result.message));
    QVERIFY2(result.message.contains(reason), qPrintable(result.message));
    // What cannot be read is not known either.
    if (how == u"folder" || how == u"newer")
        QVERIFY(!history.HoldsCurrent(Host, Port, UnitIdentityText(store->Record(0)), AllSections));
    lock.reset();
    if (how == u"locked")
        QCOMPARE(history.Versions(Host, Port).size(), 1);
}

void TestUnitHistory::damagedFileIsSetAside()
{
    const QString path = Path(QStringLiteral("damaged.sqlite"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
    }
    UnitHistory history(path);
    const HistoryResult result = history.Record(Snapshot(*UnitStore()));
    QVERIFY(result.recorded);
    QVERIFY2(result.message.contains(QStringLiteral("poškodená")), qPrintable(result.message));
    QCOMPARE(history.Versions(Host, Port).size(), 1);
    const QStringList aside =
        QDir(dir.path()).entryList({QStringLiteral("damaged.sqlite.poskodena-*")});
    QCOMPARE(aside.size(), 1);
    QFile kept(dir.filePath(aside.first()));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray(8192, 'x'));
}

void TestUnitHistory::databaseIsPrivateAndJournaled()
{
    const QString path = Path(QStringLiteral("sub/private.sqlite"));
    UnitHistory history(path);
    QVERIFY(history.Record(Snapshot(*UnitStore())).recorded);
#ifdef Q_OS_UNIX
    QCOMPARE(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#endif
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mode"));
    db.setDatabaseName(path);
    QVERIFY(db.open());
    QSqlQuery query(db);
    QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("wal"));
    QVERIFY(query.exec(QStringLiteral("PRAGMA user_version")) && query.next());
    QCOMPARE(query.value(0).toInt(), 2);
}

void TestUnitHistory::twoThreadsRecordAtOnce()
{
    const QString path = Path(QStringLiteral("threads.sqlite"));
    constexpr int Versions = 40;
    auto recordMany = [path](const QString &host) {
        UnitHistory history(path);
        auto store = UnitStore();
        int recorded = 0;
        for (int i = 0; i < Versions; ++i) {
            store->set_max_powers(0, quint16(i));
            recorded +=
                history.Record(Snapshot(*store, AllSections, SnapshotKind::Read, host)).recorded
                    ? 1
                    : 0;
        }
        return recorded;
    };
    int recordedA = 0;
    int recordedB = 0;
    std::unique_ptr<QThread> a(
        QThread::create([&] { recordedA = recordMany(QStringLiteral("10.0.1.1")); }));
    std::unique_ptr<QThread> b(
        QThread::create([&] { recordedB = recordMany(QStringLiteral("10.0.1.2")); }));
    a->start();
    b->start();
    QVERIFY(a->wait());
    QVERIFY(b->wait());
    QCOMPARE(recordedA, Versions);
    QCOMPARE(recordedB, Versions);
    UnitHistory history(path);
    QCOMPARE(history.Versions(QStringLiteral("10.0.1.1"), Port).size(), Versions);
    QCOMPARE(history.Versions(QStringLiteral("10.0.1.2"), Port).size(), Versions);
}

void TestUnitHistory::fileClosedElsewhereInProcessLosesNothing()
{
    const QString path = Path(QStringLiteral("closed.sqlite"));
    UnitHistory history(path);
    auto store = UnitStore();
    QVERIFY(history.Record(Snapshot(*store)).recorded);
    {
        // A file dialog on the folder opens and closes the database file, which drops every
        // lock the process holds on it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        file.read(100);
    }
    QCOMPARE(OtherProgram(QStringLiteral("record|") + path), QByteArray());
    store->set_location(QStringLiteral("Po inom programe"));
    QVERIFY(history.Record(Snapshot(*store)).recorded);

    // Another program sees all three while this one still lives, and so does this one after.
    QCOMPARE(OtherProgram(QStringLiteral("count|") + path), QByteArray("3"));
    QString error;
    QCOMPARE(history.Versions(Host, Port, &error).size(), 3);
    QCOMPARE(error, QString());
}

void TestUnitHistory::sitesWithTheSameAddressesKeepApart()
{
    UnitHistory history(Path(QStringLiteral("sites.sqlite")));
    auto office = UnitStore();
    auto plant = UnitStore(); // the same address plan and settings, another site
    QVERIFY(office->Record(0).identity != plant->Record(0).identity);
    QVERIFY(history.Record(Snapshot(*office)).recorded);
    QVERIFY(history.Record(Snapshot(*plant)).recorded);
    QVERIFY(history.Record(Snapshot(*office)).recorded); // unchanged: no new version

    const QList<HistoryVersion> versions = history.Versions(Host, Port);
    QCOMPARE(versions.size(), 2);
    QVERIFY(versions[0].IsOf(UnitIdentityText(plant->Record(0))));
    QVERIFY(versions[1].IsOf(UnitIdentityText(office->Record(0))));
    QCOMPARE(history.Version(versions[1].id)->identity, UnitIdentityText(office->Record(0)));
    QVERIFY(history.HoldsCurrent(Host, Port, UnitIdentityText(office->Record(0)), AllSections));
}

void TestUnitHistory::addressWithLeadingZerosIsTheSameUnit()
{
    UnitHistory history(Path(QStringLiteral("zeros.sqlite")));
    auto store = UnitStore();
    const QString identity = UnitIdentityText(store->Record(0));
    QVERIFY(
        history
            .Record(Snapshot(*store, AllSections, SnapshotKind::Read, QStringLiteral("10.0.0.05")))
            .recorded);
    QVERIFY(history.Record(Snapshot(*store)).recorded); // the same: no new version
    QCOMPARE(history.Versions(Host, Port).size(), 1);
    QCOMPARE(history.Versions(QStringLiteral("010.000.000.005"), Port).size(), 1);
    QVERIFY(history.HoldsCurrent(QStringLiteral("10.0.0.005"), Port, identity, AllSections));
}

void TestUnitHistory::historyOfEarlierProgramIsTakenOver()
{
    const QString path = Path(QStringLiteral("earlier.sqlite"));
    {
        // The layout the program had before units had an identity.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v1"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        for (const char *statement :
             {"CREATE TABLE units (id INTEGER PRIMARY KEY, host TEXT NOT NULL, port INTEGER NOT "
              "NULL, seen_at INTEGER NOT NULL DEFAULT 0, seen_sections INTEGER NOT NULL DEFAULT "
              "0, UNIQUE (host, port))",
              "CREATE TABLE versions (id INTEGER PRIMARY KEY, unit INTEGER NOT NULL REFERENCES "
              "units(id), taken INTEGER NOT NULL, last_seen INTEGER NOT NULL, kind INTEGER NOT "
              "NULL, sections INTEGER NOT NULL, changed INTEGER NOT NULL, own_address TEXT NOT "
              "NULL, name TEXT NOT NULL, firmware TEXT NOT NULL, site_file TEXT NOT NULL)",
              "CREATE INDEX versions_of_unit ON versions (unit, id)",
              "CREATE TABLE fields (version INTEGER NOT NULL REFERENCES versions(id), position "
              "INTEGER NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY (version, "
              "position)) WITHOUT ROWID",
              "INSERT INTO units VALUES (1, '10.0.0.5', 50000, 0, 0)",
              "INSERT INTO versions VALUES (1, 1, 1000, 1000, 0, 1, 1, '192.168.1.10', 'Hala B', "
              "'3.007', '/m/a.ccf')",
              "INSERT INTO fields VALUES (1, 0, 'location', 'Hala B')", "PRAGMA user_version=1"}) {
            QVERIFY2(query.exec(QString::fromLatin1(statement)), statement);
        }
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("v1"));

    UnitHistory history(path);
    auto store = UnitStore();
    const HistoryResult result = history.Record(Snapshot(*store));
    QVERIFY2(result.recorded && result.message.isEmpty(), qPrintable(result.message));
    const QList<HistoryVersion> versions = history.Versions(Host, Port);
    QCOMPARE(versions.size(), 2);
    QVERIFY(versions[0].IsOf(UnitIdentityText(store->Record(0))));
    // Recorded before: of no site known.
    QCOMPARE(versions[1].identity, QString());
    QCOMPARE(history.Version(versions[1].id)->Value(u"location"), QStringLiteral("Hala B"));
}

void TestUnitHistory::historyStartsAgainInsteadOfStayingOff_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("notice");
    QTest::newRow("another program's database")
        << QStringList{"CREATE TABLE settings (name TEXT, value TEXT)",
                       "INSERT INTO settings VALUES ('a', 'b')"}
        << "patril inému programu";
    QTest::newRow("another program's mark")
        << QStringList{"PRAGMA application_id=1234"} << "patril inému programu";
    QTest::newRow("tables of another layout")
        << QStringList{"CREATE TABLE units (id INTEGER PRIMARY KEY, address TEXT)",
                       "CREATE TABLE versions (id INTEGER PRIMARY KEY)",
                       "CREATE TABLE fields (version INTEGER)", "PRAGMA user_version=2"}
        << "patril inému programu";
#ifdef Q_OS_UNIX
    QTest::newRow("link to a file not made yet") << QStringList{} << "";
#endif
}

void TestUnitHistory::historyStartsAgainInsteadOfStayingOff()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, notice);
    const QString path = Path(QStringLiteral("again-%1.sqlite").arg(QTest::currentDataTag()));
    if (statements.isEmpty()) {
        QVERIFY(QFile::link(Path(QStringLiteral("elsewhere/history.sqlite")), path));
    } else {
        const QString connection = QString::fromUtf8(QTest::currentDataTag());
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery query(db);
            for (const QString &statement : statements)
                QVERIFY2(query.exec(statement), qPrintable(statement));
            query = QSqlQuery();
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }

    UnitHistory history(path);
    const HistoryResult result = history.Record(Snapshot(*UnitStore()));
    QVERIFY2(result.recorded, qPrintable(result.message));
    QVERIFY2(notice.isEmpty() ? result.message.isEmpty() : result.message.contains(notice),
             qPrintable(result.message));
    QCOMPARE(history.Versions(Host, Port).size(), 1);
    // What was there is kept aside, as it was.
    if (!statements.isEmpty()) {
        const QStringList aside =
            QDir(dir.path()).entryList({QFileInfo(path).fileName() + QStringLiteral(".cudzia-*")});
        QCOMPARE(aside.size(), 1);
    } else {
        QVERIFY(QFileInfo(Path(QStringLiteral("elsewhere/history.sqlite"))).isFile());
    }
}

void TestUnitHistory::readOnlyOnceIsWrittenAgain()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("history.sqlite"));
    QStringList runAs;
#ifdef Q_OS_UNIX
    // The superuser writes to any file: the rights of files bind a user.
    if (::geteuid() == 0) {
        QVERIFY(::chown(QFile::encodeName(folder.path()).constData(), 65534, 65534) == 0);
        runAs = QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                            QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")};
    }
#else
    {
        // Windows binds everyone by a file's read-only mark; Wine run by the superuser does not.
        const QString probe = folder.filePath(QStringLiteral("probe"));
        QFile file(probe);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QFile::setPermissions(probe, QFileDevice::ReadOwner));
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            QSKIP("a read-only file can be written here (Wine run by the superuser)");
    }
#endif
    const QByteArray told = OtherProgram(QStringLiteral("read-only|") + path, runAs);
    QVERIFY2(told.startsWith("101 "), told.constData());
    QVERIFY2(told.contains("len na čítanie"), told.constData());
}

void TestUnitHistory::damagedFileIsSetAsideOnceByManyPrograms()
{
    const QString path = Path(QStringLiteral("many.sqlite"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
    }
    std::vector<std::unique_ptr<QProcess>> programs;
    for (int i = 0; i < 8; ++i) {
        auto &other = programs.emplace_back(std::make_unique<QProcess>());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(OtherProgramVariable),
                           QStringLiteral("record|") + path);
        other->setProcessEnvironment(environment);
        other->start(QCoreApplication::applicationFilePath(), {});
    }
    for (const auto &other : programs) {
        QVERIFY(other->waitForFinished(60000));
        QCOMPARE(other->exitCode(), 0);
    }
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("many.sqlite.poskodena-*")}).size(), 1);
    // Each program's unit (an identity of its own) is recorded.
    QCOMPARE(UnitHistory(path).Versions(Host, Port).size(), 8);
}

void TestUnitHistory::restorePutsSectionsBack()
{
    auto store = UnitStore();
    const UnitSnapshot old =
        Snapshot(*store, SectionBit(LoggerSection) | SectionBit(AddressesSection));
    store->set_max_powers(2, 999);
    store->set_location(QStringLiteral("Nový"));
    store->set_server_name(QStringLiteral("ntp.sk"));
    store->SetCurrentIndex(5);
    QCOMPARE(RestoreSnapshot(*store, 0, old), QString());
    QCOMPARE(store->CurrentIndex(), 5);
    QCOMPARE(store->Record(0).max_powers[2], quint16(150));
    QCOMPARE(store->Record(0).location.Text(), QStringLiteral("Hala B"));
    // What the version does not hold stays.
    QCOMPARE(store->Record(0).server_name.Text(), QStringLiteral("ntp.sk"));
}

void TestUnitHistory::restoreRefusesWholly_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::newRow("unknown field") << "no_such_field"
                                   << "1";
    QTest::newRow("number that is none") << "max_powers[3]"
                                         << "sto";
    QTest::newRow("field of another section") << "time_zone"
                                              << "-120";
}

void TestUnitHistory::restoreRefusesWholly()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    auto store = UnitStore();
    UnitSnapshot old = Snapshot(*store, SectionBit(LoggerSection));
    old.fields.append({field, value});
    store->set_max_powers(2, 999);
    QVERIFY(!RestoreSnapshot(*store, 0, old).isEmpty());
    QCOMPARE(store->Record(0).max_powers[2], quint16(999));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString request = qEnvironmentVariable(OtherProgramVariable);
    if (!request.isEmpty())
        return RunAsOtherProgram(request);
    TestUnitHistory test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "TestUnitHistory.moc"
