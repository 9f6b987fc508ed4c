// lumivar-cli history, restore and backup, and what read and write record into the history.

#include "CliTestSupport.h"
#include "ReadOnlyDatabase.h"
#include "UnitHistory.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestCliHistory final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void readChangeReadGivesTwoVersions();
    void officeSiteWrittenKeepsWhatTheUnitHeld();
    void readJustBeforeWriteIsNotRepeated();
    void anotherSitesVersionIsRestoredOnlyWhenAsked();
    void historyFailureDoesNotStopTheJob_data();
    void historyFailureDoesNotStopTheJob();
    void backupReadsEveryUnitAndLeavesTheFile();
    void twoProcessesRecordAtOnce();
    void refusals_data();
    void refusals();

private:
    // A site whose slot 0 points at the unit and holds `powers` in its first luminaire.
    void PrepareSite(const UnitSimulator &unit, quint16 power);
    QStringList WithHistory(QStringList arguments) const
    {
        return arguments << QStringLiteral("--history") << history;
    }
    QString UnitArgument(const UnitSimulator &unit) const
    {
        return QStringLiteral("%1:%2").arg(unit.Address().toString()).arg(unit.Port());
    }
    // history's lines, each split at the tabs.
    QList<QStringList> Lines(const QStringList &arguments)
    {
        const CliRun run = RunCli(WithHistory(arguments));
        QList<QStringList> lines;
        if (!run.finished || run.exitCode != 0)
            return lines;
        for (const QString &line : QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts))
            lines << line.split(u'\t');
        return lines;
    }

    std::unique_ptr<QTemporaryDir> dir;
    QString path;
    QString history;
};

void TestCliHistory::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    path = dir->filePath(QStringLiteral("site.ccf"));
    history = dir->filePath(QStringLiteral("history.sqlite"));
}

void TestCliHistory::PrepareSite(const UnitSimulator &unit, quint16 power)
{
    auto store = StartupStore();
    PointAt(*store, 0, unit);
    store->set_max_powers(0, power);
    QVERIFY(SaveSite(*store, path));
}

void TestCliHistory::readChangeReadGivesTwoVersions()
{
    const auto unit = StartUnit();
    QVERIFY(unit);
    PrepareSite(*unit, 0);
    unit->Unit().set_max_powers(4, 100);
    for (const quint16 power : {100, 100, 120}) {
        unit->Unit().set_max_powers(4, power);
        const CliRun read =
            RunCli(WithHistory({QStringLiteral("read"), path, QStringLiteral("0")}));
        QCOMPARE(read.exitCode, 0);
        QCOMPARE(read.err, QByteArray());
    }

    const QList<QStringList> versions = Lines({QStringLiteral("history"), UnitArgument(*unit)});
    QCOMPARE(versions.size(), 2); // the unchanged read added none
    QCOMPARE(versions[0].mid(2, 3),
             (QStringList{QStringLiteral("Čítanie"),
                          QStringLiteral("addresses,routing,clock,logger"), QStringLiteral("1")}));
    QVERIFY(QDateTime::fromString(versions[0][1], Qt::ISODate).isValid());
    QCOMPARE(Lines({QStringLiteral("history"), UnitArgument(*unit), QStringLiteral("--diff"),
                    versions[1][0], versions[0][0]}),
             (QList<QStringList>{
                 {QStringLiteral("max_powers[4]"), QStringLiteral("100"), QStringLiteral("120")}}));
    const QList<QStringList> shown = Lines(
        {QStringLiteral("history"), UnitArgument(*unit), QStringLiteral("--show"), versions[1][0]});
    QVERIFY(shown.contains(QStringList{QStringLiteral("max_powers[4]"), QStringLiteral("100")}));
    QVERIFY(
        shown.contains(QStringList{QStringLiteral("location"), unit->Record().location.Text()}));
}

void TestCliHistory::officeSiteWrittenKeepsWhatTheUnitHeld()
{
    const auto unit = StartUnit();
    QVERIFY(unit);
    unit->Unit().set_max_powers(0, 75);
    PrepareSite(*unit, 300); // prepared in the office, never read from the unit

    const CliRun write = RunCli(WithHistory(
        {QStringLiteral("write"), path, QStringLiteral("0"), QStringLiteral("logger")}));
    QCOMPARE(write.exitCode, 0);
    QCOMPARE(write.err, QByteArray());
    QCOMPARE(unit->Record().max_powers[0], quint16(300));

    const QList<QStringList> versions = Lines({QStringLiteral("history"), UnitArgument(*unit)});
    QCOMPARE(versions.size(), 2);
    QCOMPARE(versions[0].mid(2, 2),
             (QStringList{QStringLiteral("Zápis"), QStringLiteral("logger")}));
    QCOMPARE(versions[1].mid(2, 2),
             (QStringList{QStringLiteral("Pred zápisom"), QStringLiteral("logger")}));
    const QString before = versions[1][0];

    const CliRun restore =
        RunCli(WithHistory({QStringLiteral("restore"), path, QStringLiteral("0"), before}));
    QCOMPARE(restore.exitCode, 0);
    QCOMPARE(LoadSite(path)->Record(0).max_powers[0], quint16(75));
    const CliRun back = RunCli(WithHistory(
        {QStringLiteral("write"), path, QStringLiteral("0"), QStringLiteral("logger")}));
    QCOMPARE(back.exitCode, 0); // read back equal, or the write would have failed
    QCOMPARE(unit->Record().max_powers[0], quint16(75));
}

