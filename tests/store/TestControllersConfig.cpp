/*
 * Checks the slot store TControllersConfig: its setters, text limits, searches, swaps and deletes.
 * Setters work on the current slot, while Record(slot) reads any slot without changing which is
 * current. Records also refer to each other: a unit-table entry holds the index and own address of
 * another slot, and bit e of a route word sends that source to entry e. Swapping, deleting or
 * changing an address must therefore correct the tables of other records too. MakeStore and Link
 * build the starting state for many of the tests.
 */
#include "ControllersConfig.h"
#include "IpAddressText.h"

#include <QTest>

#include <memory>

namespace {

// A store whose slot i holds a unit at 10.0.0.i with an own address of 10.1.0.i, as the editor
// leaves it after start-up: every unit-table entry empty.
std::unique_ptr<TControllersConfig> MakeStore(int units)
{
    auto config = std::make_unique<TControllersConfig>();
    // A new store has index 0 in its table entries, which would read as references to slot 0. The
    // reset sets them to the empty index, so only references made by Link exist.
    config->ResetToStartUp();
    for (int i = 0; i < TControllersConfig::SlotCount; ++i) {
        config->SetCurrentIndex(i);
        // Slots from `units` upwards stay empty, without an address or an own address.
        // MakeStore(4) leaves slot 4 as the first empty one.
        if (i < units) {
            config->set_ip_address(QStringLiteral("10.0.0.%1").arg(i));
            config->set_cu_ip_addr_plain(QStringLiteral("10.1.0.%1").arg(i));
            config->set_location(QStringLiteral("Unit %1").arg(i));
        }
    }
    // The loop ends on the last slot. Tests that set no slot of their own rely on slot 0 being
    // current.
    config->SetCurrentIndex(0);
    return config;
}

// Points entry `entry` of slot `from` at slot `to` and routes luminaire source 17 to it.
void Link(TControllersConfig &config, int from, int entry, int to)
{
    // Remembered because the function has to visit two slots, and callers expect their current
    // slot unchanged.
    const int saved = config.CurrentIndex();
    config.SetCurrentIndex(to);
    // Read while `to` is current. The entry gets a copy of the address as it is now, so an own
    // address has to be set before Link is called.
    const quint32 address = config.CuIpAddrPacked();
    config.SetCurrentIndex(from);
    config.set_router_address(entry, {address, 50004, quint8(to), 7});
    // Adds the bit without clearing those of earlier calls: linking entries 0 and 1 of one slot
    // gives 0b11 for source 17.
    config.set_router_routes(17, quint16(config.router_routes(17) | (1u << entry)));
    config.SetCurrentIndex(saved);
}

} // namespace

