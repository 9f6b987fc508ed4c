// A unit's fields by name: the names diff gives them, the checks of the editor's pages, all or
// nothing, and what a change reports.

#include "CcfElements.h"
#include "ControllersConfig.h"
#include "IpAddressText.h"
#include "ScopedCurrentSlot.h"
#include "SiteFieldTable.h"
#include "UnitFields.h"

#include <QTest>

#include <memory>

namespace {

// Slots 0 to 2 hold units, slot 3 none; the table of slot 1 sends to slot 0 (entry 0).
std::unique_ptr<TControllersConfig> SmallSite()
{
    auto store = std::make_unique<TControllersConfig>();
    store->ResetToStartUp();
    for (int slot = 0; slot < 3; ++slot) {
        const ScopedCurrentSlot current(*store, slot);
        store->set_ip_address(QStringLiteral("10.0.0.%1").arg(slot + 1));
        store->set_ip_port(50000);
        store->set_cu_ip_addr_plain(QStringLiteral("192.168.1.%1").arg(slot + 10));
        store->set_location(QStringLiteral("Jednotka %1").arg(slot));
        store->set_mask(u"255.255.255.0");
        store->set_version_major(2);
        store->set_hostname(u"hala");
        store->set_time_zone(-60);
        store->set_dlt_begin({0, 3, 0, 5, 2, 0});
        store->set_active(1);
    }
    const ScopedCurrentSlot current(*store, 1);
    store->ChooseDestination(0, 0, 50004);
    return store;
}

QStringList ChangeLines(const FieldAssignmentResult &result)
{
    QStringList lines;
    for (const FieldChange &change : result.changes) {
        lines << QStringLiteral("%1 %2 %3 > %4")
                     .arg(QString::number(change.slot), UnitFields()[change.field].name,
                          change.oldValue, change.newValue);
    }
    return lines;
}

} // namespace

Q_DECLARE_METATYPE(FieldAssignment)

class TestUnitFields final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fieldsAreNamedAsDiffNamesThem_data();
    void fieldsAreNamedAsDiffNamesThem();
    void everyValueOfTheTableHasOneName();
    void valueIsCheckedAsThePageChecksIt_data();
    void valueIsCheckedAsThePageChecksIt();
    void changesAreReportedWithTheirSections();
    void ownAddressRenamesReferencesInOtherUnits();
    void valueItHasAlreadyIsNoChange();
    void refusalChangesNothing_data();
    void refusalChangesNothing();
    void unitsMayExchangeTheirAddresses();
    void unitsSwappingOwnAddressesKeepTheirReferences();
    void spreadsheetShowsFormulasAsText_data();
    void spreadsheetShowsFormulasAsText();
};

void TestUnitFields::fieldsAreNamedAsDiffNamesThem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("section"); // EditorSection, -1 for none

    QTest::newRow("text") << "location" << CcfRowOf(u"location") << 0 << int(AddressesSection);
    QTest::newRow("own address") << "cu_ip_addr" << CcfRowOf(u"cu_ip_addr") << 0
                                 << int(AddressesSection);
    QTest::newRow("reached at") << "ip_address" << CcfRowOf(u"ip_address") << 0 << -1;
    QTest::newRow("under date_time")
        << "time_zone" << CcfRowOf(u"date_time/time_zone") << 0 << int(ClockSection);
    QTest::newRow("rule part") << "dlt_begin.month" << CcfRowOf(u"date_time/dlt_begin/month") << 0
                               << int(ClockSection);
    QTest::newRow("entry part") << "router_address[2].port" << CcfRowOf(u"router_address/port") << 2
                                << int(RoutingSection);
    QTest::newRow("route") << "router_routes[17]" << CcfRowOf(u"router_routes") << 17
                           << int(RoutingSection);
    QTest::newRow("under logger") << "active" << CcfRowOf(u"logger/active") << 0
                                  << int(LoggerSection);
    QTest::newRow("power") << "max_powers[3]" << CcfRowOf(u"logger/max_powers") << 3
                           << int(LoggerSection);
    QTest::newRow("version") << "version_minor" << CcfRowOf(u"version_minor") << 0 << -1;
}

void TestUnitFields::fieldsAreNamedAsDiffNamesThem()
{
    QFETCH(QString, name);
    QFETCH(int, row);
    QFETCH(int, item);
    QFETCH(int, section);

    const UnitField *field = FindUnitField(name);
    QVERIFY(field);
    QCOMPARE(field->name, name);
    QCOMPARE(field->row, row);
    QCOMPARE(field->item, item);
    const std::optional<EditorSection> editorSection = EditorSectionOf(*field);
    QCOMPARE(editorSection ? int(*editorSection) : -1, section);
}

