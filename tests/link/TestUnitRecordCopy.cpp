// The record copy: all of a record, or the fields one write sends, through the field table.

#include "CcfElements.h"
#include "ControllersConfig.h"
#include "IpAddressText.h"
#include "LinkJob.h"
#include "UnitRecordCopy.h"
#include "WireSections.h"

#include <QTest>

#include <memory>

namespace {

// Every element of every field in a value of its own (numbers from 1 up, texts after their
// row), the reserved byte of each unit-table entry and the running clock too.
void FillEveryField(TControllersConfig &store)
{
    // The counter starts at 1 and next++ % 250 + 1 turns it into 2, 3, up to 250, then 1, 2 and so
    // on. A filled number is thus never 0 and fits in one byte, and the values repeat after 250
    // elements.
    int next = 1;
    for (int row = 0; row < CcfRowCount; ++row) {
        const CcfElement &e = CcfUnitElements[row];
        // Walks back to the nearest earlier row of smaller depth, the row this element lies under.
        // With depths 0, 1, 1, row 2 passes row 1 (1 >= 1) and stops at row 0. A top-level row
        // ends at -1.
        int parent = row - 1;
        while (parent >= 0 && CcfUnitElements[parent].Depth() >= e.Depth())
            --parent;
        // An element directly under a record table occurs once per record, so the table's count
        // decides how many items there are, not the element's own.
        const int items = parent >= 0 && CcfUnitElements[parent].kind == CcfKind::RecordTable
                              ? CcfUnitElements[parent].count
                              : e.Items();
        if (e.kind == CcfKind::Text)
            e.setText(store, QStringLiteral("t%1").arg(row));
        else if (e.IsValue() || e.kind == CcfKind::NumberTable)
            for (int k = 0; k < items; ++k)
                e.setNumber(store, k, quint32(next++ % 250 + 1));
    }
    // The field table does not reach the reserved byte, so it is set here. The entry is read back
    // first so that the values the loop above put in its other members survive.
    for (int k = 0; k < UnitTableSize; ++k) {
        UnitTableEntry entry = store.router_address(k);
        entry.reserved = quint8(k + 1);
        store.set_router_address(k, entry);
    }
    store.set_clock_date(QDate(2031, 2, 3));
    store.set_clock_time(QTime(4, 5, 6));
}

// The fields of the copy's sections hold `from`'s values, every other field its value before.
QStringList Mismatches(const ControllerRecord &to, const ControllerRecord &from,
                       const ControllerRecord &before, unsigned sections, bool offWire)
{
    // Collects all differences instead of stopping at the first, so one failed run names each
    // field that was copied wrongly or left out. An empty list means the copy was exact.
    QStringList wrong;
    for (int row = 0; row < CcfRowCount; ++row) {
        const CcfElement &e = CcfUnitElements[row];
        if (!e.IsValue() && e.kind != CcfKind::NumberTable)
            continue;
        const int section = CcfSectionOf(row);
        // A row without a section has a negative number and must not reach the shift; it counts as
        // copied only when offWire is set. Otherwise the bit decides: with sections 0b100, fields
        // of section 2 are expected from `from` and those of section 1 from `before`.
        const bool copied = section < 0 ? offWire : ((sections >> section) & 1u) != 0;
        const ControllerRecord &expected = copied ? from : before;
        int parent = row - 1;
        while (parent >= 0 && CcfUnitElements[parent].Depth() >= e.Depth())
            --parent;
        // The item count must follow the same rule as in FillEveryField, or filled items would go
        // unchecked.
        const int items = parent >= 0 && CcfUnitElements[parent].kind == CcfKind::RecordTable
                              ? CcfUnitElements[parent].count
                              : e.Items();
        for (int k = 0; k < items; ++k) {
            const bool same = e.kind == CcfKind::Text ? e.text(to) == e.text(expected)
                                                      : e.number(to, k) == e.number(expected, k);
            if (!same)
                wrong << QStringLiteral("%1[%2]").arg(QStringView(e.path)).arg(k);
        }
    }
    // The reserved byte has no row of its own, so it is checked apart: it has to travel with the
    // unit table section.
    const bool routing = ((sections >> SectionUnitTable) & 1u) != 0;
    for (int k = 0; k < UnitTableSize; ++k) {
        if (to.router_address[k].reserved != (routing ? from : before).router_address[k].reserved)
            wrong << QStringLiteral("reserved[%1]").arg(k);
    }
    // Only the whole copy takes the running clock. The clock settings row has offWire false, so it
    // also proves that CopyClockSettings leaves date and time alone.
    if (to.clock_date != (offWire ? from : before).clock_date ||
        to.clock_time != (offWire ? from : before).clock_time)
        wrong << QStringLiteral("clock");
    return wrong;
}

// Selects the copy function under test. It goes through the test data as an int and is cast back
// in the switch.
enum class Copy
{
    Addresses,
    Routing,
    Clock,
    Logger,
    Whole
};

} // namespace

