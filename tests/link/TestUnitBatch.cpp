// The batch engine against simulated units on loopback addresses of their own, served by this
// thread's event loop while the batch's workers talk to them.

#include "ControllersConfig.h"
#include "FilledStore.h"
#include "IpAddressText.h"
#include "LinkClient.h"
#include "LinkFrame.h"
#include "LinkJobs.h"
#include "LinkTestSupport.h"
#include "UnitBatch.h"
#include "UnitSimulator.h"

#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

namespace {

enum class Behaviour
{
    Answers,
    SilentItem, // unit-table item 3, which a read asks for and a routing write sends
    Drops,      // at its fifth frame
    NotListening,
};

struct UnitRow
{
    int slot;
    Behaviour behaviour;
};

// A short wait for a reply: the silent item is the only one waited out.
LinkTimeouts ShortTimeouts()
{
    LinkTimeouts timeouts;
    timeouts.ExchangeMs = 300;
    timeouts.ReplyRestMs = 300;
    timeouts.ConnectMs = 2000;
    return timeouts;
}

// A loopback address of its own for each unit.
QString UnitHost(int n)
{
    return QStringLiteral("127.0.0.%1").arg(20 + n);
}

// A port free on 127.0.0.1, for the units to share.
quint16 SharedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

std::unique_ptr<TControllersConfig> EmptySite()
{
    auto store = std::make_unique<TControllersConfig>();
    store->ResetToStartUp();
    return store;
}

} // namespace

class TestUnitBatch final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachUnitEndsAsItBehaves_data();
    void eachUnitEndsAsItBehaves();
    void batchReadLeavesTheStoreAsReadingOneByOne();
    void readsKeptApartLeaveTheStoreAsItWas();
    void clockWriteWithTheComputersTimeStoresWhatWasSent();
    void stopLeavesNoUnitHalfWritten();
    void destroyingARunningBatchStopsIt();
    void stopEndsAWaitForASilentUnit();
};

void TestUnitBatch::eachUnitEndsAsItBehaves_data()
{
    QTest::addColumn<int>("job");
    QTest::addColumn<QString>("silentReason");
    QTest::newRow("read") << int(JobReadAll) << "neodpovedala na 1 položku";
    QTest::newRow("routing write") << int(JobWriteRouting) << "nepotvrdila 1 položku zápisu";
}

void TestUnitBatch::eachUnitEndsAsItBehaves()
{
    QFETCH(int, job);
    QFETCH(QString, silentReason);

    const std::vector<UnitRow> rows = {{2, Behaviour::Answers},
                                       {5, Behaviour::SilentItem},
                                       {9, Behaviour::Drops},
                                       {11, Behaviour::NotListening},
                                       {40, Behaviour::Answers}};
    const quint16 port = SharedPort();
    auto store = EmptySite();
    FillAllSlots(*store);
    auto before = EmptySite();
    FillAllSlots(*before);
    std::vector<std::unique_ptr<UnitSimulator>> units;
    QList<BatchUnit> batch;
    for (std::size_t n = 0; n < rows.size(); ++n) {
        const UnitRow &row = rows[n];
        const QString host = UnitHost(int(n));
        units.push_back(std::make_unique<UnitSimulator>());
        UnitSimulator &unit = *units.back();
        unit.Unit().set_location(QStringLiteral("Jednotka %1").arg(row.slot));
        if (row.behaviour != Behaviour::NotListening)
            QVERIFY(unit.Listen(QHostAddress(host), port));
        if (row.behaviour == Behaviour::SilentItem)
            unit.SetSilent({{SectionUnitTable, 3}});
        if (row.behaviour == Behaviour::Drops)
            unit.SetDisconnectAfter(5);
        // Listed out of slot order: the snapshot comes in slot order all the same.
        batch.prepend({row.slot, host, port, {job}});
    }

    BatchOptions options;
    options.timeouts = ShortTimeouts();
    options.verifyWrites = false;
    const QList<BatchUnitStatus> statuses = RunUnitBatch(*store, batch, options);

    QCOMPARE(statuses.size(), qsizetype(rows.size()));
    for (std::size_t n = 0; n < rows.size(); ++n) {
        const UnitRow &row = rows[n];
        const BatchUnitStatus &status = statuses[qsizetype(n)];
        QCOMPARE(status.unit.slot, row.slot);
        const QString reason = status.Reason(QString()).join(u' ');
        const QString where = QStringLiteral("%1:%2").arg(UnitHost(int(n))).arg(port);
        switch (row.behaviour) {
        case Behaviour::Answers:
            QCOMPARE(status.state, BatchUnitState::Done);
            QCOMPARE(reason, QString());
            QVERIFY(status.JobSucceeded(job));
            break;
        case Behaviour::SilentItem:
            QCOMPARE(status.state, BatchUnitState::Failed);
            QVERIFY2(reason.contains(silentReason), qPrintable(reason));
            QVERIFY2(reason.contains(where), qPrintable(reason));
            break;
        case Behaviour::Drops:
            QCOMPARE(status.state, BatchUnitState::Failed);
            QVERIFY2(reason.contains(QStringLiteral("sa prerušilo")), qPrintable(reason));
            break;
        case Behaviour::NotListening:
            QCOMPARE(status.state, BatchUnitState::Failed);
            QVERIFY(!status.connected);
            QVERIFY2(reason.startsWith(QStringLiteral("Nepodarilo sa pripojiť k %1").arg(where)),
                     qPrintable(reason));
            break;
        }
        // Only a read that succeeded reaches the store; a write changes nothing there.
        const bool read = job == JobReadAll && row.behaviour == Behaviour::Answers;
        QCOMPARE(store->Record(row.slot).location.Text(),
                 read ? QStringLiteral("Jednotka %1").arg(row.slot)
                      : before->Record(row.slot).location.Text());
        if (job == JobWriteRouting) {
            // A reply that never came does not undo the item: the closing frame applies it.
            const bool closed =
                row.behaviour == Behaviour::Answers || row.behaviour == Behaviour::SilentItem;
            QCOMPARE(units[n]->AppliedWrites(), closed ? 1 : 0);
        }
    }
}

