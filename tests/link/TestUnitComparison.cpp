// Comparing a unit with its record, and the read-back that checks every write.

#include "CcfElements.h"
#include "ControllersConfig.h"
#include "FieldValues.h"
#include "IpAddressText.h"
#include "LinkClient.h"
#include "LinkFrame.h"
#include "LinkJobs.h"
#include "LinkTestSupport.h"
#include "UnitComparison.h"
#include "UnitSimulator.h"

#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

namespace {

using Change = std::function<void(TControllersConfig &file, TControllersConfig &unit)>;

// A record a unit can hold exactly as it is: texts within their fields and in windows-1250,
// DALI address 63, the controller sources' routes 0.
void FillComparable(TControllersConfig &store)
{
    // Every letter here exists in windows-1250, so the text survives the trip to a unit unchanged;
    // the snowman row shows what happens to one that does not.
    store.set_location(u"Hala č. 2 – Žilina");
    store.set_cu_ip_addr_plain(u"10.1.0.5");
    store.set_ip_address(u"10.0.0.5");
    store.set_ip_port(50000);
    store.set_mask(u"255.255.255.0");
    store.set_gateway(u"10.1.0.1");
    store.set_dns(u"10.1.0.2");
    store.set_dns2(u"");
    store.set_hostname(u"hala2");
    store.set_dali_address(TControllersConfig::FixedDaliAddress);
    for (int k = 0; k < UnitTableSize; ++k) {
        store.set_router_address(k, k < 3
                                        ? UnitTableEntry{PackedIp(u"10.1.0.9") + quint32(k),
                                                         quint16(50004 + k), quint8(k + 1), 0}
                                        : UnitTableEntry{0, 0, UnitTableEntry::EmptyEntryIndex, 0});
    }
    // Sources below 81 get a value derived from their index, such as 17 * 7 = 119, so a mixed-up
    // index shows. Sources from 81 up stay 0, because a stored route there compares as 0 on the
    // file side. Source 0 is 0 as well, so a row that changes it must use another value.
    for (int s = 0; s < RouteSourceCount; ++s)
        store.set_router_routes(s, s < 81 ? quint16(s * 7) : 0);
    store.set_server_name(u"ntp.example.sk");
    store.set_server_enebled(1);
    store.set_time_zone(60);
    store.set_dst_dlt_change(1);
    store.set_day_light_offset(60);
    // The second number is the month, 3 here and 10 below; the clock rows change these months to
    // 4.
    store.set_dlt_begin({0, 3, 0, 5, 2, 0});
    store.set_dlt_end({0, 10, 0, 5, 3, 0});
    store.set_clock_date(QDate(2025, 1, 2));
    store.set_clock_time(QTime(3, 4, 5));
    store.set_active(1);
    // Index 3 gives 103, the file value the logger row expects.
    for (int i = 0; i < LuminaireCount; ++i)
        store.set_max_powers(i, quint16(100 + i));
}

QStringList Lines(const QList<FieldDifference> &differences)
{
    QStringList lines;
    // The three texts go into one arg call, which fills %2 to %4 in a single pass. Chained calls
    // would treat a percent sign and digit inside a field's value as another placeholder.
    for (const FieldDifference &d : differences)
        lines << QStringLiteral("%1 %2: %3 | %4")
                     .arg(d.section)
                     .arg(d.field, d.fileValue, d.unitValue);
    return lines;
}

// Runs `work` on a thread of its own while this thread serves the simulated unit.
template <typename Work> void OnThread(Work work)
{
    // Set by the worker and polled by this thread, hence atomic.
    std::atomic<bool> done{false};
    std::unique_ptr<QThread> thread(QThread::create([&] {
        work();
        done = true;
    }));
    thread->start();
    QVERIFY(ServeUntil([&] { return done.load(); }));
    // The flag is set before the thread function has returned, so the thread may still be
    // finishing. Waiting keeps the QThread from being destroyed while running, and makes whatever
    // the work wrote visible to the caller.
    thread->wait();
}

} // namespace