void TestUnitFields::everyValueOfTheTableHasOneName()
{
    // A value once, or once for each element of the table it is in.
    int expected = 0;
    for (int row = 0; row < CcfRowCount; ++row) {
        const CcfElement &e = CcfUnitElements[row];
        int parent = row - 1;
        while (parent >= 0 && CcfUnitElements[parent].Depth() >= e.Depth())
            --parent;
        if (e.kind == CcfKind::NumberTable)
            expected += e.count;
        else if (e.IsValue())
            expected += parent >= 0 && CcfUnitElements[parent].IsTable()
                            ? CcfUnitElements[parent].count
                            : 1;
    }
    const QList<UnitField> &fields = UnitFields();
    QCOMPARE(fields.size(), expected);
    for (const UnitField &field : fields)
        QCOMPARE(FindUnitField(field.name), &field);
    QVERIFY(!FindUnitField(u"date_time/time_zone"));
    QVERIFY(!FindUnitField(u"max_powers[64]"));
}

void TestUnitFields::valueIsCheckedAsThePageChecksIt_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("accepted");
    // Accepted: the value as the file writes it; refused: a part of the reason.
    QTest::addColumn<QString>("expected");

    const auto ok = [](const char *name, const char *field, const QString &value,
                       const char *stored) {
        QTest::newRow(name) << QString::fromUtf8(field) << value << true
                            << QString::fromUtf8(stored);
    };
    const auto no = [](const char *name, const char *field, const QString &value,
                       const char *reason) {
        QTest::newRow(name) << QString::fromUtf8(field) << value << false
                            << QString::fromUtf8(reason);
    };
    const QString longest(31, u'x');
    ok("text", "location", QStringLiteral("Hala B, \"vstup\""), "Hala B, \"vstup\"");
    ok("text at its length", "server_name", longest, qPrintable(longest));
    no("text too long", "location", longest + u'x', "31 znakov");
    no("text with a line break", "location", QStringLiteral("Hala\nB"), "riadiaci znak");
    ok("text of the code page", "location", QStringLiteral("Ľubochňa – ôsmy ?"),
       "Ľubochňa – ôsmy ?");
    no("text with an emoji", "location", QStringLiteral("Hala \U0001F600"), "„\U0001F600“");
    no("text in Cyrillic", "server_name", QStringLiteral("сервер"), "kódovej stránky 1250");
    no("text of invalid UTF-8", "location", QString::fromUtf8("Hala \xC3("), "„\uFFFD“");
    // The message quotes a long value shortened.
    no("long value quoted short", "location", QString(5000, u'x') + u'\n',
       "„xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx…“");
    ok("address with leading zeros", "cu_ip_addr", QStringLiteral("192.168.001.020"),
       "192.168.1.20");
    ok("reached at with leading zeros", "ip_address", QStringLiteral("127.0.0.01"), "127.0.0.1");
    ok("address", "mask", QStringLiteral("255.255.0.0"), "255.255.0.0");
    ok("address empty", "dns2", QString(), "");
    no("address with a name", "gateway", QStringLiteral("brana.local"), "nie je platná IP adresa");
    no("address above 255", "cu_ip_addr", QStringLiteral("192.168.1.256"),
       "nie je platná IP adresa");
    no("reached at nothing", "ip_address", QString(), "nemôže byť prázdna");
    ok("port", "ip_port", QStringLiteral(" 50001 "), "50001");
    no("port 0", "ip_port", QStringLiteral("0"), "port");
    ok("yes", "server_enebled", QStringLiteral("áno"), "1");
    ok("yes in capitals", "active", QStringLiteral("ÁNO"), "1");
    ok("no", "dst_dlt_change", QStringLiteral("Nie"), "0");
    ok("one", "active", QStringLiteral("1"), "1");
    no("two", "active", QStringLiteral("2"), "áno ani nie");
    no("english", "active", QStringLiteral("yes"), "áno ani nie");
    ok("zone UTC+2", "time_zone", QStringLiteral("UTC+2"), "-120");
    ok("zone UTC+2:00", "time_zone", QStringLiteral("UTC+2:00"), "-120");
    ok("zone UTC-2:30", "time_zone", QStringLiteral("UTC-2:30"), "150");
    ok("zone with blanks", "time_zone", QStringLiteral(" utc + 12 : 55 "), "-775");
    ok("zone stored", "time_zone", QStringLiteral("-120"), "-120");
    no("zone stored with a plus", "time_zone", QStringLiteral("+120"), "nie je časové pásmo");
    ok("zone zero with a plus", "time_zone", QStringLiteral("+0"), "0");
    ok("zone zero with a minus", "time_zone", QStringLiteral("-0"), "0");
    no("zone beyond the page", "time_zone", QStringLiteral("UTC+13"), "z ponuky");
    no("zone off its step", "time_zone", QStringLiteral("UTC+2:07"), "z ponuky");
    no("zone stored off its step", "time_zone", QStringLiteral("-121"), "z ponuky");
    no("zone with 60 minutes", "time_zone", QStringLiteral("UTC+2:60"), "nie je časové pásmo");
    ok("month", "dlt_begin.month", QStringLiteral("12"), "12");
    no("month 13", "dlt_end.month", QStringLiteral("13"), "mesiac");
    no("month 0", "dlt_begin.month", QStringLiteral("0"), "mesiac");
    ok("month 0 of a rule never read", "dlt_end.month", QStringLiteral("0"), "0");
    no("day 6", "dlt_begin.day", QStringLiteral("6"), "1 až 5");
    ok("sunday", "dlt_end.weekday", QStringLiteral("0"), "0");
    no("weekday 7", "dlt_end.weekday", QStringLiteral("7"), "deň v týždni");
    no("hour 24", "dlt_begin.hour", QStringLiteral("24"), "hodina");
    ok("minute 55", "dlt_end.minute", QStringLiteral("55"), "55");
    no("minute off its step", "dlt_end.minute", QStringLiteral("57"), "po 5");
    ok("every year", "dlt_begin.year", QStringLiteral("0"), "0");
    ok("year", "dlt_end.year", QStringLiteral("2100"), "2100");
    no("year before the page's", "dlt_end.year", QStringLiteral("2014"), "rok letného času");
    ok("power", "max_powers[3]", QStringLiteral("65535"), "65535");
    no("power above 65535", "max_powers[63]", QStringLiteral("65536"), "príkon");
    no("power negative", "max_powers[0]", QStringLiteral("-1"), "príkon");
    ok("route of an entry in use", "router_routes[17]", QStringLiteral("1"), "1");
    no("route of an unused entry", "router_routes[17]", QStringLiteral("3"), "riadiaca jednotka 1");
    ok("controller route as it is", "router_routes[81]", QStringLiteral("0"), "0");
    no("controller route", "router_routes[81]", QStringLiteral("1"), "jednotka sama");
    ok("version as it is", "version_major", QStringLiteral("2"), "2");
    no("version", "version_major", QStringLiteral("3"), "verziu firmvéru");
    ok("DALI address as saved", "dali_address", QStringLiteral("63"), "63");
    no("host name", "hostname", QStringLiteral("sklad"), "len z jednotky");
    no("entry part", "router_address[0].port", QStringLiteral("1"), "Smerovanie správ");
}