void TestUnitBatch::batchReadLeavesTheStoreAsReadingOneByOne()
{
    // Units that report new addresses of their own and tables naming each other's old and new
    // addresses: the order in which reads are applied shows in the result.
    struct Row
    {
        int slot;
        const char16_t *oldAddress;
        const char16_t *newAddress;
    };
    const std::vector<Row> rows = {{0, u"10.0.0.1", u"10.0.0.10"},
                                   {1, u"10.0.0.2", u"10.0.0.11"},
                                   {3, u"10.0.0.4", u"10.0.0.4"},
                                   {5, u"", u"10.0.0.15"}};
    const quint16 port = SharedPort();
    std::vector<std::unique_ptr<UnitSimulator>> units;
    auto site = EmptySite();
    QList<BatchUnit> batch;
    for (std::size_t n = 0; n < rows.size(); ++n) {
        const Row &row = rows[n];
        units.push_back(std::make_unique<UnitSimulator>());
        UnitSimulator &unit = *units.back();
        QVERIFY(unit.Listen(QHostAddress(UnitHost(int(n))), port));
        unit.Unit().set_cu_ip_addr_plain(row.newAddress);
        unit.Unit().set_location(QStringLiteral("Jednotka %1").arg(row.slot));
        site->SetCurrentIndex(row.slot);
        site->set_ip_address(UnitHost(int(n)));
        site->set_ip_port(port);
        site->set_cu_ip_addr_plain(row.oldAddress);
        batch.append({row.slot, UnitHost(int(n)), port, {JobReadAll}});
    }
    // Unit 0 names unit 1 by its old address, unit 1 names unit 0 by its old address; slot 2
    // is not read and names both.
    units[0]->Unit().set_router_address(0, {PackedIp(u"10.0.0.2"), 50004, 1, 0});
    units[1]->Unit().set_router_address(0, {PackedIp(u"10.0.0.1"), 50004, 0, 0});
    site->SetCurrentIndex(2);
    site->set_router_address(0, {PackedIp(u"10.0.0.1"), 50004, 0, 0});
    site->set_router_address(1, {PackedIp(u"10.0.0.2"), 50004, 1, 0});
    site->set_router_address(2, {0, 50004, 5, 0});
    site->SetCurrentIndex(1);
    site->set_router_address(5, {PackedIp(u"10.0.0.1"), 50004, 0, 0});

    auto oneByOne = EmptySite();
    oneByOne->AssignRecords(*site);
    auto batched = EmptySite();
    batched->AssignRecords(*site);

    // The reference reads on a thread of its own, so that this one serves the units.
    std::atomic<bool> referenceRead{false};
    bool referenceSucceeded = true;
    std::unique_ptr<QThread> reader(QThread::create([&] {
        for (const BatchUnit &unit : batch) {
            oneByOne->SetCurrentIndex(unit.slot);
            LinkClient client;
            LinkFrame frame;
            if (!client.Connect(unit.host, unit.port) ||
                !RunLinkJob(JobReadAll, *oneByOne, client, frame).Succeeded())
                referenceSucceeded = false;
            client.Disconnect();
        }
        referenceRead.store(true, std::memory_order_release);
    }));
    reader->start();
    QVERIFY(ServeUntil([&] { return referenceRead.load(std::memory_order_acquire); }));
    reader->wait();
    QVERIFY(referenceSucceeded);

    batched->SetCurrentIndex(7);
    for (const BatchUnitStatus &status : RunUnitBatch(*batched, batch))
        QCOMPARE(status.state, BatchUnitState::Done);
    QCOMPARE(batched->CurrentIndex(), 7);

    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
        QCOMPARE(FileFieldDifferences(batched->Record(slot), oneByOne->Record(slot)),
                 QStringList());
    }
    // And the comparison is not an empty one: references moved, and some did not.
    QCOMPARE(batched->Record(0).router_address[0].address, PackedIp(u"10.0.0.11"));
    QCOMPARE(batched->Record(1).router_address[0].address, PackedIp(u"10.0.0.1"));
    QCOMPARE(batched->Record(2).router_address[0].address, PackedIp(u"10.0.0.10"));
    QCOMPARE(batched->Record(2).router_address[1].address, PackedIp(u"10.0.0.11"));
    QCOMPARE(batched->Record(2).router_address[2].address, PackedIp(u"10.0.0.15"));
    QCOMPARE(batched->Record(5).location.Text(), QStringLiteral("Jednotka 5"));
}

