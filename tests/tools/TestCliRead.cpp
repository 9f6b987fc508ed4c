// lumivar-cli read: one unit, every unit of a file, and the ways a read can fail.

#include "CliTestSupport.h"
#include "FilledStore.h"
#include "IpAddressText.h"
#include "LinkFrame.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <vector>

// Runs the read command against simulated units and compares the file it leaves with what the
// units hold. A test usually starts a simulator, saves a site file whose slot points at the
// simulator's port, runs the tool and loads the file again. The exit code tells the outcomes
// apart: 0 for a full read, 1 when a unit could not be read, 2 when the file could not be used.
// The tests share one temporary folder but use different file names, and the simulators have to
// stay alive until the tool has ended.
class TestCliRead final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before each test function and each data row, and skips that test if the
    // check fails here.
    void init() { QVERIFY(dir.isValid()); }

    void readCreatesFileWithTheUnit();
    void hostAndPortOptions_data();
    void hostAndPortOptions();
    void readRenamesReferencesToTheUnit();
    void failedReadLeavesFileUnchanged_data();
    void failedReadLeavesFileUnchanged();
    void unansweredItemFailsTheRead();
    void unsavableFileIsAFileError();
    void readAllOfNewFileIsRefused();
    void readAllEqualsReadingOneByOne();
    void readAllKeepsWhatWasReadAndListsFailures();
    void readAllReadsAtMostJobsAtOnce_data();
    void readAllReadsAtMostJobsAtOnce();

private:
    QString Path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

void TestCliRead::readCreatesFileWithTheUnit()
{
    const auto unit = StartUnit();
    QVERIFY(unit);
    const QString path = Path(QStringLiteral("new.ccf"));

    const CliRun run = RunCli({QStringLiteral("read"), path, QStringLiteral("5"),
                               QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                               QStringLiteral("--port"), QString::number(unit->Port())});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray()); // no terminal, no progress display
    QCOMPARE(run.out, QByteArray());
    // The whole record has to come over a single connection.
    QCOMPARE(unit->AcceptedConnections(), 1);

    const auto site = LoadSite(path);
    QVERIFY(site);
    const ControllerRecord &read = site->Record(5);
    QCOMPARE(read.ip_address.Text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(read.ip_port, unit->Port());
    // The connection address and port describe how the tool reached the unit. They were checked
    // just above, so they are copied into the expected record, and the comparison covers the
    // remaining fields.
    ControllerRecord expected = unit->Record();
    expected.ip_address = read.ip_address;
    expected.ip_port = read.ip_port;
    QCOMPARE(FileFieldDifferences(read, expected), QStringList());

    // A new file starts as the startup configuration, so each slot other than 5 must still match
    // it.
    const auto startup = StartupStore();
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
        if (slot != 5)
            QCOMPARE(FileFieldDifferences(site->Record(slot), startup->Record(slot)),
                     QStringList());
    }
}

void TestCliRead::hostAndPortOptions_data()
{
    QTest::addColumn<QString>("storedHost");
    QTest::addColumn<bool>("storedPortRight");
    QTest::addColumn<bool>("giveHost");
    QTest::addColumn<bool>("givePort");

    // 127.0.0.3 is a loopback address where the unit does not listen.
    QTest::newRow("stored address and port") << "127.0.0.1" << true << false << false;
    // The stored address leads nowhere, so the row passes only if --host wins over it, while the
    // port still comes from the file.
    QTest::newRow("--host, stored port") << "127.0.0.3" << true << true << false;
    QTest::newRow("--port, stored address") << "127.0.0.1" << false << false << true;
    // Neither stored value is usable here, so both have to come from the command line.
    QTest::newRow("--host and --port over a free slot") << "" << false << true << true;
}

