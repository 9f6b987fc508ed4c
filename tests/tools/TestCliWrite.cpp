// lumivar-cli write and erase-log: what reaches the unit, and what a failure leaves behind.

#include "BcdClock.h"
#include "CliTestSupport.h"
#include "FilledStore.h"
#include "LinkCatalogue.h"
#include "LinkFrame.h"
#include "LinkTestSupport.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

// Runs the tool against a UnitSimulator in the test and compares three things: what the simulator
// received and applied, what the tool reported, and the site file, which neither a write nor an
// erase may change.
class TestCliWrite final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Sets the path only. The file itself has to wait until a test has started its unit, because
    // the unit's port goes into it.
    void init();

    void writeSendsTheSlotsSection_data();
    void writeSendsTheSlotsSection();
    void clockWriteWithNowSendsTheComputersTime();
    void eraseLogSendsOneCommand();
    void failedJobIsReported_data();
    void failedJobIsReported();
    void writeIsReadBack_data();
    void writeIsReadBack();
    void writeAllWritesEveryUnitOfTheSite_data();
    void writeAllWritesEveryUnitOfTheSite();

private:
    // A file whose slot 6 (every value set) points at the unit; when `alone`, no other slot holds
    // a unit.
    void PrepareSite(const UnitSimulator &unit, quint16 port = 0, bool alone = false);
    // Gives the last frame that wrote the item; when the unit received none, the result is a frame
    // nothing was assigned to.
    LinkFrame ReceivedItem(const UnitSimulator &unit, int section, int item) const;

    static constexpr int Slot = 6;
    QTemporaryDir dir;
    QString path;
    // After PrepareSite this is the store loaded back from the file, not the one that was filled
    // and saved.
    std::unique_ptr<TControllersConfig> store;
    // The file's bytes just before the tool runs; each test ends by comparing the file with them.
    QByteArray fileBefore;
};

void TestCliWrite::init()
{
    QVERIFY(dir.isValid());
    path = dir.filePath(QStringLiteral("site.ccf"));
}

// The unit must already be listening, as its address goes into the slot. A port other than 0 then
// replaces the unit's own, which lets a test point the slot at a port where nothing answers.
void TestCliWrite::PrepareSite(const UnitSimulator &unit, quint16 port, bool alone)
{
    store = StartupStore();
    FillAllSlots(*store);
    // Without `alone` the condition is false at once and the filled addresses stay. With it Slot
    // loses its address too, so PointAt has to come after this loop to give it back.
    for (int slot = 0; alone && slot < TControllersConfig::SlotCount; ++slot) {
        store->SetCurrentIndex(slot);
        store->set_ip_address(u"");
    }
    PointAt(*store, Slot, unit);
    if (port != 0) {
        store->SetCurrentIndex(Slot);
        store->set_ip_port(port);
    }
    QVERIFY(SaveSite(*store, path));
    // Taken after saving and before the tool runs, so that any later save by the tool shows as a
    // difference.
    fileBefore = FileBytes(path);
    // Compare against the store as the file gives it back.
    store = LoadSite(path);
    QVERIFY(store);
}

LinkFrame TestCliWrite::ReceivedItem(const UnitSimulator &unit, int section, int item) const
{
    LinkFrame frame;
    // Writes only: the read that checks the write asks for the same items.
    for (const QByteArray &bytes : unit.ReceivedFrames()) {
        // Byte 1 is the section, byte 2 the item, and a byte 4 above 0 means the frame carries
        // data, which makes it a write. The loop does not stop at a match, so a later write of the
        // same item replaces an earlier one.
        if (quint8(bytes[1]) == section && quint8(bytes[2]) == item && quint8(bytes[4]) > 0)
            frame.Assign(bytes);
    }
    return frame;
}

void TestCliWrite::writeSendsTheSlotsSection_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("opening");
    // Counts the opening and the closing frame as well: 15 for addresses are these two and 13
    // between them. For the clock the write has 10 between them, one more than its 9 reads.
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("readBack"); // the reads that check the write

    QTest::newRow("addresses") << "addresses" << int(CommandOpenAddresses) << 15 << 13;
    QTest::newRow("routing") << "routing" << int(CommandOpenRouting) << 163 << 161;
    QTest::newRow("clock") << "clock" << int(CommandOpenClock) << 12 << 9;
    QTest::newRow("logger") << "logger" << int(CommandOpenLogger) << 67 << 65;
}