class TestUnitRecordCopy final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The section bits come from the steps of the matching write job, so a copy is held against
    // what that write sends, not against a second list kept here.
    void copyTakesTheFieldsOfItsWrite_data()
    {
        QTest::addColumn<int>("copy");
        QTest::addColumn<unsigned>("sections");
        QTest::addColumn<bool>("offWire"); // the fields no write sends, and the running clock

        QTest::newRow("addresses")
            << int(Copy::Addresses) << StepsOfJob(JobWriteAddresses).SectionBits() << false;
        QTest::newRow("unit table and routes")
            << int(Copy::Routing) << StepsOfJob(JobWriteRouting).SectionBits() << false;
        QTest::newRow("clock settings")
            << int(Copy::Clock) << StepsOfJob(JobWriteClock).SectionBits() << false;
        QTest::newRow("logging") << int(Copy::Logger) << StepsOfJob(JobWriteLogger).SectionBits()
                                 << false;
        // ~0u sets every section bit, and offWire adds the rows without a section and the clock:
        // no field may keep its old value.
        QTest::newRow("whole record") << int(Copy::Whole) << ~0u << true;
    }
    void copyTakesTheFieldsOfItsWrite()
    {
        QFETCH(int, copy);
        QFETCH(unsigned, sections);
        QFETCH(bool, offWire);

        auto source = std::make_unique<TControllersConfig>();
        FillEveryField(*source);
        auto target = std::make_unique<TControllersConfig>();
        // The copy functions write to the target's current record, so the index chosen here must
        // stay until the comparison below.
        target->SetCurrentIndex(4);
        // A copy by value, because the record itself is changed below. `from` can be a reference,
        // since the source is not touched again.
        const ControllerRecord before = target->CurrentRecord();
        const ControllerRecord &from = source->CurrentRecord();
        switch (Copy(copy)) {
        case Copy::Addresses:
            CopyAddressFields(from, *target, CuIpAddrCopy::Plain);
            break;
        case Copy::Routing:
            CopyRoutingFields(from, *target);
            break;
        case Copy::Clock:
            CopyClockSettings(from, *target);
            break;
        case Copy::Logger:
            CopyLoggerFields(from, *target);
            break;
        case Copy::Whole:
            CopyUnitRecord(from, *target, CuIpAddrCopy::Plain);
            break;
        }
        const QStringList wrong =
            Mismatches(target->CurrentRecord(), from, before, sections, offWire);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u' ')));
    }

    void ownAddressMovesOtherUnitsReferencesOnly_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("whole");
        QTest::newRow("plain, whole record") << int(CuIpAddrCopy::Plain) << true;
        QTest::newRow("renaming, whole record") << int(CuIpAddrCopy::RenameReferences) << true;
        QTest::newRow("renaming, addresses") << int(CuIpAddrCopy::RenameReferences) << false;
    }
    void ownAddressMovesOtherUnitsReferencesOnly()
    {
        QFETCH(int, mode);
        QFETCH(bool, whole);
        // Both stored records and the incoming unit name this address in their tables, so each
        // expectation below is either this one or 10.0.0.6.
        const quint32 oldAddress = PackedIp(u"10.0.0.5");
        auto store = std::make_unique<TControllersConfig>();
        store->SetCurrentIndex(5);
        store->set_router_address(0, {oldAddress, 50004, 2, 0});
        // Record 2 is selected last, so it is the one the copy replaces; record 5 plays another
        // unit that refers to it.
        store->SetCurrentIndex(2);
        store->set_cu_ip_addr_plain(u"10.0.0.5");
        store->set_router_address(0, {oldAddress, 50004, 2, 0});

        // The unit's own table names its old address: a copy of the whole record leaves it so.
        auto unit = std::make_unique<TControllersConfig>();
        unit->set_cu_ip_addr_plain(u"10.0.0.6");
        unit->set_router_address(0, {oldAddress, 50004, 2, 0});
        if (whole)
            CopyUnitRecord(unit->CurrentRecord(), *store, CuIpAddrCopy(mode));
        else
            CopyAddressFields(unit->CurrentRecord(), *store, CuIpAddrCopy(mode));

        const bool renames = mode == int(CuIpAddrCopy::RenameReferences);
        QCOMPARE(store->Record(2).cu_ip_addr.Text(), QStringLiteral("10.0.0.6"));
        // Another unit's reference follows the new address only when renaming was asked for,
        // whichever copy was made.
        QCOMPARE(store->Record(5).router_address[0].address,
                 renames ? PackedIp(u"10.0.0.6") : oldAddress);
        QCOMPARE(store->Record(2).router_address[0].address,
                 whole || !renames ? oldAddress : PackedIp(u"10.0.0.6"));
    }
};

QTEST_GUILESS_MAIN(TestUnitRecordCopy)
#include "TestUnitRecordCopy.moc"