class TestControllersConfig final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newStoreIsZero()
    {
        auto config = std::make_unique<TControllersConfig>();
        QCOMPARE(config->CurrentIndex(), 0);
        const ControllerRecord &r = config->Record(63);
        // The last slot and last table entry are looked at, where an incomplete initialisation
        // would show. Index 0 here differs from the start-up state, in which an unused entry has
        // index 255.
        QCOMPARE(r.router_address[15].index, quint8(0));
        QCOMPARE(r.ip_port, quint16(0));
        QVERIFY(r.location.IsEmpty());
    }

    void startUpStateIsEmptyWithNoTableEntryInUse()
    {
        auto config = MakeStore(3);
        // Gives the reset something to undo: a used entry and a route in slot 1, and below a
        // current slot other than 0.
        Link(*config, 1, 4, 2);
        config->SetCurrentIndex(5);
        config->ResetToStartUp();
        QCOMPARE(config->CurrentIndex(), 0);
        for (int slot : {0, 1, 63}) {
            const ControllerRecord &r = config->Record(slot);
            QVERIFY(r.ip_address.IsEmpty() && r.location.IsEmpty() && r.cu_ip_addr.IsEmpty());
            QCOMPARE(r.version_major, quint8(0));
            for (const UnitTableEntry &entry : r.router_address)
                QVERIFY(entry == (UnitTableEntry{0, 0, UnitTableEntry::EmptyEntryIndex, 0}));
            for (quint16 route : r.router_routes)
                QCOMPARE(route, quint16(0));
        }
    }

    // Slot 0 chooses for entry 2; its entry 0 already sends to slot 1; slot 4 has no own
    // address; slot 3's own address is that of slot 1 as well.
    void chooseDestination_data()
    {
        using Choice = TControllersConfig::DestinationChoice;
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("choice");
        // The index entry 2 holds afterwards. It starts as 6, so 6 means the refusal left it
        // alone, 255 means emptied and 2 means the new destination was stored.
        QTest::addColumn<int>("storedIndex");
        QTest::newRow("another unit") << 2 << int(Choice::Stored) << 2;
        QTest::newRow("none empties the entry")
            << int(TControllersConfig::NotFound) << int(Choice::Emptied) << 255;
        QTest::newRow("the unit itself") << 0 << int(Choice::RefusedItself) << 6;
        QTest::newRow("a unit another entry sends to")
            << 1 << int(Choice::RefusedAlreadyChosen) << 6;
        QTest::newRow("the same address under another slot")
            << 3 << int(Choice::RefusedAlreadyChosen) << 6;
        QTest::newRow("a slot without own address") << 4 << int(Choice::RefusedNoOwnAddress) << 6;
    }
    void chooseDestination()
    {
        QFETCH(int, slot);
        QFETCH(int, choice);
        QFETCH(int, storedIndex);
        auto config = MakeStore(4);
        config->SetCurrentIndex(3);
        // Makes slot 3 a second holder of slot 1's own address, which MakeStore set to 10.1.0.1.
        config->set_cu_ip_addr_plain(u"10.1.0.1");
        config->SetCurrentIndex(0);
        Link(*config, 0, 0, 1);
        // Entry 2 begins as a valid reference with its own reserved byte 9, so a refusal that
        // still wrote something could be seen.
        config->set_router_address(2, {PackedIp(u"10.1.0.6"), 50004, 6, 9});

        QCOMPARE(int(config->ChooseDestination(2, slot, 50004)), choice);
        const UnitTableEntry entry = config->router_address(2);
        QCOMPARE(int(entry.index), storedIndex);
        QCOMPARE(entry.reserved, quint8(9)); // the unit's byte stays in every case
        // Only when the choice is stored are address, port and index replaced together; the
        // address is the own address of slot 2.
        if (storedIndex == 2)
            QVERIFY(entry == (UnitTableEntry{PackedIp(u"10.1.0.2"), 50004, 2, 9}));
        if (storedIndex == 255)
            QCOMPARE(entry.address, 0u);
        // The destination's address comes from another slot's record, but the current slot must
        // stay the same.
        QCOMPARE(config->CurrentIndex(), 0);
    }

    void clearUnitTablesEmptiesOnlyTheCurrentUnit()
    {
        auto config = MakeStore(3);
        Link(*config, 0, 3, 1);
        Link(*config, 1, 0, 2);
        // All sixteen bits are set for a second source, so clearing only the bits of used entries
        // would not pass.
        config->set_router_routes(144, 0xFFFF);
        config->ClearUnitTables();
        for (int entry = 0; entry < UnitTableSize; ++entry) {
            QVERIFY(config->router_address(entry).IsEmpty());
            QCOMPARE(config->router_address_address(entry), 0u);
        }
        // Emptying an entry clears its address and index but keeps the reserved byte, here the 7
        // written by Link.
        QCOMPARE(config->router_address(3).reserved, quint8(7));
        for (int source = 0; source < RouteSourceCount; ++source)
            QCOMPARE(config->router_routes(source), quint16(0));
        // Slot 1 still has its reference to slot 2 and bit 0 for source 17.
        QCOMPARE(config->Record(1).router_address[0].index, quint8(2));
        QCOMPARE(config->Record(1).router_routes[17], quint16(1));
    }

    void clockSettings_data()
    {
        QTest::addColumn<QDateTime>("moment"); // invalid: keep the unit's clock
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        // The milliseconds are dropped: 4:05:06.789 is stored as 4:05:06.
        QTest::newRow("a moment, to the second")
            << QDateTime(QDate(2031, 2, 3), QTime(4, 5, 6, 789)) << QDate(2031, 2, 3)
            << QTime(4, 5, 6);
        // Keeping the unit's clock is stored as an unset date and midnight, so the earlier date
        // and time must be wiped, not left standing.
        QTest::newRow("kept") << QDateTime() << QDate() << QTime(0, 0);
    }
    void clockSettings()
    {
        QFETCH(QDateTime, moment);
        auto config = MakeStore(2);
        config->SetCurrentIndex(1);
        config->set_clock_date(QDate(2020, 1, 1));
        config->set_clock_time(QTime(12, 0));
        if (moment.isValid())
            config->SetClock(moment);
        else
            config->SetClockKept();
        QTEST(config->clock_date(), "date");
        QTEST(config->clock_time(), "time");
        // Slot 1 was current, so the date of slot 0 must still be unset.
        QVERIFY(!config->Record(0).clock_date.isValid());
    }

    void findByAddressMakesFoundSlotCurrent()
    {
        auto config = MakeStore(10);
        config->SetCurrentIndex(2);
        config->set_ip_address(u"10.0.0.7"); // slot 2 and slot 7 now share an address
        config->SetCurrentIndex(9);
        // Slots 2 and 7 both match, and the lower one wins. A hit also makes the found slot
        // current.
        QCOMPARE(config->FindByAddress(u"10.0.0.7"), 2);
        QCOMPARE(config->CurrentIndex(), 2);
        config->SetCurrentIndex(9);
        QCOMPARE(config->FindByAddress(u"10.0.0.77"), TControllersConfig::NotFound);
        QCOMPARE(config->CurrentIndex(), 9);
        // Slot 5 has this address without the space, so the search does not trim its argument.
        QCOMPARE(config->FindByAddress(u"10.0.0.5 "), TControllersConfig::NotFound);
    }

    void firstFreeSlot()
    {
        auto config = MakeStore(10);
        // Slots 0 to 9 are taken, so 10 is returned and also becomes current.
        QCOMPARE(config->FirstFreeSlot(), 10);
        QCOMPARE(config->CurrentIndex(), 10);

        // With all 64 slots in use there is nothing to return, and the current slot must not move.
        auto full = MakeStore(64);
        full->SetCurrentIndex(5);
        QCOMPARE(full->FirstFreeSlot(), TControllersConfig::NotFound);
        QCOMPARE(full->CurrentIndex(), 5);
    }

    void daliAddressAlwaysReads63()
    {
        auto config = std::make_unique<TControllersConfig>();
        config->set_dali_address(5);
        QCOMPARE(config->dali_address(), quint8(63));
        // The setter does store the 5, as the record shows; only the getter answers 63.
        QCOMPARE(config->Record(0).dali_address, quint8(5));
    }

    void textsAreCutToTheirCapacity_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hostnameStored");
        QTest::addColumn<QString>("locationStored");
        QTest::addColumn<QString>("serverStored");
        const QString forty = QString(40, u'x');
        QTest::newRow("fits") << "abc"
                              << "abc"
                              << "abc"
                              << "abc";
        // The capacities are 15, 31 and 32 characters for hostname, location and server name.
        QTest::newRow("too long") << forty << QString(15, u'x') << QString(31, u'x')
                                  << QString(32, u'x');
        // Lengths count UTF-16 units, not UTF-8 bytes, so accented letters cost one each. The
        // hostname cut falls after the space that follows "sklad", and that space is kept.
        QTest::newRow("diacritics") << QString::fromUtf8("Žilina – sklad č. 2, rampa vľavo!")
                                    << QString::fromUtf8("Žilina – sklad ")
                                    << QString::fromUtf8("Žilina – sklad č. 2, rampa vľav")
                                    << QString::fromUtf8("Žilina – sklad č. 2, rampa vľavo");
        // A surrogate pair astride the cut is dropped whole.
        QTest::newRow("surrogate at the cut")
            << (QString(14, u'a') + QString::fromUtf8("😀")) << QString(14, u'a')
            << (QString(14, u'a') + QString::fromUtf8("😀"))
            << (QString(14, u'a') + QString::fromUtf8("😀"));
        QTest::newRow("ends at an embedded zero")
            << QStringLiteral("ab") + QChar(0) + QStringLiteral("cd") << "ab"
            << "ab"
            << "ab";
    }
    void textsAreCutToTheirCapacity()
    {
        QFETCH(QString, text);
        auto config = std::make_unique<TControllersConfig>();
        config->set_hostname(text);
        config->set_location(text);
        config->set_server_name(text);
        QTEST(config->hostname(), "hostnameStored");
        QTEST(config->location(), "locationStored");
        QTEST(config->server_name(), "serverStored");
        // An empty text must replace the longer one completely, with nothing of the old text left
        // behind.
        config->set_location(u"");
        QCOMPARE(config->location(), QString());
    }

    void ruleAndEntryPartsLeaveTheOthers()
    {
        auto config = std::make_unique<TControllersConfig>();
        config->set_dlt_begin({0, 3, 0, 5, 2, 0});
        // Only the fourth member changes, from 5 to 4. The minute set next goes to the other rule,
        // so neither call may touch the rule it was not given.
        config->set_rule_day(TControllersConfig::Rule::Begin, 4);
        config->set_rule_minute(TControllersConfig::Rule::End, 30);
        QCOMPARE(config->dlt_begin(), (TransitionRule{0, 3, 0, 4, 2, 0}));
        QCOMPARE(config->dlt_end(), (TransitionRule{0, 0, 0, 0, 0, 30}));

        config->set_router_address(3, {0x01020304, 50004, 9, 42});
        // Index and port are changed one at a time: 9 becomes 10 and 50004 becomes 1, while
        // address and reserved byte stay.
        config->set_router_address_index(3, 10);
        config->set_router_address_port(3, 1);
        QCOMPARE(config->router_address(3), (UnitTableEntry{0x01020304, 1, 10, 42}));
    }

    void changingOwnAddressRenamesReferences()
    {
        auto config = MakeStore(4);
        config->SetCurrentIndex(2);
        // Set before the links are made, since Link copies this address into the entries that the
        // change must later find.
        config->set_cu_ip_addr_plain(u"10.0.0.5");
        const quint32 oldPacked = PackedIp(u"10.0.0.5");
        // References to slot 2 from slot 0, from slot 3 and from slot 2's own table.
        Link(*config, 0, 4, 2);
        Link(*config, 3, 0, 2);
        Link(*config, 2, 15, 2);
        // An empty entry that happens to hold the same address is not a reference.
        config->SetCurrentIndex(1);
        config->set_router_address(6, {oldPacked, 0, UnitTableEntry::EmptyEntryIndex, 0});

        config->SetCurrentIndex(2);
        // Unlike the plain setter, this one also rewrites the address in every table entry that
        // refers to slot 2; index, port and reserved byte stay.
        config->set_cu_ip_addr(u"10.0.0.6");
        const quint32 newPacked = PackedIp(u"10.0.0.6");
        QCOMPARE(config->cu_ip_addr(), QStringLiteral("10.0.0.6"));
        QCOMPARE(config->Record(0).router_address[4], (UnitTableEntry{newPacked, 50004, 2, 7}));
        QCOMPARE(config->Record(3).router_address[0].address, newPacked);
        QCOMPARE(config->Record(2).router_address[15].address, newPacked);
        // The same old address with the empty index 255 is left as it was.
        QCOMPARE(config->Record(1).router_address[6].address, oldPacked);
        QCOMPARE(config->CurrentIndex(), 2);

        // The plain setter moves nothing.
        config->set_cu_ip_addr_plain(u"10.0.0.9");
        QCOMPARE(config->Record(0).router_address[4].address, newPacked);
    }

    void swapKeepsReferences()
    {
        auto config = MakeStore(6);
        Link(*config, 0, 0, 2);
        Link(*config, 0, 1, 3);
        Link(*config, 2, 0, 3); // slot 2 refers to slot 3: after the swap slot 3 refers to 2
        config->SetCurrentIndex(4);
        config->set_clock_time(QTime(1, 2, 3));
        config->SwapRecords(2, 3);

        const ControllerRecord &r0 = config->Record(0);
        // Entry 0 pointed at slot 2 and now points at 3, and entry 1 the other way round. Entries
        // keep their places; only the index inside them follows the moved unit.
        QCOMPARE(r0.router_address[0].index, quint8(3));
        QCOMPARE(r0.router_address[1].index, quint8(2));
        QCOMPARE(r0.router_address[2].index, UnitTableEntry::EmptyEntryIndex);
        QCOMPARE(r0.router_routes[17], quint16(0b11)); // route bits stay on their entries
        QCOMPARE(config->Record(3).location.Text(), QStringLiteral("Unit 2"));
        QCOMPARE(config->Record(3).router_address[0].index, quint8(2));
        QCOMPARE(config->Record(2).location.Text(), QStringLiteral("Unit 3"));
        // The current slot is a position and was not part of the swap.
        QCOMPARE(config->CurrentIndex(), 4);

        config->SwapRecords(3, 4); // clock fields move with the record
        QCOMPARE(config->Record(3).clock_time, QTime(1, 2, 3));
    }

    void deleteShiftsReferencesDown()
    {
        auto config = MakeStore(10);
        Link(*config, 0, 0, 5); // removed with slot 5
        Link(*config, 0, 1, 6); // follows slot 6 down to 5
        Link(*config, 9, 3, 4); // below the deleted slot: unchanged
        Link(*config, 9, 4, 9); // slot 9 refers to itself, and moves to 8
        config->SetCurrentIndex(0);
        // Sets the bits of unused entries as well, to show that the delete clears only the bit of
        // the entry it empties.
        config->set_router_routes(0, 0xFFFF);
        config->SetCurrentIndex(7);

        config->DeleteRecord(5);

        // The current slot stays 7 as a number, so it now holds the record that was in slot 8.
        QCOMPARE(config->CurrentIndex(), 7);
        const ControllerRecord &r0 = config->Record(0);
        // Address and port become 0 and the index 255, but the reserved byte 7 remains.
        QCOMPARE(r0.router_address[0], (UnitTableEntry{0, 0, 255, 7}));
        QCOMPARE(r0.router_address[1].index, quint8(5));
        // Bit 0 belonged to the removed entry and goes; bit 1 stays because entry 1 is still in
        // use. So 0b11 becomes 0b10, and 0xFFFF for source 0 becomes 0xFFFE.
        QCOMPARE(r0.router_routes[17], quint16(0b10));
        QCOMPARE(r0.router_routes[0], quint16(0xFFFE));
        QCOMPARE(config->Record(5).location.Text(), QStringLiteral("Unit 6"));
        QCOMPARE(config->Record(8).location.Text(), QStringLiteral("Unit 9"));
        // The record of slot 9 is now in slot 8. Its reference to 4, below the deleted slot,
        // stays, while the one to itself goes from 9 to 8.
        QCOMPARE(config->Record(8).router_address[3].index, quint8(4));
        QCOMPARE(config->Record(8).router_address[4].index, quint8(8));
        QVERIFY(config->Record(9).ip_address.IsEmpty());
        // Closing up frees the last slot, which must get the start-up content with empty index
        // 255, not zeros that would refer to slot 0.
        const ControllerRecord &last = config->Record(63);
        QVERIFY(last.ip_address.IsEmpty());
        for (const UnitTableEntry &entry : last.router_address)
            QCOMPARE(entry, (UnitTableEntry{0, 0, 255, 0}));
    }

    void deleteLastSlotMovesNothing()
    {
        auto config = MakeStore(64);
        Link(*config, 0, 2, 63);
        Link(*config, 62, 0, 62);
        // No record lies above slot 63, so nothing shifts, but references to it must still be
        // emptied and the slot itself cleared.
        config->DeleteRecord(63);
        QCOMPARE(config->Record(0).router_address[2], (UnitTableEntry{0, 0, 255, 7}));
        QCOMPARE(config->Record(0).router_routes[17], quint16(0));
        QCOMPARE(config->Record(62).router_address[0].index, quint8(62));
        QCOMPARE(config->Record(62).location.Text(), QStringLiteral("Unit 62"));
        QVERIFY(config->Record(63).ip_address.IsEmpty());
        QCOMPARE(config->Record(63).router_address[0].index, quint8(255));
    }
};

QTEST_APPLESS_MAIN(TestControllersConfig)
#include "TestControllersConfig.moc"