void TestCliHistory::readJustBeforeWriteIsNotRepeated()
{
    const auto unit = StartUnit();
    QVERIFY(unit);
    PrepareSite(*unit, 0);
    QCOMPARE(RunCli(WithHistory({QStringLiteral("read"), path, QStringLiteral("0")})).exitCode, 0);
    auto store = LoadSite(path);
    store->SetCurrentIndex(0);
    store->set_max_powers(1, 222);
    QVERIFY(SaveSite(*store, path));
    unit->ClearReceivedFrames();
    QCOMPARE(RunCli(WithHistory({QStringLiteral("write"), path, QStringLiteral("0"),
                                 QStringLiteral("logger")}))
                 .exitCode,
             0);
    // The write's frames and its read-back alone: no read before it.
    QCOMPARE(unit->ReceivedFrames().size(), 67 + 65);
    const QList<QStringList> versions = Lines({QStringLiteral("history"), UnitArgument(*unit)});
    QCOMPARE(versions.size(), 2);
    QCOMPARE(versions[0][2], QStringLiteral("Zápis"));
    QCOMPARE(versions[1][2], QStringLiteral("Čítanie"));
}

void TestCliHistory::anotherSitesVersionIsRestoredOnlyWhenAsked()
{
    const auto unit = StartUnit();
    QVERIFY(unit);
    unit->Unit().set_max_powers(0, 75);
    PrepareSite(*unit, 0);
    QCOMPARE(RunCli(WithHistory({QStringLiteral("read"), path, QStringLiteral("0")})).exitCode, 0);
    const QList<QStringList> versions = Lines({QStringLiteral("history"), UnitArgument(*unit)});
    QCOMPARE(versions.size(), 1);
    QCOMPARE(versions[0].value(5), UnitIdentityText(LoadSite(path)->Record(0)));

    // Another site planned with the same addresses.
    const QString other = dir->filePath(QStringLiteral("other.ccf"));
    auto store = StartupStore();
    PointAt(*store, 0, *unit);
    store->set_max_powers(0, 300);
    QVERIFY(SaveSite(*store, other));
    const QByteArray before = FileBytes(other);
    const QStringList restore{QStringLiteral("restore"), other, QStringLiteral("0"),
                              versions[0][0]};
    const CliRun refused = RunCli(WithHistory(restore));
    QCOMPARE(refused.exitCode, 2);
    QVERIFY2(refused.err.contains("inej lokality"), refused.err.constData());
    QCOMPARE(FileBytes(other), before);

    const CliRun asked =
        RunCli(WithHistory(QStringList(restore) << QStringLiteral("--other-site")));
    QCOMPARE(asked.exitCode, 0);
    QCOMPARE(LoadSite(other)->Record(0).max_powers[0], quint16(75));
}

void TestCliHistory::historyFailureDoesNotStopTheJob_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("told");
    QTest::addColumn<bool>("recorded"); // into a new file: the read (the clock written unchanged)
    QTest::newRow("locked") << "locked"
                            << "História jednotky nebola zaznamenaná: databázu "
                               "histórie má zamknutú iný program."
                            << false;
    QTest::newRow("damaged") << "damaged"
                             << "Databáza histórie bola poškodená" << true;
    QTest::newRow("cannot be opened") << "folder"
                                      << "História jednotky nebola zaznamenaná" << false;
}