void TestCliRead::hostAndPortOptions()
{
    QFETCH(QString, storedHost);
    QFETCH(bool, storedPortRight);
    QFETCH(bool, giveHost);
    QFETCH(bool, givePort);

    const auto unit = StartUnit();
    QVERIFY(unit);
    const QString path = Path(QStringLiteral("options.ccf"));
    auto store = StartupStore();
    // The setters write into the current slot, so the index has to be chosen before them.
    store->SetCurrentIndex(7);
    store->set_ip_address(storedHost);
    // A closed port makes the read fail if the tool takes the stored port where --port should
    // replace it.
    store->set_ip_port(storedPortRight ? unit->Port() : ClosedPort());
    QVERIFY(SaveSite(*store, path));

    QStringList arguments = {QStringLiteral("read"), path, QStringLiteral("7")};
    if (giveHost)
        arguments << QStringLiteral("--host") << QStringLiteral("127.0.0.1");
    // The option is joined to its value by an equals sign here, while readCreatesFileWithTheUnit
    // passes the two as separate arguments, so both spellings are covered.
    if (givePort)
        arguments << QStringLiteral("--port=%1").arg(unit->Port());
    const CliRun run = RunCli(arguments);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());

    const auto site = LoadSite(path);
    QVERIFY(site);
    QCOMPARE(site->Record(7).ip_address.Text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(site->Record(7).ip_port, unit->Port());
    QCOMPARE(site->Record(7).location.Text(), unit->Record().location.Text());
}

void TestCliRead::readRenamesReferencesToTheUnit()
{
    const auto unit = StartUnit();
    QVERIFY(unit);
    unit->Unit().set_cu_ip_addr_plain(u"10.0.0.6");

    const QString path = Path(QStringLiteral("rename.ccf"));
    auto store = StartupStore();
    PointAt(*store, 2, *unit);
    store->SetCurrentIndex(2);
    store->set_cu_ip_addr_plain(u"10.0.0.5");
    store->SetCurrentIndex(0);
    store->set_router_address(0, {PackedIp(u"10.0.0.5"), 50004, 2, 0});
    // EmptyEntryIndex marks the entry as empty although it still carries an address, so the rename
    // has to look at the index as well as the address.
    store->set_router_address(1, {PackedIp(u"10.0.0.5"), 0, UnitTableEntry::EmptyEntryIndex, 0});
    store->SetCurrentIndex(9);
    // A high entry in a distant slot shows that the rename is not limited to the first entries or
    // to the first slots.
    store->set_router_address(15, {PackedIp(u"10.0.0.5"), 50004, 2, 0});
    QVERIFY(SaveSite(*store, path));

    const CliRun run = RunCli({QStringLiteral("read"), path, QStringLiteral("2")});
    QCOMPARE(run.exitCode, 0);

    const auto site = LoadSite(path);
    QVERIFY(site);
    QCOMPARE(site->Record(2).cu_ip_addr.Text(), QStringLiteral("10.0.0.6"));
    QCOMPARE(site->Record(0).router_address[0].address, PackedIp(u"10.0.0.6"));
    QCOMPARE(site->Record(9).router_address[15].address, PackedIp(u"10.0.0.6"));
    // An empty entry keeps the name it had.
    QCOMPARE(site->Record(0).router_address[1].address, PackedIp(u"10.0.0.5"));
}

void TestCliRead::failedReadLeavesFileUnchanged_data()
{
    QTest::addColumn<int>("disconnectAfter"); // 0: the connection is refused
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<bool>("giveHost");

    QTest::newRow("refused") << 0 << true << false;
    QTest::newRow("refused, --host and --port not stored") << 0 << true << true;
    // Without a file there is no stored address, so this row has to give the host and port as
    // options.
    QTest::newRow("refused, no file is created") << 0 << false << true;
    QTest::newRow("dropped at the first frame") << 1 << true << false;
    QTest::newRow("dropped in the route table") << 100 << true << false;
    // A full read takes 249 frames, the same number as FramesOfARead below. Even a loss at the
    // very last one must leave the file as it was.
    QTest::newRow("dropped at the last frame") << 249 << true << false;
}