// Lets QTest carry a Change through a data column. It specialises a Qt template, so it has to
// stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Change)

class TestUnitComparison final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls each slot once per row of the slot with the same name plus _data; the last one
    // has no such partner and runs once.
    void differencesAsAWriteWouldChangeTheUnit_data();
    void differencesAsAWriteWouldChangeTheUnit();
    void everyWrittenFieldIsCompared_data();
    void everyWrittenFieldIsCompared();
    void differenceCarriesThePagesCaption_data();
    void differenceCarriesThePagesCaption();
    void writeIsReadBack_data();
    void writeIsReadBack();
    void readBackLeavingItemsUnansweredFailsTheWrite();
};

// Each row alters one or both of two equal records and lists the lines expected. File-side changes
// that a write would not deliver as stored expect no lines, while a unit-side value that a write
// would overwrite expects one.
void TestUnitComparison::differencesAsAWriteWouldChangeTheUnit_data()
{
    QTest::addColumn<unsigned>("sections");
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("expected");

    // A bit mask in which bit n selects section n.
    const unsigned all = WritableSections;
    // The lambdas are wrapped in Change explicitly because QTest matches data by its exact type
    // and would not convert a bare lambda to the column's type.
    QTest::newRow("equal") << all << Change([](auto &, auto &) {}) << QStringList();
    QTest::newRow("addresses: mask")
        << all << Change([](auto &, auto &unit) { unit.set_mask(u"255.255.0.0"); })
        << QStringList{"1 mask: 255.255.255.0 | 255.255.0.0"};
    // An empty text in the file is a value like the others: writing it would clear the unit's
    // dns2, so it counts as a difference.
    QTest::newRow("addresses: an empty text")
        << all << Change([](auto &, auto &unit) { unit.set_dns2(u"10.1.0.3"); })
        << QStringList{"1 dns2:  | 10.1.0.3"};
    QTest::newRow("addresses: a write sends DALI address 63")
        << all << Change([](auto &, auto &unit) { unit.set_dali_address(5); })
        << QStringList{"1 dali_address: 63 | 5"};
    QTest::newRow("unit table: an entry's port and address")
        << all << Change([](auto &, auto &unit) {
               // The entry is read, altered and stored whole, so its index and reserved byte stay
               // equal and just the two altered parts are reported, each on a line of its own.
               // Addresses print as unsigned decimals: 0xC0A80101 is 3232235777.
               UnitTableEntry entry = unit.router_address(2);
               entry.port = 1;
               entry.address = 0xC0A80101u;
               unit.set_router_address(2, entry);
           })
        << QStringList{"3 router_address[2].address: 150995212 | 3232235777",
                       "3 router_address[2].port: 50006 | 1"};
    QTest::newRow("routes") << all
                            << Change([](auto &, auto &unit) { unit.set_router_routes(17, 5); })
                            << QStringList{"4 router_routes[17]: 119 | 5"};
    QTest::newRow("clock: rule and time zone") << all << Change([](auto &, auto &unit) {
        // The month is changed before the time zone, yet the time zone is expected first: the
        // lines follow the comparison's field order, not the order of the changes.
        unit.set_rule_month(TControllersConfig::Rule::Begin, 4);
        unit.set_time_zone(-60);
    }) << QStringList{"5 time_zone: 60 | -60", "5 dlt_begin.month: 3 | 4"};
    QTest::newRow("logger") << all << Change([](auto &, auto &unit) {
        unit.set_max_powers(3, 7);
        unit.set_active(0);
    }) << QStringList{"2 active: 1 | 0", "2 max_powers[3]: 103 | 7"};
    QTest::newRow("sections in wire order, only those compared")
        << (1u << SectionLogger | 1u << SectionAddresses) << Change([](auto &, auto &unit) {
               // The logger is changed before the hostname, but section 1 is still expected ahead
               // of section 2. The route and the server name lie outside the mask, so their
               // changes must not appear.
               unit.set_active(0);
               unit.set_hostname(u"ina");
               unit.set_router_routes(0, 1);
               unit.set_server_name(u"ine");
           })
        << QStringList{"1 hostname: hala2 | ina", "2 active: 1 | 0"};

    // What a unit cannot hold as the record has it compares as the unit keeps it.
    QTest::newRow("a text longer than the unit's field")
        << all << Change([](auto &file, auto &unit) {
               // Four characters of "ntp.", 26 letters, a dot and an "s" make 32. The unit's copy
               // ends at 31, and the file's text is cut the same way before comparing.
               file.set_server_name(u"ntp.abcdefghijklmnopqrstuvwxyz.s"); // 32
               unit.set_server_name(u"ntp.abcdefghijklmnopqrstuvwxyz.");  // 31
           })
        << QStringList();
    QTest::newRow("a character outside windows-1250") << all << Change([](auto &file, auto &unit) {
        // The snowman has no windows-1250 code and compares as a question mark.
        file.set_location(u"Hala ☃");
        unit.set_location(u"Hala ?");
    }) << QStringList();
    QTest::newRow("the running clock, the version, the link address")
        << all << Change([](auto &, auto &unit) {
               unit.set_clock_date(QDate(2030, 5, 6));
               unit.set_clock_time(QTime(7, 8, 9));
               unit.set_version_major(9);
               unit.set_ip_address(u"10.0.0.99");
               unit.set_ip_port(1);
           })
        << QStringList();
    // The file side counts as 63 whatever it stores, so 7 against the unit's 63 is no difference.
    // The earlier row with 5 on the unit side is one.
    QTest::newRow("a stored DALI byte other than 63")
        << all << Change([](auto &file, auto &) { file.set_dali_address(7); }) << QStringList();
    QTest::newRow("controller sources go as 0")
        << all << Change([](auto &file, auto &) { file.set_router_routes(100, 5); })
        << QStringList();
    // The reverse of the row above: the unit's value is taken as it is, and since a write would
    // replace 5 with 0, the difference is reported.
    QTest::newRow("controller sources the unit holds")
        << all << Change([](auto &, auto &unit) { unit.set_router_routes(100, 5); })
        << QStringList{"4 router_routes[100]: 0 | 5"};
    QTest::newRow("the reserved byte of an entry") << all << Change([](auto &, auto &unit) {
        UnitTableEntry entry = unit.router_address(0);
        entry.reserved = 9;
        unit.set_router_address(0, entry);
    }) << QStringList();
}