void TestCliWrite::writeSendsTheSlotsSection()
{
    QFETCH(QString, section);
    QFETCH(int, opening);
    QFETCH(int, frames);
    QFETCH(int, readBack);

    const auto unit = StartUnit();
    QVERIFY(unit);
    PrepareSite(*unit);

    const CliRun run = RunCli({QStringLiteral("write"), path, QString::number(Slot), section});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.out, QByteArray());

    // What the unit held, read for its history (which knows nothing of it yet), the write,
    // then its read-back, each over a connection of its own.
    const QList<QByteArray> &received = unit->ReceivedFrames();
    // For addresses 13 + 15 + 13 = 41 frames: reads at 0 to 12, the opening at 13, the closing at
    // 27 and the read-back from 28 to 40. The index checks below rest on this order.
    QCOMPARE(received.size(), readBack + frames + readBack);
    QCOMPARE(quint8(received.first()[4]), quint8(0)); // a read
    QCOMPARE(quint8(received[readBack][1]), quint8(opening));
    QCOMPARE(quint8(received[readBack + frames - 1][1]), quint8(CommandClose));
    QCOMPARE(quint8(received.last()[4]), quint8(0));
    // The simulator counts a section as one write, however many frames it took.
    QCOMPARE(unit->AppliedWrites(), 1);
    QCOMPARE(unit->RejectedWrites(), 0);
    QCOMPARE(unit->AcceptedConnections(), 3);

    const ControllerRecord &sent = store->Record(Slot);
    const ControllerRecord &applied = unit->Record();
    if (section == u"addresses") {
        CompareAddressSection(applied, sent);
        // Compared with the constant and not with the slot's value: the unit must end up with the
        // fixed address whatever the file says.
        QCOMPARE(applied.dali_address, TControllersConfig::FixedDaliAddress);
        // The position the unit learns is the number of its slot in the file.
        QCOMPARE(unit->Position(), quint8(Slot));
    } else if (section == u"routing") {
        CompareUnitTable(applied, sent);
        // Only sources 0 to 80 are taken from the file; the loop below expects the rest of the
        // unit's table to be 0.
        CompareRoutes(applied, sent, 81);
        for (int source = 81; source < RouteSourceCount; ++source)
            QCOMPARE(applied.router_routes[source], quint16(0));
    } else if (section == u"clock") {
        CompareClockSettings(applied, sent);
        // The file has no date and time: an unset date and midnight go out.
        QCOMPARE(ReceivedItem(*unit, SectionClock, 8).DataU32(0), 0u);
        QCOMPARE(ReceivedItem(*unit, SectionClock, 9).DataU32(0), 0u);
        // ...which tells the unit to keep its clock running, not to go to midnight.
        QVERIFY(qAbs(unit->Clock().secsTo(QDateTime::currentDateTime())) < 60);
    } else {
        CompareLoggerSection(applied, sent);
    }
    QCOMPARE(FileBytes(path), fileBefore);
}

void TestCliWrite::clockWriteWithNowSendsTheComputersTime()
{
    const auto unit = StartUnit();
    QVERIFY(unit);
    PrepareSite(*unit);

    // Taken on both sides of the run, because the tool reads the clock somewhere in between and
    // the exact moment is not known.
    const QDateTime before = QDateTime::currentDateTime();
    const CliRun run = RunCli({QStringLiteral("write"), path, QString::number(Slot),
                               QStringLiteral("clock"), QStringLiteral("--now")});
    const QDateTime after = QDateTime::currentDateTime();
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(unit->AppliedWrites(), 1);

    const quint32 dateWord = ReceivedItem(*unit, SectionClock, 8).DataU32(0);
    // Either date is right, as midnight may pass during the run.
    QVERIFY(dateWord == BcdDateWord(before.date()) || dateWord == BcdDateWord(after.date()));
    const QTime sentTime = TimeFromBcdWord(ReceivedItem(*unit, SectionClock, 9).DataU32(0), {});
    QVERIFY(sentTime.isValid());
    // Across midnight the later time of day is the smaller one, so the bounds below hold only
    // within one day.
    if (before.date() == after.date()) {
        // The lower bound is cut to the whole second. With a start at 10:20:30.700 a sent time of
        // 10:20:30 is correct, yet it would be earlier than the uncut start.
        QVERIFY(sentTime >= before.time().addMSecs(-before.time().msec()));
        QVERIFY(sentTime <= after.time());
    }
    QCOMPARE(FileBytes(path), fileBefore);
}