void TestCliRead::failedReadLeavesFileUnchanged()
{
    QFETCH(int, disconnectAfter);
    QFETCH(bool, fileExists);
    QFETCH(bool, giveHost);

    const auto unit = StartUnit();
    QVERIFY(unit);
    unit->SetDisconnectAfter(disconnectAfter);
    // For the refused rows the simulator runs but is not contacted: the tool is sent to a closed
    // port instead.
    const quint16 port = disconnectAfter == 0 ? ClosedPort() : unit->Port();

    const QString path = Path(QStringLiteral("failed.ccf"));
    // The rows share one path. Without the removal, the row that expects no file would find the
    // one left by the row before it.
    QFile::remove(path);
    auto store = StartupStore();
    // With every slot filled, a change to any of them shows in the byte comparison at the end.
    FillAllSlots(*store);
    store->SetCurrentIndex(3);
    store->set_ip_address(giveHost ? u"127.0.0.3" : u"127.0.0.1");
    store->set_ip_port(giveHost ? 1 : port);
    if (fileExists)
        QVERIFY(SaveSite(*store, path));
    const QByteArray before = FileBytes(path);

    QStringList arguments = {QStringLiteral("read"), path, QStringLiteral("3")};
    if (giveHost) {
        arguments << QStringLiteral("--host") << QStringLiteral("127.0.0.1")
                  << QStringLiteral("--port") << QString::number(port);
    }
    const CliRun run = RunCli(arguments);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.ErrorLines().size(), 1);
    QVERIFY2(run.ErrorLines()[0].contains(QStringLiteral("pozícia 3")), run.err.constData());
    // The message must name the address that was tried. In the rows with --host that is the one
    // from the options, not the stored 127.0.0.3.
    QVERIFY2(run.ErrorLines()[0].contains(QStringLiteral("127.0.0.1:%1").arg(port)),
             run.err.constData());
    // Existence is checked apart from the content, so that even an empty file left behind fails
    // the row that expects none.
    QCOMPARE(QFile::exists(path), fileExists);
    QCOMPARE(FileBytes(path), before);
}

void TestCliRead::unansweredItemFailsTheRead()
{
    // The one slow case: the name item goes unanswered for the whole exchange time-out.
    const auto unit = StartUnit();
    QVERIFY(unit);
    // The simulator keeps quiet about this one item and answers the others, so the connection
    // itself stays up.
    unit->SetSilent({{SectionAddresses, 12}});
    const QString path = Path(QStringLiteral("silent.ccf"));
    auto store = StartupStore();
    PointAt(*store, 0, *unit);
    QVERIFY(SaveSite(*store, path));
    const QByteArray before = FileBytes(path);

    const CliRun run = RunCli({QStringLiteral("read"), path, QStringLiteral("0")});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.ErrorLines().size(), 1);
    // The space after the 1 keeps a larger count such as 10 from matching.
    QVERIFY2(run.ErrorLines()[0].contains(QStringLiteral("neodpovedala na 1 ")),
             run.err.constData());
    // One missing item is enough to discard the read: the items that were answered must not be
    // saved without it.
    QCOMPARE(FileBytes(path), before);
}

void TestCliRead::unsavableFileIsAFileError()
{
    const auto unit = StartUnit();
    QVERIFY(unit);
    // The parent folder does not exist, so the result has nowhere to go although the unit can be
    // read. That counts as a file error with code 2, not as a failed unit with code 1.
    const QString path = Path(QStringLiteral("no-such-folder/site.ccf"));
    const CliRun run = RunCli({QStringLiteral("read"), path, QStringLiteral("0"),
                               QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                               QStringLiteral("--port"), QString::number(unit->Port())});
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.ErrorLines().size(), 1);
    QVERIFY2(run.ErrorLines()[0].contains(QStringLiteral("site.ccf")), run.err.constData());
    QVERIFY(!QFile::exists(path));
}

void TestCliRead::readAllOfNewFileIsRefused()
{
    // A new file holds no unit: reading "all" of it has nothing to read, and says so.
    const QString path = Path(QStringLiteral("new-all.ccf"));
    const CliRun run = RunCli({QStringLiteral("read"), path, QStringLiteral("all")});
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.ErrorLines().size(), 1);
    QVERIFY2(run.ErrorLines()[0].contains(QStringLiteral("new-all.ccf")), run.err.constData());
    QVERIFY(!QFile::exists(path));
}