void TestUnitComparison::differencesAsAWriteWouldChangeTheUnit()
{
    QFETCH(unsigned, sections);
    QFETCH(Change, change);
    QFETCH(QStringList, expected);

    auto file = std::make_unique<TControllersConfig>();
    auto unit = std::make_unique<TControllersConfig>();
    FillComparable(*file);
    FillComparable(*unit);
    // The change must follow both fills, which would otherwise overwrite it.
    change(*file, *unit);

    // The file's record goes first; swapping the arguments would swap the two sides of every
    // expected line.
    QCOMPARE(Lines(CompareUnitRecords(file->CurrentRecord(), unit->CurrentRecord(), sections)),
             expected);
}

// Builds the rows from the element table itself, so a field added to a writable section there is
// tested without an edit here.
void TestUnitComparison::everyWrittenFieldIsCompared_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("field");
    for (const FieldElement &at : FieldElements()) {
        const int section = CcfSectionOf(at.row);
        // The negative check comes first because shifting by a negative count is undefined.
        if (section < 0 || ((WritableSections >> section) & 1u) == 0)
            continue;
        // Named as the file names it, without the top-level group and with a table's index.
        QStringList parts;
        for (const QStringView level : QStringView(CcfUnitElements[at.row].path).split(u'/'))
            parts << level.toString();
        // Only these two groups are dropped: a path date_time/dlt_begin/month would become
        // dlt_begin.month. The size check keeps a one-level path from being emptied, since the
        // code below needs at least one part.
        if (parts.size() > 1 && (parts[0] == u"date_time" || parts[0] == u"logger"))
            parts.removeFirst();
        // A table's index belongs on the last part, as in max_powers[3]. A unit-table entry is
        // split into parts, so its index goes on the first, as in router_address[2].port.
        if (CcfUnitElements[at.row].IsTable())
            parts.last() += QStringLiteral("[%1]").arg(at.item);
        else if (parts[0] == u"router_address")
            parts[0] += QStringLiteral("[%1]").arg(at.item);
        const QString field = parts.join(u'.');
        QTest::newRow(qPrintable(field)) << at.row << at.item << field;
    }
}