void TestUnitBatch::readsKeptApartLeaveTheStoreAsItWas()
{
    // Unit 0 reports a new own address: applied, its read would rename it in the other slots.
    const quint16 port = SharedPort();
    std::vector<std::unique_ptr<UnitSimulator>> units;
    QList<BatchUnit> batch;
    auto store = EmptySite();
    FillAllSlots(*store);
    for (const int slot : {5, 0}) {
        units.push_back(std::make_unique<UnitSimulator>());
        UnitSimulator &unit = *units.back();
        const QString host = UnitHost(slot);
        QVERIFY(unit.Listen(QHostAddress(host), port));
        unit.Unit().set_location(QStringLiteral("Jednotka %1").arg(slot));
        batch.append({slot, host, port, {JobReadAll}});
    }
    units[1]->Unit().set_cu_ip_addr_plain(u"10.0.0.99");
    auto before = EmptySite();
    before->AssignRecords(*store);

    BatchOptions options;
    options.applyReads = false;
    QList<ControllerRecord> records;
    for (const BatchUnitStatus &status : RunUnitBatch(*store, batch, options, {}, &records))
        QCOMPARE(status.state, BatchUnitState::Done);

    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot)
        QCOMPARE(FileFieldDifferences(store->Record(slot), before->Record(slot)), QStringList());
    // Each unit's own, in slot order.
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[0].location.Text(), QStringLiteral("Jednotka 0"));
    QCOMPARE(records[0].cu_ip_addr.Text(), QStringLiteral("10.0.0.99"));
    QCOMPARE(records[1].location.Text(), QStringLiteral("Jednotka 5"));
}