void TestCliWrite::eraseLogSendsOneCommand()
{
    const auto unit = StartUnit();
    QVERIFY(unit);
    PrepareSite(*unit);

    const CliRun run = RunCli({QStringLiteral("erase-log"), path, QString::number(Slot)});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    // An erase is a single frame: no opening or closing around it, and no reads before or after,
    // unlike a write.
    QCOMPARE(unit->ReceivedFrames().size(), 1);
    QCOMPARE(quint8(unit->ReceivedFrames().first()[1]), quint8(CommandEraseLog));
    QCOMPARE(unit->EraseCount(), 1);
    QCOMPARE(FileBytes(path), fileBefore);
}

void TestCliWrite::failedJobIsReported_data()
{
    // The command's name, then what follows the slot; the test puts the path and the slot between
    // them, so {"write", "routing"} runs as write, path, 6, routing.
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<int>("disconnectAfter"); // 0: the connection is refused
    QTest::addColumn<QString>("ending");      // how the line ends: what the failure means

    const QStringList routing = {QStringLiteral("write"), QStringLiteral("routing")};
    const QStringList erase = {QStringLiteral("erase-log")};
    // Nothing reached a unit that refused: the connection's reason says it all.
    const QString refused = QStringLiteral(": spojenie bolo odmietnuté");
    // Once the connection was up, the tool cannot know how much arrived, so the message has to
    // warn that the write may be incomplete, even when only the opening was sent.
    const QString written = QStringLiteral(". Zápis nemusí byť úplný.");
    QTest::newRow("write, refused") << routing << 0 << refused;
    QTest::newRow("write, dropped at the opening") << routing << 1 << written;
    QTest::newRow("write, dropped in the route table") << routing << 60 << written;
    // 163 is the full length of a routing write, as in the frames column of
    // writeSendsTheSlotsSection_data; the two numbers have to change together. All the data was
    // sent by then, but without a finished closing nothing may be applied.
    QTest::newRow("write, dropped at the closing frame") << routing << 163 << written;
    QTest::newRow("erase, refused") << erase << 0 << refused;
    QTest::newRow("erase, dropped")
        << erase << 1 << QStringLiteral(". Záznam výkonu nemusí byť zmazaný.");
}

void TestCliWrite::failedJobIsReported()
{
    QFETCH(QStringList, command);
    QFETCH(int, disconnectAfter);
    QFETCH(QString, ending);

    const auto unit = StartUnit();
    QVERIFY(unit);
    unit->SetDisconnectAfter(disconnectAfter);
    // With 0 the slot is pointed at a closed port while the simulator goes on listening on its
    // own, so the system itself refuses the connection.
    const quint16 port = disconnectAfter == 0 ? ClosedPort() : unit->Port();
    PrepareSite(*unit, port);

    QStringList arguments = {command[0], path, QString::number(Slot)};
    arguments << command.mid(1);
    const CliRun run = RunCli(arguments);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.ErrorLines().size(), 1);
    // With many units in a site the line must tell which one failed: its slot here, its address
    // and port below.
    QVERIFY2(run.ErrorLines()[0].contains(QStringLiteral("pozícia %1").arg(Slot)),
             run.err.constData());
    QVERIFY2(run.ErrorLines()[0].contains(QStringLiteral("127.0.0.1:%1").arg(port)),
             run.err.constData());
    // The end of the line is checked, so a refused connection cannot carry the warning about an
    // incomplete write as well.
    QVERIFY2(run.ErrorLines()[0].endsWith(ending), run.err.constData());
    QCOMPARE(unit->AppliedWrites(), 0);
    QCOMPARE(unit->EraseCount(), 0);
    QCOMPARE(FileBytes(path), fileBefore);
}