// Any field a write sends that the unit holds otherwise is one difference, in its section.
void TestUnitComparison::everyWrittenFieldIsCompared()
{
    QFETCH(int, row);
    QFETCH(int, item);
    QFETCH(QString, field);

    auto file = std::make_unique<TControllersConfig>();
    auto unit = std::make_unique<TControllersConfig>();
    FillComparable(*file);
    FillComparable(*unit);
    ChangeFieldValue(*unit, {row, item});

    const QList<FieldDifference> differences =
        CompareUnitRecords(file->CurrentRecord(), unit->CurrentRecord(), WritableSections);
    // QCOMPARE leaves the test on a mismatch, so this also guards the index accesses below.
    QCOMPARE(differences.size(), 1);
    QCOMPARE(differences[0].field, field);
    QCOMPARE(differences[0].section, CcfSectionOf(row));
    // The expected value is read back from the altered record, so the test need not know what
    // ChangeFieldValue picked for this field.
    QCOMPARE(differences[0].unitValue, FieldValue(unit->CurrentRecord(), {row, item}));
}

// Captions are the Slovak texts of the page. A field without a control of its own is still
// reported, with an empty caption.
void TestUnitComparison::differenceCarriesThePagesCaption_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("caption");

    QTest::newRow("an address") << Change([](auto &, auto &unit) { unit.set_mask(u"255.0.0.0"); })
                                << "mask"
                                << "Mask";
    QTest::newRow("the unit's name")
        << Change([](auto &, auto &unit) { unit.set_location(u"Iná"); }) << "location"
        << "Názov - umiestnenie riadiacej jednotky";
    QTest::newRow("no control of its own")
        << Change([](auto &, auto &unit) { unit.set_hostname(u"iny"); }) << "hostname"
        << "";
    // The caption names the whole entry, not the altered part, and carries the same index as the
    // field: entry 2 is "Riadiaca jednotka 2".
    QTest::newRow("a part of a unit-table entry") << Change([](auto &, auto &unit) {
        UnitTableEntry entry = unit.router_address(2);
        entry.port = 1;
        unit.set_router_address(2, entry);
    }) << "router_address[2].port"
                                                  << "Riadiaca jednotka 2";
    QTest::newRow("a route") << Change([](auto &, auto &unit) { unit.set_router_routes(17, 5); })
                             << "router_routes[17]"
                             << "";
    // For a rule the caption joins the rule's name and the part's name with a dash.
    QTest::newRow("a part of a rule")
        << Change([](auto &, auto &unit) { unit.set_rule_month(TControllersConfig::Rule::End, 4); })
        << "dlt_end.month"
        << "Koniec letného času – Mesiac";
    QTest::newRow("a switch") << Change([](auto &, auto &unit) { unit.set_dst_dlt_change(0); })
                              << "dst_dlt_change"
                              << "Automatický prechod na letný čas";
    QTest::newRow("a luminaire's power")
        << Change([](auto &, auto &unit) { unit.set_max_powers(3, 7); }) << "max_powers[3]"
        << "Svietidlo 3";
    QTest::newRow("logging") << Change([](auto &, auto &unit) { unit.set_active(0); }) << "active"
                             << "Zaznamenávanie povolené";
}