void TestUnitFields::valueIsCheckedAsThePageChecksIt()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, accepted);
    QFETCH(QString, expected);

    const auto store = SmallSite();
    const UnitField *unitField = FindUnitField(field);
    QVERIFY(unitField);
    const FieldValueCheck check = CheckUnitFieldValue(store->Record(1), *unitField, value);
    QVERIFY2(check.ok == accepted, qPrintable(check.reason));
    if (accepted)
        QCOMPARE(check.value, expected);
    else
        QVERIFY2(check.reason.contains(expected), qPrintable(check.reason));
}

void TestUnitFields::changesAreReportedWithTheirSections()
{
    const auto store = SmallSite();
    store->SetCurrentIndex(2);
    const FieldAssignmentResult result = ApplyFieldAssignments(
        *store, {{2, QStringLiteral("time_zone"), QStringLiteral("UTC+2")},
                 {0, QStringLiteral("max_powers[3]"), QStringLiteral("120")},
                 {0, QStringLiteral("location"), QStringLiteral("Hala, \"A\"")},
                 {1, QStringLiteral("ip_port"), QStringLiteral("50001")}});
    QVERIFY(result.Ok());
    // Slot by slot, each in the order of the file.
    QCOMPARE(ChangeLines(result),
             QStringList({QStringLiteral("0 location Jednotka 0 > Hala, \"A\""),
                          QStringLiteral("0 max_powers[3] 0 > 120"),
                          QStringLiteral("1 ip_port 50000 > 50001"),
                          QStringLiteral("2 time_zone -60 > -120")}));
    QCOMPARE(result.slots.size(), 3);
    QCOMPARE(result.slots[0].slot, 0);
    QCOMPARE(result.slots[0].sections, (std::array<bool, 4>{true, false, false, true}));
    // The port reaches the unit; no section of it is to be written.
    QCOMPARE(result.slots[1].slot, 1);
    QCOMPARE(result.slots[1].sections, (std::array<bool, 4>{}));
    QCOMPARE(result.slots[2].sections, (std::array<bool, 4>{false, false, true, false}));

    QCOMPARE(store->Record(2).time_zone, -120);
    QCOMPARE(store->Record(0).max_powers[3], quint16(120));
    QCOMPARE(store->Record(0).location.Text(), QStringLiteral("Hala, \"A\""));
    QCOMPARE(store->Record(1).ip_port, quint16(50001));
    QCOMPARE(store->CurrentIndex(), 2);
}