void TestCliHistory::historyFailureDoesNotStopTheJob()
{
    QFETCH(QString, how);
    QFETCH(QString, told);
    QFETCH(bool, recorded);
    const auto unit = StartUnit();
    QVERIFY(unit);
    PrepareSite(*unit, 0);
    const QString connection = QStringLiteral("lock");
    if (how == u"read-only") {
        QVERIFY(UnitHistory(history).Versions(QString(), 0).isEmpty());
        QVERIFY(MakeReadOnlyDatabase(history));
    } else if (how == u"locked") {
        QVERIFY(UnitHistory(history).Versions(QString(), 0).isEmpty());
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(history);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE")));
    } else if (how == u"damaged") {
        QFile file(history);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, '\xff'));
    } else {
        QVERIFY(QDir().mkpath(history));
    }

    for (const QString &command : {QStringLiteral("read"), QStringLiteral("write")}) {
        QStringList arguments{command, path, QStringLiteral("0")};
        if (command == u"write")
            arguments << QStringLiteral("clock");
        const CliRun run = RunCli(WithHistory(arguments));
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = run.ErrorLines();
        QVERIFY2(lines.size() == (command == u"read" || how != u"damaged" ? 1 : 0),
                 run.err.constData());
        if (!lines.isEmpty())
            QVERIFY2(lines.first().contains(told), run.err.constData());
    }
    if (how == u"locked") {
        QSqlDatabase::database(connection).close();
        QSqlDatabase::removeDatabase(connection);
    }
    if (recorded)
        QCOMPARE(Lines({QStringLiteral("history"), UnitArgument(*unit)}).size(), 1);
}

void TestCliHistory::backupReadsEveryUnitAndLeavesTheFile()
{
    const auto first = StartUnit();
    const auto second = StartUnit();
    QVERIFY(first && second);
    auto store = StartupStore();
    PointAt(*store, 0, *first);
    PointAt(*store, 1, *second);
    store->SetCurrentIndex(2);
    store->set_ip_address(QStringLiteral("127.0.0.1"));
    store->set_ip_port(ClosedPort());
    QVERIFY(SaveSite(*store, path));
    const QByteArray before = FileBytes(path);

    const CliRun run = RunCli(WithHistory({QStringLiteral("backup"), path}));
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.ErrorLines().size(), 1);
    QVERIFY(run.ErrorLines().first().contains(QStringLiteral("pozícia 2")));
    QCOMPARE(FileBytes(path), before);
    QCOMPARE(Lines({QStringLiteral("history"), UnitArgument(*first)}).size(), 1);
    QCOMPARE(Lines({QStringLiteral("history"), UnitArgument(*second)}).size(), 1);
}

void TestCliHistory::twoProcessesRecordAtOnce()
{
    constexpr int Units = 8;
    std::vector<std::unique_ptr<UnitSimulator>> units;
    auto store = StartupStore();
    for (int slot = 0; slot < Units; ++slot) {
        units.push_back(StartUnit());
        QVERIFY(units.back());
        PointAt(*store, slot, *units.back());
    }
    QVERIFY(SaveSite(*store, path));

    // Both at once, while this thread's loop serves the units.
    QProcess a;
    QProcess b;
    int running = 2;
    QEventLoop loop;
    for (QProcess *process : {&a, &b}) {
        QObject::connect(process, &QProcess::finished, &loop, [&] {
            if (--running == 0)
                loop.quit();
        });
        process->start(QStringLiteral(LUMIVAR_CLI), WithHistory({QStringLiteral("backup"), path}));
    }
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    QCOMPARE(running, 0);
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(b.exitCode(), 0);
    QCOMPARE(a.readAllStandardError(), QByteArray());
    QCOMPARE(b.readAllStandardError(), QByteArray());
    for (const auto &unit : units)
        QCOMPARE(Lines({QStringLiteral("history"), UnitArgument(*unit)}).size(), 1);
}

void TestCliHistory::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::newRow("version of another unit")
        << QStringList{"restore", "SITE", "0", "1"} << "je z jednotky 10.9.9.9:50000";
    QTest::newRow("no such version")
        << QStringList{"restore", "SITE", "0", "99"} << "V histórii nie je verzia 99.";
    QTest::newRow("diff of one version")
        << QStringList{"history", "10.9.9.9", "--diff", "1"} << "--diff potrebuje 2 hodnoty";
    QTest::newRow("show of another unit")
        << QStringList{"history", "10.9.9.8:50000", "--show", "1"} << "je z jednotky";
    QTest::newRow("no address") << QStringList{"history", "jednotka"} << "nie je IP adresa";
}

void TestCliHistory::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    {
        // Version 1 is of 10.9.9.9:50000.
        UnitHistory recorded(history);
        auto store = StartupStore();
        QVERIFY(recorded
                    .Record(TakeSnapshot(store->Record(0), AllSections, SnapshotKind::Read,
                                         QStringLiteral("10.9.9.9"), 50000, QString()))
                    .recorded);
        store->set_ip_address(QStringLiteral("10.9.9.7"));
        QVERIFY(SaveSite(*store, path));
    }
    arguments.replaceInStrings(QStringLiteral("SITE"), path);
    const QByteArray before = FileBytes(path);
    const CliRun run = RunCli(WithHistory(arguments));
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(QString::fromUtf8(run.err).contains(error), run.err.constData());
    QCOMPARE(FileBytes(path), before);
}

QTEST_GUILESS_MAIN(TestCliHistory)
#include "TestCliHistory.moc"