void TestUnitComparison::differenceCarriesThePagesCaption()
{
    QFETCH(Change, change);
    QFETCH(QString, field);
    QFETCH(QString, caption);

    auto file = std::make_unique<TControllersConfig>();
    auto unit = std::make_unique<TControllersConfig>();
    FillComparable(*file);
    FillComparable(*unit);
    change(*file, *unit);

    const QList<FieldDifference> differences =
        CompareUnitRecords(file->CurrentRecord(), unit->CurrentRecord(), WritableSections);
    QCOMPARE(differences.size(), 1);
    QCOMPARE(differences[0].field, field);
    QCOMPARE(differences[0].caption, caption);
}

// Each row pairs a write job and a way for the simulated unit to misbehave with the verdict the
// read-back must reach.
void TestUnitComparison::writeIsReadBack_data()
{
    QTest::addColumn<int>("job");
    QTest::addColumn<QString>("ownAddress"); // the record's cu_ip_addr, "" to keep the unit's
    QTest::addColumn<bool>("ignoreWrites");
    QTest::addColumn<QList<int>>("ignoredItem"); // section, item
    QTest::addColumn<bool>("move");
    QTest::addColumn<int>("check");
    QTest::addColumn<QStringList>("differences"); // the first ones

    using Check = JobOutcome::WriteCheck;
    QTest::newRow("kept") << int(JobWriteRouting) << "" << false << QList<int>() << false
                          << int(Check::Verified) << QStringList();
    QTest::newRow("ignored") << int(JobWriteRouting) << "" << true << QList<int>() << false
                             << int(Check::Differs)
                             << QStringList{"3 router_address[0].address: 150995210 | 0"};
    // The pair is section 4, item 17; everything else is kept, leaving one difference.
    QTest::newRow("one item ignored")
        << int(JobWriteRouting) << "" << false << QList<int>{4, 17} << false << int(Check::Differs)
        << QStringList{"4 router_routes[17]: 119 | 0"};
    QTest::newRow("ignored logger")
        << int(JobWriteLogger) << "" << true << QList<int>() << false << int(Check::Differs)
        << QStringList{"2 active: 1 | 0", "2 max_powers[0]: 100 | 0"};
    QTest::newRow("new own address, unit stays")
        << int(JobWriteAddresses) << "10.1.0.77" << false << QList<int>() << false
        << int(Check::Verified) << QStringList();
    // Silence at the old address is expected when the record gives the unit a new one, so the
    // result is NotVerified rather than a failure to reach it.
    QTest::newRow("new own address, unit moved")
        << int(JobWriteAddresses) << "10.1.0.77" << false << QList<int>() << true
        << int(Check::NotVerified) << QStringList();
    // Here the record's own address equals the one written to, so a move cannot explain the
    // silence and the verdict is Unreachable.
    QTest::newRow("unit gone from the address written to")
        << int(JobWriteAddresses) << "127.0.0.1" << false << QList<int>() << true
        << int(Check::Unreachable) << QStringList();
}