void TestCliWrite::writeIsReadBack_data()
{
    QTest::addColumn<QString>("slot"); // the slot, or all: one way to write and to tell
    QTest::addColumn<QString>("section");
    QTest::addColumn<bool>("noVerify");
    QTest::addColumn<bool>("ignoreWrites");
    QTest::addColumn<bool>("move");
    QTest::addColumn<bool>("ignoreClock"); // the unit ignores the clock's date and time items
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("told"); // what the error lines hold, in order
    QTest::addColumn<int>("connections");

    // Each case runs twice, once with the slot's number and once with "all", and must give the
    // same result both ways.
    for (const QString &slot : {QString::number(Slot), QStringLiteral("all")}) {
        // The slot column is already filled, so the rows go on with the section. The return type
        // is spelled out because plain deduction would drop the reference, and the row's data
        // cannot be copied.
        const auto row = [&slot](const char *name) -> QTestData & {
            return QTest::addRow("%s, %s", name, qPrintable(slot)) << slot;
        };
        // The unit takes the frames but stores nothing, so the read-back finds its old values. The
        // 2 connections are the write and the read-back.
        row("unit keeps nothing") << "logger" << false << true << false << false << QStringList()
                                  << 1
                                  << QStringList{"neobsahuje zapísané hodnoty:",
                                                 "active: zapísané 0, v jednotke 1",
                                                 "max_powers[0]: zapísané 6, v jednotke 0"}
                                  << 2;
        // The same loss with --no-verify: nothing is read back, so nothing is noticed, the exit
        // code is 0 and the write's connection is the only one counted.
        row("unit keeps nothing, not verified") << "logger" << true << true << false << false
                                                << QStringList() << 0 << QStringList() << 1;
        // After the move the unit no longer answers at the address in the file, so the check is
        // skipped. That is told on stderr but is no failure: exit code 0 and one connection.
        row("unit moved to its new address")
            << "addresses" << false << false << true << false << QStringList() << 0
            << QStringList{"nebol overený: jednotka má novú vlastnú adresu 192.168.6.134"} << 1;
        // With --now a date and time were sent, so they take part in the comparison, and a unit
        // that ignored them is reported.
        row("unit ignores the time set")
            << "clock" << false << false << false << true << QStringList{"--now"} << 1
            << QStringList{"neobsahuje zapísané hodnoty:", "date_time: zapísané "} << 2;
        row("unit keeps the time set") << "clock" << false << false << false << false
                                       << QStringList{"--now"} << 0 << QStringList() << 2;
        // No date sent: the unit keeps its clock, which is not compared.
        row("clock left running") << "clock" << false << false << false << true << QStringList()
                                  << 0 << QStringList() << 2;
    }
}

void TestCliWrite::writeIsReadBack()
{
    QFETCH(QString, slot);
    QFETCH(QString, section);
    QFETCH(bool, noVerify);
    QFETCH(bool, ignoreWrites);
    QFETCH(bool, move);
    QFETCH(bool, ignoreClock);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QStringList, told);
    QFETCH(int, connections);

    const auto unit = StartUnit();
    QVERIFY(unit);
    unit->SetIgnoreWrites(ignoreWrites);
    unit->SetMoveOnAddressChange(move);
    // A clock far from the computer's: one the write did not set is told apart.
    unit->SetClock(QDateTime(QDate(2031, 5, 17), QTime(10, 20, 30)));
    if (ignoreClock)
        unit->SetIgnoredItems({{SectionClock, ClockDateItem}, {SectionClock, ClockTimeItem}});
    // Start values unlike those in the file: active 1 against 0, max_powers[0] 0 against 6. If
    // they were equal, a write that was lost could not be told from one that was kept.
    unit->Unit().set_active(1);
    for (int i = 0; i < LuminaireCount; ++i)
        unit->Unit().set_max_powers(i, 0);
    // No other slot has a unit, so "all" reaches this one only and the expected lines and
    // connections are the same as for the single slot.
    PrepareSite(*unit, 0, true);

    QStringList arguments = QStringList{QStringLiteral("write"), path, slot, section} + options;
    if (noVerify)
        arguments << QStringLiteral("--no-verify");
    const CliRun run = RunCli(arguments);
    QCOMPARE(run.exitCode, exitCode);
    const QStringList lines = run.ErrorLines();
    // There may be more lines than expected texts, since a lost logger section can differ in many
    // values; only the first ones are compared, in order.
    QVERIFY2(lines.size() >= told.size(), run.err.constData());
    for (qsizetype i = 0; i < told.size(); ++i) {
        QVERIFY2(lines[i].contains(QStringLiteral("pozícia %1: ").arg(Slot)), run.err.constData());
        QVERIFY2(lines[i].contains(told[i]), run.err.constData());
    }
    if (told.isEmpty())
        QCOMPARE(run.err, QByteArray());
    // And the read before the write, for the unit's history.
    QCOMPARE(unit->AcceptedConnections(), connections + 1);
    QCOMPARE(FileBytes(path), fileBefore);
}