void TestUnitBatch::clockWriteWithTheComputersTimeStoresWhatWasSent()
{
    UnitSimulator unit;
    QVERIFY(unit.Listen(QHostAddress(UnitHost(0)), 0));
    unit.SetClock(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
    auto store = EmptySite();
    FillAllSlots(*store);
    auto before = EmptySite();
    before->AssignRecords(*store);
    QVERIFY(!store->Record(4).clock_date.isValid());

    BatchOptions options;
    options.clockNow = true;
    options.verifyWrites = false;
    const QList<BatchUnitStatus> statuses =
        RunUnitBatch(*store, {{4, UnitHost(0), unit.Port(), {JobWriteClock}}}, options);
    QCOMPARE(statuses.first().state, BatchUnitState::Done);
    QCOMPARE(unit.AppliedWrites(), 1);

    // The unit runs on from what was sent, and the slot holds what was sent.
    const ControllerRecord &slot = store->Record(4);
    QVERIFY(slot.clock_date.isValid());
    QCOMPARE(unit.Clock().date(), slot.clock_date);
    QVERIFY(qAbs(QDateTime(slot.clock_date, slot.clock_time).secsTo(unit.Clock())) <= 2);
    QCOMPARE(FileFieldDifferences(slot, before->Record(4)), QStringList());
}

void TestUnitBatch::stopLeavesNoUnitHalfWritten()
{
    // Two at a time over six slow units: when the batch is stopped, some are written, some are
    // in the middle of their write and some have not started.
    constexpr int Units = 6;
    const quint16 port = SharedPort();
    std::vector<std::unique_ptr<UnitSimulator>> units;
    QList<BatchUnit> batch;
    for (int n = 0; n < Units; ++n) {
        units.push_back(std::make_unique<UnitSimulator>());
        QVERIFY(units.back()->Listen(QHostAddress(UnitHost(n)), port));
        units.back()->SetLatency(3);
        batch.append({n, UnitHost(n), port, {JobWriteRouting}});
    }
    auto store = EmptySite();
    FillAllSlots(*store);
    BatchOptions options;
    options.maxParallel = 2;
    options.verifyWrites = false;
    options.progressIntervalMs = 10;
    UnitBatch run(*store, batch, options);
    bool finished = false;
    connect(&run, &UnitBatch::Finished, this, [&] { finished = true; });
    run.Start();
    QVERIFY(run.IsRunning());

    // Stopped while the third unit is well into its write.
    QVERIFY(ServeUntil([&] {
        const QList<BatchUnitStatus> now = run.Units();
        return now[2].state == BatchUnitState::Running && now[2].stepsDone > 20;
    }));
    run.Stop();
    QVERIFY(run.IsStopping());
    QVERIFY(ServeUntil([&] { return finished; }));
    QVERIFY(!run.IsRunning());

    int done = 0;
    int stoppedInTheMiddle = 0;
    int neverStarted = 0;
    for (int n = 0; n < Units; ++n) {
        const BatchUnitStatus status = run.Units()[n];
        UnitSimulator &unit = *units[std::size_t(n)];
        const bool closed =
            std::any_of(unit.ReceivedFrames().begin(), unit.ReceivedFrames().end(),
                        [](const QByteArray &frame) { return quint8(frame[1]) == CommandClose; });
        switch (status.state) {
        case BatchUnitState::Done:
            ++done;
            QVERIFY(closed);
            QCOMPARE(unit.AppliedWrites(), 1);
            break;
        case BatchUnitState::NotStarted:
            // Its turn never came: nothing was sent, and there is nothing to tell of it.
            ++neverStarted;
            QCOMPARE(unit.AcceptedConnections(), 0);
            QVERIFY(status.Reason(QString()).isEmpty());
            break;
        case BatchUnitState::Stopped:
            QVERIFY2(!closed, qPrintable(QString::number(n)));
            QCOMPARE(unit.AppliedWrites(), 0);
            QVERIFY(!status.Reason(QString()).isEmpty());
            if (!unit.ReceivedFrames().isEmpty()) {
                ++stoppedInTheMiddle;
                // The unit forgets the opened write with the connection.
                QVERIFY(ServeUntil([&] { return unit.DiscardedWrites() == 1; }));
            }
            break;
        default:
            QFAIL(qPrintable(QStringLiteral("unit %1 neither done, stopped nor left").arg(n)));
        }
    }
    QVERIFY(done >= 2);
    QVERIFY(stoppedInTheMiddle >= 1);
    QVERIFY(neverStarted >= 1);
}

void TestUnitBatch::destroyingARunningBatchStopsIt()
{
    // A unit that takes the connection and answers nothing holds its worker until it is told.
    UnitSimulator unit;
    QVERIFY(unit.Listen(QHostAddress(UnitHost(0)), 0));
    unit.SetSilent({{SectionVersion, 0}});
    auto store = EmptySite();
    FillAllSlots(*store);
    auto before = EmptySite();
    before->AssignRecords(*store);
    BatchOptions options;
    options.timeouts = ShortTimeouts();
    {
        UnitBatch batch(*store, {{0, UnitHost(0), unit.Port(), {JobReadAll}}}, options);
        batch.Start();
        QVERIFY(ServeUntil([&] { return !unit.ReceivedFrames().isEmpty(); }));
    }
    QCOMPARE(FileFieldDifferences(store->Record(0), before->Record(0)), QStringList());
}

void TestUnitBatch::stopEndsAWaitForASilentUnit()
{
    // The unit answers nothing, and the batch would wait minutes for it: "Zastaviť" must not.
    UnitSimulator unit;
    QVERIFY(unit.Listen(QHostAddress(UnitHost(0)), 0));
    unit.SetSilent({{SectionVersion, 0}});
    auto store = EmptySite();
    FillAllSlots(*store);
    BatchOptions options;
    options.timeouts = LinkTimeouts{600000, 600000, 600000};
    UnitBatch batch(*store, {{0, UnitHost(0), unit.Port(), {JobReadAll}}}, options);
    batch.Start();
    QVERIFY(ServeUntil([&] { return !unit.ReceivedFrames().isEmpty(); }));
    batch.Stop();
    QVERIFY(ServeUntil([&] { return !batch.IsRunning(); }));
    QCOMPARE(batch.Units().value(0).state, BatchUnitState::Stopped);
}

QTEST_GUILESS_MAIN(TestUnitBatch)
#include "TestUnitBatch.moc"