void TestUnitComparison::writeIsReadBack()
{
    QFETCH(int, job);
    QFETCH(QString, ownAddress);
    QFETCH(bool, ignoreWrites);
    QFETCH(QList<int>, ignoredItem);
    QFETCH(bool, move);
    QFETCH(int, check);
    QFETCH(QStringList, differences);

    UnitSimulator unit;
    QVERIFY(unit.Listen());
    unit.SetIgnoreWrites(ignoreWrites);
    unit.SetMoveOnAddressChange(move);
    if (!ignoredItem.isEmpty())
        unit.SetIgnoredItems({{ignoredItem[0], ignoredItem[1]}});
    // Zeroing the unit first makes a lost write visible: source 17 then reads 0 against the file's
    // 119. Without it, values already in the simulator could hide the loss.
    for (int s = 0; s < RouteSourceCount; ++s)
        unit.Unit().set_router_routes(s, 0);
    unit.Unit().set_active(0);
    for (int i = 0; i < LuminaireCount; ++i)
        unit.Unit().set_max_powers(i, 0);
    for (int k = 0; k < UnitTableSize; ++k)
        unit.Unit().set_router_address(k, {});
    auto store = std::make_unique<TControllersConfig>();
    FillComparable(*store);
    // Rows that do not test an address change take over the unit's own address, so the record asks
    // for no move.
    store->set_cu_ip_addr_plain(ownAddress.isEmpty() ? unit.Unit().cu_ip_addr() : ownAddress);

    JobOutcome outcome;
    // Read here so that the worker never touches the simulator, which this thread serves.
    const quint16 port = unit.Port();
    OnThread([&] {
        LinkClient client;
        if (!client.Connect(QStringLiteral("127.0.0.1"), port))
            return;
        LinkFrame frame;
        outcome = RunLinkJob(job, *store, client, frame);
        // The write's connection is closed before the check, which is given an address and port
        // and opens its own.
        client.Disconnect();
        VerifyCompletedWrite(outcome, store->CurrentRecord(), QStringLiteral("127.0.0.1"), port);
    });

    QVERIFY(outcome.completed);
    QCOMPARE(int(outcome.check), check);
    QCOMPARE(Lines(outcome.differences.mid(0, differences.size())), differences);
    // With no lines expected, the comparison above only matches empty with empty; this one makes
    // sure that such a row really has no differences.
    QCOMPARE(outcome.differences.isEmpty(), differences.isEmpty());
    // A detail text must be present for exactly the two verdicts that leave the write unchecked.
    QCOMPARE(outcome.checkDetail.isEmpty(), check != int(JobOutcome::WriteCheck::NotVerified) &&
                                                check != int(JobOutcome::WriteCheck::Unreachable));
    if (check == int(JobOutcome::WriteCheck::NotVerified))
        QVERIFY2(outcome.checkDetail.contains(ownAddress), qPrintable(outcome.checkDetail));
    // One connection for the write and one for the read-back; a unit that has moved accepts only
    // the first.
    QCOMPARE(unit.AcceptedConnections(), 2 - int(move));
}

void TestUnitComparison::readBackLeavingItemsUnansweredFailsTheWrite()
{
    // The unit keeps one logger item to itself, in the write and in the read that checks it.
    UnitSimulator unit;
    QVERIFY(unit.Listen());
    unit.SetSilent({{SectionLogger, 5}});
    auto store = std::make_unique<TControllersConfig>();
    FillComparable(*store);
    LinkTimeouts timeouts;
    // The silent item is waited for until the timeout runs out, in the write and again in the
    // read-back, so a short limit keeps the test quick. Both the client and the check must be
    // given it.
    timeouts.ExchangeMs = 300;

    JobOutcome outcome;
    const quint16 port = unit.Port();
    OnThread([&] {
        LinkClient client(timeouts);
        if (!client.Connect(QStringLiteral("127.0.0.1"), port))
            return;
        LinkFrame frame;
        outcome = RunLinkJob(JobWriteLogger, *store, client, frame);
        client.Disconnect();
        VerifyCompletedWrite(outcome, store->CurrentRecord(), QStringLiteral("127.0.0.1"), port,
                             timeouts);
    });

    // An unanswered item does not stop the job from completing; it is counted, and the verdict
    // comes from the check.
    QVERIFY(outcome.completed);
    QCOMPARE(outcome.unansweredItems, 1);
    // The unit still accepts connections here, so Unreachable also covers a read-back that stayed
    // incomplete. The number in the detail text is the count of unanswered items.
    QCOMPARE(int(outcome.check), int(JobOutcome::WriteCheck::Unreachable));
    QCOMPARE(outcome.checkDetail,
             QStringLiteral("jednotka pri čítaní späť neodpovedala na niektoré položky (1)"));
}

// Gives the test a core application without a GUI. The moc output is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestUnitComparison)
#include "TestUnitComparison.moc"