void TestCliRead::readAllEqualsReadingOneByOne()
{
    // Units that report new addresses of their own and tables naming each other's old and new
    // addresses: the order in which reads are applied shows in the result.
    struct Unit
    {
        int slot;
        // The unit's own address as the file has it before the read; empty if the file has none.
        const char16_t *oldAddress;
        // The own address that the simulator reports. In slot 3 it equals the old one, so nothing
        // is to be renamed there.
        const char16_t *newAddress;
    };
    const std::vector<Unit> units = {{0, u"10.0.0.1", u"10.0.0.10"},
                                     {1, u"10.0.0.2", u"10.0.0.11"},
                                     {3, u"10.0.0.4", u"10.0.0.4"},
                                     {5, u"", u"10.0.0.15"}};
    std::vector<std::unique_ptr<UnitSimulator>> simulators;
    auto store = StartupStore();
    for (const Unit &u : units) {
        simulators.push_back(StartUnit());
        UnitSimulator &sim = *simulators.back();
        QVERIFY(simulators.back());
        sim.Unit().set_cu_ip_addr_plain(u.newAddress);
        sim.Unit().set_location(QStringLiteral("Jednotka %1").arg(u.slot));
        PointAt(*store, u.slot, sim);
        store->SetCurrentIndex(u.slot);
        store->set_cu_ip_addr_plain(u.oldAddress);
    }
    // Unit 0 names unit 1 by its old address, unit 1 names unit 0 by its old address.
    simulators[0]->Unit().set_router_address(0, {PackedIp(u"10.0.0.2"), 50004, 1, 0});
    simulators[1]->Unit().set_router_address(0, {PackedIp(u"10.0.0.1"), 50004, 0, 0});
    // Slot 2 is not read; its table names units 0 and 1 and an address never set.
    store->SetCurrentIndex(2);
    store->set_location(u"Bez adresy");
    store->set_router_address(0, {PackedIp(u"10.0.0.1"), 50004, 0, 0});
    store->set_router_address(1, {PackedIp(u"10.0.0.2"), 50004, 1, 0});
    store->set_router_address(2, {0, 50004, 5, 0});
    store->SetCurrentIndex(1);
    // This entry is only in the file, in a table that the read of unit 1 itself replaces.
    store->set_router_address(5, {PackedIp(u"10.0.0.1"), 50004, 0, 0});

    const QString all = Path(QStringLiteral("all.ccf"));
    const QString oneByOne = Path(QStringLiteral("one-by-one.ccf"));
    // Both files start from the same store, so a difference at the end can only come from the way
    // they were read.
    QVERIFY(SaveSite(*store, all));
    QVERIFY(SaveSite(*store, oneByOne));

    const CliRun run = RunCli({QStringLiteral("read"), all, QStringLiteral("all")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    // The single reads go in ascending slot order, which fixes the result that "all" must
    // reproduce even if its units finish in another order.
    for (const Unit &u : units) {
        const CliRun single = RunCli({QStringLiteral("read"), oneByOne, QString::number(u.slot)});
        QCOMPARE(single.exitCode, 0);
    }
    // The files are saved at different moments, so their time stamps are left out of the
    // comparison.
    QCOMPARE(WithoutTimeStamp(FileBytes(all)), WithoutTimeStamp(FileBytes(oneByOne)));

    // And the comparison is not an empty one: references moved, and some did not.
    const auto site = LoadSite(all);
    QVERIFY(site);
    QCOMPARE(site->Record(0).router_address[0].address, PackedIp(u"10.0.0.11"));
    QCOMPARE(site->Record(1).router_address[0].address, PackedIp(u"10.0.0.1"));
    QCOMPARE(site->Record(2).router_address[0].address, PackedIp(u"10.0.0.10"));
    QCOMPARE(site->Record(2).router_address[1].address, PackedIp(u"10.0.0.11"));
    // Slot 5 had no own address before the read, and the entry with address 0 that names unit 5
    // takes its new one.
    QCOMPARE(site->Record(2).router_address[2].address, PackedIp(u"10.0.0.15"));
    QCOMPARE(site->Record(5).location.Text(), QStringLiteral("Jednotka 5"));
}

void TestCliRead::readAllKeepsWhatWasReadAndListsFailures()
{
    std::vector<std::unique_ptr<UnitSimulator>> simulators;
    for (int i = 0; i < 3; ++i) {
        simulators.push_back(StartUnit());
        QVERIFY(simulators.back());
        simulators.back()->Unit().set_location(QStringLiteral("Prečítaná %1").arg(i));
    }
    // The connection drops at frame 50 of 249, so part of the record has already arrived when the
    // read fails.
    simulators[2]->SetDisconnectAfter(50);

    auto store = StartupStore();
    FillAllSlots(*store);
    // Slots without a connection address are left out of "all". Clearing them all first leaves
    // just the four set below to be read.
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
        store->SetCurrentIndex(slot);
        store->set_ip_address(u"");
    }
    // Simulators and slots do not run in step: simulator 1 goes to slot 2 and simulator 2 to slot
    // 4. Slot 2 must therefore end up with the name "Prečítaná 1".
    PointAt(*store, 0, *simulators[0]);
    store->SetCurrentIndex(1);
    store->set_ip_address(u"127.0.0.1");
    store->set_ip_port(ClosedPort());
    PointAt(*store, 2, *simulators[1]);
    PointAt(*store, 4, *simulators[2]);
    const QString path = Path(QStringLiteral("partly.ccf"));
    QVERIFY(SaveSite(*store, path));
    // The reference is loaded back from the file, not taken from the store, so both sides of the
    // later comparison have been through saving and loading.
    const auto before = LoadSite(path);
    QVERIFY(before);

    const CliRun run = RunCli({QStringLiteral("read"), path, QStringLiteral("all")});
    // Two failed units make the exit code 1, although the other two reads are kept in the file.
    QCOMPARE(run.exitCode, 1);
    const QStringList errors = run.ErrorLines();
    QCOMPARE(errors.size(), 2);
    // The errors are expected in slot order. The colon keeps "pozícia 1" from matching a position
    // such as 10.
    QVERIFY2(errors[0].contains(QStringLiteral("pozícia 1:")), run.err.constData());
    QVERIFY2(errors[1].contains(QStringLiteral("pozícia 4:")), run.err.constData());

    const auto site = LoadSite(path);
    QVERIFY(site);
    QCOMPARE(site->Record(0).location.Text(), QStringLiteral("Prečítaná 0"));
    QCOMPARE(site->Record(2).location.Text(), QStringLiteral("Prečítaná 1"));
    // The failed ones are as they were, and so is every slot without an address, apart from
    // references to the units whose reads were saved.
    QCOMPARE(FileFieldDifferences(site->Record(1), before->Record(1)), QStringList());
    QCOMPARE(FileFieldDifferences(site->Record(4), before->Record(4)), QStringList());
    // Only the name is compared here, because table entries of an unread slot may have been
    // renamed along with the units that were read.
    QCOMPARE(site->Record(40).location.Text(), before->Record(40).location.Text());
}

namespace {

// Sees the simulated unit's log of frames: a unit is busy from the first request it receives
// until it has sent the reply to the last one. A reader that finishes one unit and starts the
// next has received that reply before it sends the next unit's first request, so the count of
// busy units is exact whatever order the unit's event loop picks up the connections in.
class BusyUnits
{
public:
    // Each simulator gets a Watch of its own with its own frame counts, while all of them update
    // the same BusyUnits.
    class Watch final : public QIODevice
    {
    public:
        // The device is opened here because QIODevice refuses writes to a device that is not open.
        explicit Watch(BusyUnits &busy) : busy(busy) { open(QIODevice::WriteOnly); }

    protected:
        // Relies on each log line arriving in one call: a line split over two writes would be
        // counted wrongly.
        qint64 writeData(const char *data, qint64 size) override
        {
            // One line a frame: "peer > hex" or "peer < hex".
            const QList<QByteArray> parts = QByteArray(data, size).split(' ');
            // The && chain raises the count only for a request, and only the unit's first one
            // makes it busy. With two units busy, the first request to a third raises busy to 3
            // and mostBusy with it.
            if (parts.size() > 1 && parts[1] == ">" && ++requests == 1)
                busy.mostBusy = std::max(busy.mostBusy, ++busy.busy);
            // Reply 249 ends the read. A unit that sends fewer stays counted as busy, and the
            // test's final check for zero then fails.
            if (parts.size() > 1 && parts[1] == "<" && ++replies == FramesOfARead)
                --busy.busy;
            // Reports the whole line as written, also when it was not a frame line, so that the
            // writer sees no error.
            return size;
        }
        qint64 readData(char *, qint64) override { return -1; }

    private:
        // Has to match the number of replies in one full read; with any other value the busy count
        // would be lowered at the wrong moment or not at all.
        static constexpr int FramesOfARead = 249;
        BusyUnits &busy;
        int requests = 0;
        int replies = 0;
    };

    // Units being read at this moment, over all watches.
    int busy = 0;
    // The highest value busy has reached; it is not lowered again.
    int mostBusy = 0;
};

} // namespace

void TestCliRead::readAllReadsAtMostJobsAtOnce_data()
{
    QTest::addColumn<int>("jobs");
    // Both limits are below the ten units of the test, so the tool has to hold some of them back.
    QTest::newRow("--jobs 8") << 8;
    QTest::newRow("--jobs 3") << 3;
}

void TestCliRead::readAllReadsAtMostJobsAtOnce()
{
    QFETCH(int, jobs);

    std::vector<std::unique_ptr<UnitSimulator>> simulators;
    std::vector<std::unique_ptr<BusyUnits::Watch>> watches;
    BusyUnits units;
    auto store = StartupStore();
    for (int slot = 0; slot < 10; ++slot) {
        simulators.push_back(StartUnit());
        UnitSimulator *sim = simulators.back().get();
        QVERIFY(sim);
        // The delay stretches each read so that several overlap; the check for more than one busy
        // unit depends on that.
        sim->SetLatency(1);
        sim->Unit().set_location(QStringLiteral("Jednotka %1").arg(slot));
        watches.push_back(std::make_unique<BusyUnits::Watch>(units));
        sim->SetLog(watches.back().get());
        // The units are spread over slots 0, 6, 12 and so on up to 54, with unused slots between
        // them.
        PointAt(*store, slot * 6, *sim);
    }
    const QString path = Path(QStringLiteral("ten.ccf"));
    QVERIFY(SaveSite(*store, path));

    const CliRun run = RunCli({QStringLiteral("read"), path, QStringLiteral("all"),
                               QStringLiteral("--jobs"), QString::number(jobs)});
    QCOMPARE(run.exitCode, 0);
    // Each unit must have sent its full set of replies, which also shows that the counting above
    // was complete.
    QCOMPARE(units.busy, 0);
    // Only an upper bound can be demanded, since how many reads really overlap depends on timing.
    // The next check rules out a tool that reads one unit after another.
    QVERIFY2(units.mostBusy <= jobs, qPrintable(QString::number(units.mostBusy)));
    QVERIFY2(units.mostBusy > 1, qPrintable(QString::number(units.mostBusy)));
    for (const auto &sim : simulators) {
        // Locals are destroyed in reverse order, so the watches go before the simulators.
        // Detaching the log keeps a simulator from holding a pointer to a watch that is gone.
        sim->SetLog(nullptr);
        QCOMPARE(sim->AcceptedConnections(), 1);
    }

    const auto site = LoadSite(path);
    QVERIFY(site);
    // Reads that run side by side must not mix their results: slot 18, for example, has to hold
    // "Jednotka 3".
    for (int slot = 0; slot < 10; ++slot)
        QCOMPARE(site->Record(slot * 6).location.Text(), QStringLiteral("Jednotka %1").arg(slot));
}

QTEST_GUILESS_MAIN(TestCliRead)
#include "TestCliRead.moc"