void TestCliWrite::writeAllWritesEveryUnitOfTheSite_data()
{
    QTest::addColumn<int>("failing");         // the unit that fails, -1 none
    // Has a meaning only when a unit is set to fail; with failing at -1 the 0 is not used.
    QTest::addColumn<int>("disconnectAfter"); // 0: the connection is refused
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("sections");

    QTest::newRow("all written") << -1 << 0 << QStringList() << "addresses";
    QTest::newRow("all written, one at a time")
        << -1 << 0 << QStringList{QStringLiteral("--jobs"), QStringLiteral("1")} << "addresses";
    QTest::newRow("two sections, in order") << -1 << 0 << QStringList() << "addresses,logger";
    // Six frames are fewer than the 15 of an addresses write, so the unit drops out in its first
    // section and the logger section must not follow.
    QTest::newRow("one dropped in the middle") << 1 << 6 << QStringList() << "addresses,logger";
    QTest::newRow("one refused") << 2 << 0 << QStringList{QStringLiteral("--no-verify")}
                                 << "addresses";
}

void TestCliWrite::writeAllWritesEveryUnitOfTheSite()
{
    QFETCH(int, failing);
    QFETCH(int, disconnectAfter);
    QFETCH(QStringList, options);
    QFETCH(QString, sections);

    // Slots apart from each other and not starting at 0, so a unit's number in the list cannot
    // pass for its slot.
    const int slots[] = {3, 17, 40};
    std::vector<std::unique_ptr<UnitSimulator>> units;
    store = StartupStore();
    FillAllSlots(*store);
    // Frees all slots first; the three units are put in afterwards, so "all" finds exactly these.
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
        store->SetCurrentIndex(slot);
        store->set_ip_address(u"");
    }
    for (int n = 0; n < 3; ++n) {
        units.push_back(StartUnit());
        QVERIFY(units.back());
        PointAt(*store, slots[n], *units.back());
    }
    // Stays 0 unless a unit is to refuse; the check of the error line uses that to choose between
    // this port and the unit's own.
    quint16 refusedPort = 0;
    if (failing >= 0 && disconnectAfter > 0)
        units[std::size_t(failing)]->SetDisconnectAfter(disconnectAfter);
    // The unit itself keeps listening on its real port. Only the file points elsewhere, so this
    // unit must end with no applied write.
    if (failing >= 0 && disconnectAfter == 0) {
        refusedPort = ClosedPort();
        store->SetCurrentIndex(slots[failing]);
        store->set_ip_port(refusedPort);
    }
    QVERIFY(SaveSite(*store, path));
    fileBefore = FileBytes(path);

    QStringList arguments = {QStringLiteral("write"), path, QStringLiteral("all"), sections};
    const CliRun run = RunCli(arguments + options);
    QVERIFY(run.finished);
    // One failing unit makes the exit code 1 although the other two are written in full, as the
    // loop at the end checks.
    QCOMPARE(run.exitCode, failing < 0 ? 0 : 1);
    QCOMPARE(run.out, QByteArray());
    if (failing < 0) {
        QCOMPARE(run.err, QByteArray());
    } else {
        QCOMPARE(run.ErrorLines().size(), 1);
        const QString line = run.ErrorLines()[0];
        const quint16 port = refusedPort != 0 ? refusedPort : units[std::size_t(failing)]->Port();
        QVERIFY2(line.contains(QStringLiteral("pozícia %1: ").arg(slots[failing])),
                 qPrintable(line));
        QVERIFY2(line.contains(QStringLiteral("127.0.0.1:%1").arg(port)), qPrintable(line));
    }
    // The number of sections is the number of commas plus one: "addresses,logger" must give two
    // applied writes on each unit that did not fail.
    for (int n = 0; n < 3; ++n) {
        const UnitSimulator &unit = *units[std::size_t(n)];
        // A unit whose first section failed gets none of the others.
        QCOMPARE(unit.AppliedWrites(), n == failing ? 0 : int(sections.count(u',')) + 1);
        // Each unit learns the position of its own slot.
        if (n != failing) {
            QCOMPARE(unit.Position(), quint8(slots[n]));
            // Each row's list begins with addresses, so this is compared for all units that did
            // not fail, the logger section only where it was asked for.
            CompareAddressSection(unit.Record(), store->Record(slots[n]));
            if (sections.contains(QStringLiteral("logger")))
                CompareLoggerSection(unit.Record(), store->Record(slots[n]));
        }
    }
    QCOMPARE(FileBytes(path), fileBefore);
}

QTEST_GUILESS_MAIN(TestCliWrite)
#include "TestCliWrite.moc"