void TestUnitFields::ownAddressRenamesReferencesInOtherUnits()
{
    const auto store = SmallSite();
    const FieldAssignmentResult result = ApplyFieldAssignments(
        *store, {{0, QStringLiteral("cu_ip_addr"), QStringLiteral("192.168.1.20")}});
    QVERIFY(result.Ok());
    QCOMPARE(ChangeLines(result),
             QStringList({QStringLiteral("0 cu_ip_addr 192.168.1.10 > 192.168.1.20"),
                          QStringLiteral("1 router_address[0].address %1 > %2")
                              .arg(PackedIp(u"192.168.1.10"))
                              .arg(PackedIp(u"192.168.1.20"))}));
    QCOMPARE(result.slots.size(), 2);
    QCOMPARE(result.slots[1].sections, (std::array<bool, 4>{false, true, false, false}));
}

void TestUnitFields::valueItHasAlreadyIsNoChange()
{
    const auto store = SmallSite();
    const ControllerRecord before = store->Record(0);
    const FieldAssignmentResult result = ApplyFieldAssignments(
        *store, {{0, QStringLiteral("location"), QStringLiteral("Jednotka 0")},
                 {0, QStringLiteral("time_zone"), QStringLiteral("UTC+1")},
                 {0, QStringLiteral("active"), QStringLiteral("áno")},
                 {0, QStringLiteral("version_major"), QStringLiteral("2")}});
    QVERIFY(result.Ok());
    QVERIFY(result.changes.isEmpty());
    QVERIFY(result.slots.isEmpty());
    QCOMPARE(UnitFieldText(store->Record(0), *FindUnitField(u"time_zone")), QStringLiteral("-60"));
    QCOMPARE(store->Record(0).location.Text(), before.location.Text());
}

void TestUnitFields::refusalChangesNothing_data()
{
    QTest::addColumn<QList<FieldAssignment>>("assignments");
    QTest::addColumn<int>("refused"); // the position of the refused assignment
    QTest::addColumn<QString>("reason");

    const FieldAssignment good{0, QStringLiteral("location"), QStringLiteral("Nová")};
    QTest::newRow("value") << QList<FieldAssignment>{good,
                                                     {1, QStringLiteral("time_zone"),
                                                      QStringLiteral("UTC+14")}}
                           << 1 << "z ponuky";
    QTest::newRow("slot without unit")
        << QList<FieldAssignment>{good, {3, QStringLiteral("location"), QStringLiteral("X")}} << 1
        << "nemá IP adresu";
    QTest::newRow("unknown field")
        << QList<FieldAssignment>{good, {1, QStringLiteral("colour"), QStringLiteral("red")}} << 1
        << "pole jednotka nemá";
    QTest::newRow("field given twice")
        << QList<FieldAssignment>{good, {0, QStringLiteral("location"), QStringLiteral("B")}} << 1
        << "dvakrát";
    QTest::newRow("address of another unit")
        << QList<FieldAssignment>{good,
                                  {2, QStringLiteral("ip_address"), QStringLiteral("10.0.0.1")}}
        << 1 << "jednotka pozície 0";
}

void TestUnitFields::refusalChangesNothing()
{
    QFETCH(QList<FieldAssignment>, assignments);
    QFETCH(int, refused);
    QFETCH(QString, reason);

    const auto store = SmallSite();
    const auto before = SmallSite();
    const FieldAssignmentResult result = ApplyFieldAssignments(*store, assignments);
    QVERIFY(!result.Ok());
    QVERIFY(result.changes.isEmpty());
    const FieldRefusal &refusal = *result.refusal;
    QCOMPARE(refusal.assignment, refused);
    QCOMPARE(refusal.slot, assignments[refused].slot);
    QCOMPARE(refusal.field, assignments[refused].field);
    QCOMPARE(refusal.value, assignments[refused].value);
    QVERIFY2(refusal.reason.contains(reason), qPrintable(refusal.reason));
    QVERIFY2(refusal.Sentence().startsWith(
                 QStringLiteral("Pozícia %1, pole %2: ").arg(refusal.slot).arg(refusal.field)),
             qPrintable(refusal.Sentence()));
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
        for (const UnitField &field : UnitFields()) {
            QCOMPARE(UnitFieldText(store->Record(slot), field),
                     UnitFieldText(before->Record(slot), field));
        }
    }
}

// Only the addresses after all assignments must differ.
void TestUnitFields::unitsMayExchangeTheirAddresses()
{
    const auto store = SmallSite();
    const FieldAssignmentResult result = ApplyFieldAssignments(
        *store, {{0, QStringLiteral("ip_address"), QStringLiteral("10.0.0.2")},
                 {1, QStringLiteral("ip_address"), QStringLiteral("10.0.0.1")}});
    // The message is made whether or not the check fails: only a refusal has one.
    QVERIFY2(result.Ok(), qPrintable(result.Ok() ? QString() : result.refusal->Sentence()));
    QCOMPARE(store->Record(0).ip_address.Text(), QStringLiteral("10.0.0.2"));
    QCOMPARE(store->Record(1).ip_address.Text(), QStringLiteral("10.0.0.1"));
}

// One rename may not rename another's result: both follow from the addresses before the batch.
void TestUnitFields::unitsSwappingOwnAddressesKeepTheirReferences()
{
    const auto store = SmallSite();
    {
        const ScopedCurrentSlot current(*store, 0);
        store->ChooseDestination(0, 1, 50004);
        store->ChooseDestination(1, 2, 50004);
    }
    const FieldAssignmentResult result = ApplyFieldAssignments(
        *store, {{1, QStringLiteral("cu_ip_addr"), QStringLiteral("192.168.1.12")},
                 {2, QStringLiteral("cu_ip_addr"), QStringLiteral("192.168.1.11")}});
    QVERIFY(result.Ok());
    // Unit 0 still sends entry 0 to unit 1 and entry 1 to unit 2, at their new addresses.
    QCOMPARE(store->Record(0).router_address[0].address, PackedIp(u"192.168.1.12"));
    QCOMPARE(store->Record(0).router_address[1].address, PackedIp(u"192.168.1.11"));
    QCOMPARE(store->Record(1).router_address[0].address, PackedIp(u"192.168.1.10"));
}

void TestUnitFields::spreadsheetShowsFormulasAsText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cell"); // as the spreadsheet gets it
    QTest::newRow("plain") << "Hala A"
                           << "Hala A";
    QTest::newRow("formula") << "=HYPERLINK(\"x\")"
                             << "'=HYPERLINK(\"x\")";
    QTest::newRow("plus") << "+1+2"
                          << "'+1+2";
    QTest::newRow("minus") << "-Sklad"
                           << "'-Sklad";
    QTest::newRow("at") << "@SUM(A1)"
                        << "'@SUM(A1)";
    QTest::newRow("apostrophe") << "'=x"
                                << "''=x";
    QTest::newRow("apostrophe alone") << "'A"
                                      << "''A";
    QTest::newRow("empty") << ""
                           << "";
}

// Names come from units over the network: a spreadsheet must show them, never run them, and
// reading the table back gives the name unchanged; numbers stay numbers.
void TestUnitFields::spreadsheetShowsFormulasAsText()
{
    QFETCH(QString, name);
    QFETCH(QString, cell);
    const auto store = SmallSite();
    {
        const ScopedCurrentSlot current(*store, 0);
        store->set_location(name);
    }
    const CsvTable table = SiteFieldTable(*store);
    const QStringList &header = table.Rows().first();
    const QStringList &row = table.Rows()[1];
    QCOMPARE(row[header.indexOf(u"location")], cell);
    QCOMPARE(row[header.indexOf(u"time_zone")], QStringLiteral("-60"));

    const SiteTableAssignments back = AssignmentsOfTable(table);
    QVERIFY2(back.error.isEmpty(), qPrintable(back.error));
    bool found = false;
    for (const FieldAssignment &a : back.assignments) {
        if (a.slot == 0 && a.field == u"location") {
            QCOMPARE(a.value, name);
            found = true;
        }
        if (a.slot == 0 && a.field == u"time_zone")
            QCOMPARE(a.value, QStringLiteral("-60"));
    }
    QVERIFY(found);
}

QTEST_GUILESS_MAIN(TestUnitFields)
#include "TestUnitFields.moc"
