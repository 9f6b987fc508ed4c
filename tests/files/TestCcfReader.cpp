#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <CcfElements.h>
#include <ConfigurationFile.h>
#include <ControllersConfig.h>
#include <FilledStore.h>
#include <IpAddressText.h>
#include <memory>

namespace {

QString DataFile(const QString &name)
{
    return QDir(QStringLiteral(FILES_DATA)).filePath(name);
}

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString RuleText(const TransitionRule &r)
{
    return QStringLiteral("%1/%2/%3/%4/%5/%6")
        .arg(r.year)
        .arg(r.month)
        .arg(r.day)
        .arg(r.weekday)
        .arg(r.hour)
        .arg(r.minute);
}

// The value of one field of one slot as text; `probe` is "slot/field", with an element index
// in brackets for tables ("0/router_routes[3]"). Unit-table entries read "address:port:index".
QString Probe(const TControllersConfig &store, const QString &probe)
{
    const qsizetype slash = probe.indexOf(u'/');
    const ControllerRecord &r = store.Record(probe.left(slash).toInt());
    QString field = probe.mid(slash + 1);
    int element = 0;
    if (const qsizetype bracket = field.indexOf(u'['); bracket > 0) {
        element = field.mid(bracket + 1).chopped(1).toInt();
        field.truncate(bracket);
    }
    if (field == u"location")
        return r.location.Text();
    if (field == u"cu_ip_addr")
        return r.cu_ip_addr.Text();
    if (field == u"mask")
        return r.mask.Text();
    if (field == u"dns")
        return r.dns.Text();
    if (field == u"hostname")
        return r.hostname.Text();
    if (field == u"server_name")
        return r.server_name.Text();
    if (field == u"version_major")
        return QString::number(r.version_major);
    if (field == u"version_minor")
        return QString::number(r.version_minor);
    if (field == u"ip_port")
        return QString::number(r.ip_port);
    if (field == u"server_enebled")
        return QString::number(r.server_enebled);
    if (field == u"time_zone")
        return QString::number(r.time_zone);
    if (field == u"dst_dlt_change")
        return QString::number(r.dst_dlt_change);
    if (field == u"day_light_offset")
        return QString::number(r.day_light_offset);
    if (field == u"active")
        return QString::number(r.active);
    if (field == u"dlt_begin")
        return RuleText(r.dlt_begin);
    if (field == u"dlt_end")
        return RuleText(r.dlt_end);
    if (field == u"router_routes")
        return QString::number(r.router_routes[element]);
    if (field == u"max_powers")
        return QString::number(r.max_powers[element]);
    if (field == u"router_address") {
        const UnitTableEntry &e = r.router_address[element];
        return QStringLiteral("%1:%2:%3").arg(e.address).arg(e.port).arg(e.index);
    }
    return QStringLiteral("unknown field %1").arg(field);
}

// A table with elements that older files lack, over fields of the record: the reader is the
// same for every table.
constexpr std::array OptionalRows = {
    CcfRow::Text<&ControllerRecord::location, &TControllersConfig::set_location>(
        u"location", NotOnWire, NoCaption),
    CcfRow::Number<&ControllerRecord::ip_port, &TControllersConfig::set_ip_port>(
        u"ip_port", NotOnWire, NoCaption)
        .OptionalNumber(50010),
    CcfRow::Text<&ControllerRecord::hostname, &TControllersConfig::set_hostname>(
        u"hostname", NotOnWire, NoCaption)
        .OptionalText(u"nová-jednotka"),
    CcfRow::Group(u"date_time"),
    CcfRow::Number<&ControllerRecord::time_zone, &TControllersConfig::set_time_zone>(
        u"date_time/time_zone", NotOnWire, NoCaption)
        .OptionalNumber(-60),
    CcfRow::EntryTable<&ControllerRecord::router_address, &TControllersConfig::set_router_address>(
        u"router_address", u"address_record", NotOnWire, NoCaption),
    CcfRow::EntryPart<&UnitTableEntry::address, &TControllersConfig::set_router_address_address>(
        u"router_address/address", CcfKind::Address),
    CcfRow::EntryPart<&UnitTableEntry::port, &TControllersConfig::set_router_address_port>(
        u"router_address/port")
        .OptionalNumber(50004),
};
static_assert(CcfRow::TableIsConsistent(OptionalRows));
constexpr std::array OptionalEnds = CcfSubtreeEndsOf(OptionalRows);
constexpr CcfTable OptionalTable{OptionalRows, OptionalEnds};

QByteArray OneUnit(const QString &elements)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<lumivarctrlconfig><controller index=\"0\">%1"
                          "</controller></lumivarctrlconfig>\n")
        .arg(elements)
        .toUtf8();
}

// The document with the element at `path` (its first one, inside the first element of each
// element above it) taken out of the first unit.
QString WithoutElement(const QString &document, QStringView path)
{
    qsizetype from = document.indexOf(QStringLiteral("<controller"));
    qsizetype start = -1;
    QString name;
    for (const QStringView level : path.split(u'/')) {
        name = level.toString();
        const QRegularExpression open(QStringLiteral("<%1[ />]").arg(name));
        start = document.indexOf(open, from);
        from = start + 1;
    }
    const QString selfClosed = QStringLiteral("<%1/>").arg(name);
    if (document.mid(start, selfClosed.size()) == selfClosed)
        return document.left(start) + document.mid(start + selfClosed.size());
    const QString close = QStringLiteral("</%1>").arg(name);
    const qsizetype end = document.indexOf(close, start) + close.size();
    return document.left(start) + document.mid(end);
}

// Slots 0 to 2 hold values a file must either replace or leave alone.
void FillBefore(TControllersConfig &store)
{
    for (int slot = 0; slot < 3; ++slot) {
        store.SetCurrentIndex(slot);
        store.set_location(QStringLiteral("Pôvodná %1").arg(slot));
        store.set_ip_port(quint16(1000 + slot));
        store.set_mask(QStringLiteral("pôvodná"));
        store.set_dns(QStringLiteral("pôvodná"));
        store.set_hostname(QStringLiteral("pôvodný"));
        store.set_router_routes(0, 0x1111);
    }
    store.SetCurrentIndex(7);
}

} // namespace

class TestCcfReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyElementHasItsAccessors()
    {
        QVERIFY(CcfRow::RowsHaveAccessors());
        QVERIFY(CcfRow::RowsHaveAccessors(OptionalRows));
    }
    void everyElementOfAUnitIsRequired_data();
    void everyElementOfAUnitIsRequired();
    void optionalElementsTakeTheirValueWhenMissing_data();
    void optionalElementsTakeTheirValueWhenMissing();
    void readsFixture_data();
    void readsFixture();
    void tellsWhetherTheRootMatched_data();
    void tellsWhetherTheRootMatched();
    void readsSampleOfAnotherImplementation();
    void sampleSurvivesSaveAndLoad();
    void unitsKeepTheirIdentity();
    void loadingRenamesNoReferences();
};

void TestCcfReader::everyElementOfAUnitIsRequired_data()
{
    QTest::addColumn<int>("row");
    for (int row = 0; row < CcfRowCount; ++row)
        QTest::newRow(qPrintable(QStringView(CcfUnitElements[row].path).toString())) << row;
}

// A file without an element of the units' table does not load, but for the elements the table
// marks optional: files saved before their field existed load with the table's value for it.
void TestCcfReader::everyElementOfAUnitIsRequired()
{
    QFETCH(int, row);
    const CcfElement &e = CcfUnitElements[row];
    auto saved = std::make_unique<TControllersConfig>();
    FillAllSlots(*saved);
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(
        WriteConfiguration(*saved, buffer, QStringLiteral("1.0.0.8"), QDateTime::currentDateTime())
            .ok);
    const QString whole = QString::fromUtf8(buffer.data());
    const QString document = WithoutElement(whole, QStringView(e.path));
    QVERIFY(document.size() < whole.size());

    auto store = std::make_unique<TControllersConfig>();
    const ReadConfigurationResult result = ReadConfiguration(*store, document.toUtf8());
    if (e.optional) {
        QVERIFY2(result.ok, qPrintable(result.error));
        const ControllerRecord &unit = store->Record(0);
        QCOMPARE(e.kind == CcfKind::Text ? e.text(unit).toString()
                                         : QString::number(e.number(unit, 0)),
                 e.kind == CcfKind::Text ? QStringView(e.missingText).toString()
                                         : QString::number(e.missingNumber));
        return;
    }
    QVERIFY(!result.ok);
    QCOMPARE(result.slotsRead, 1);
    int parent = row - 1;
    while (parent >= 0 && CcfUnitElements[parent].Depth() >= e.Depth())
        --parent;
    QString path = QStringView(e.path).toString();
    if (parent >= 0 && CcfUnitElements[parent].kind == CcfKind::RecordTable) {
        const qsizetype at = qsizetype(CcfUnitElements[parent].path.size());
        path = path.left(at) + QStringLiteral("[0]") + path.mid(at);
    }
    QVERIFY2(result.error.contains(QStringLiteral("Chýba prvok %1 (").arg(path)),
             qPrintable(result.error));
}

void TestCcfReader::optionalElementsTakeTheirValueWhenMissing_data()
{
    QTest::addColumn<QString>("elements");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("probes");

    QTest::newRow("a file older than the optional elements")
        << "<location>Hala</location><date_time/>"
           "<router_address><address_record><address>7</address></address_record>"
           "</router_address>"
        << ""
        << QStringList{"0/location=Hala", "0/ip_port=50010", "0/hostname=nová-jednotka",
                       "0/time_zone=-60", "0/router_address[0]=7:50004:0"};
    QTest::newRow("optional elements that are there are read")
        << "<location>Hala</location><ip_port>1</ip_port><hostname/>"
           "<date_time><time_zone>0</time_zone></date_time>"
           "<router_address><address_record><address>7</address><port>2</port>"
           "</address_record></router_address>"
        << ""
        << QStringList{"0/ip_port=1", "0/hostname=", "0/time_zone=0", "0/router_address[0]=7:2:0"};
    QTest::newRow("a required element is still missing")
        << "<ip_port>1</ip_port><date_time/><router_address/>"
        << "Chýba prvok location" << QStringList();
    QTest::newRow("the group of optional elements is required")
        << "<location>Hala</location><router_address/>"
        << "Chýba prvok date_time" << QStringList();
    QTest::newRow("a bad optional number is still bad")
        << "<location>Hala</location><ip_port>x</ip_port><date_time/><router_address/>"
        << "„x“ nie je platné celé číslo (prvok ip_port" << QStringList();
    QTest::newRow("an optional element holding elements is still refused")
        << "<location>Hala</location><hostname><a/></hostname><date_time/><router_address/>"
        << "Prvok hostname obsahuje namiesto hodnoty ďalšie prvky" << QStringList();
}

void TestCcfReader::optionalElementsTakeTheirValueWhenMissing()
{
    QFETCH(QString, elements);
    QFETCH(QString, error);
    QFETCH(QStringList, probes);

    auto store = std::make_unique<TControllersConfig>();
    FillBefore(*store);
    const ReadConfigurationResult result =
        ReadConfiguration(*store, OneUnit(elements), OptionalTable);
    QVERIFY2(result.ok == error.isEmpty(), qPrintable(result.error));
    QVERIFY2(result.error.contains(error), qPrintable(result.error));
    for (const QString &probe : probes) {
        const qsizetype equals = probe.indexOf(u'=');
        QCOMPARE(Probe(*store, probe.left(equals)), probe.mid(equals + 1));
    }
}

void TestCcfReader::readsFixture_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("slotsRead");
    QTest::addColumn<QStringList>("errorParts");
    QTest::addColumn<QStringList>("probes");

    QTest::newRow("fewer than 64 units leave the others alone")
        << "two-units.ccf" << true << 2 << QStringList()
        << QStringList{"0/location=Prvá",         "0/cu_ip_addr=10.0.0.1",
                       "0/ip_port=50001",         "0/router_address[0]=16777226:50004:1",
                       "0/router_routes[0]=1",    "0/time_zone=-60",
                       "0/dlt_begin=0/3/5/0/2/0", "0/dlt_end=0/10/5/0/3/0",
                       "0/max_powers[0]=101",     "1/location=Druhá",
                       "1/ip_port=50002",         "2/location=Pôvodná 2",
                       "2/ip_port=1002"};
    QTest::newRow("units go by position, not by index")
        << "reordered-controllers.ccf" << true << 2 << QStringList()
        << QStringList{"0/location=Druhá", "0/ip_port=50002", "1/location=Prvá", "1/ip_port=50001"};
    QTest::newRow("comments and text do not count as positions")
        << "comment-between.ccf" << true << 2 << QStringList()
        << QStringList{"0/router_address[0]=16777226:50004:1",
                       "0/router_address[1]=33554442:50005:2", "0/router_routes[0]=7",
                       "0/router_routes[1]=9", "1/location=Druhá"};
    QTest::newRow("children by name in any order, the first of a name counts")
        << "reordered-children.ccf" << true << 1 << QStringList()
        << QStringList{"0/location=Prvý názov", "0/version_major=4", "0/version_minor=1",
                       "0/server_enebled=0",    "0/time_zone=120",   "0/dlt_end=2031/10/4/6/3/30"};
    QTest::newRow("number rules keep the low-order bits")
        << "number-rules.ccf" << true << 1 << QStringList()
        << QStringList{"0/version_major=255",
                       "0/router_address[0]=4294967295:1:255",
                       "0/router_address[1]=4294967295:1:255",
                       "0/router_address[2]=42:1:255",
                       "0/router_address[3]=0:1:255",
                       "0/router_address[4]=0:1:255",
                       "0/router_address[5]=7:1:255",
                       "0/router_address[6]=3232235786:1:255",
                       "0/server_enebled=4294967295",
                       "0/server_name=",
                       "0/time_zone=-2147483648",
                       "0/dst_dlt_change=2",
                       "0/day_light_offset=-1"};
    QTest::newRow("overlong texts are cut to their fields")
        << "overlong-text.ccf" << true << 1 << QStringList()
        << QStringList{"0/location=Názov, ktorý je dlhší než trids", "0/hostname=jednotka-s-dlhy",
                       "0/server_name=ntp.velmi-dlhy-nazov-servera.exa"};
    QTest::newRow("children beyond the tables are ignored")
        << "too-many-children.ccf" << true << 1 << QStringList()
        << QStringList{"0/router_address[15]=16:16:15", "0/router_routes[144]=144",
                       "0/max_powers[63]=1063"};
    QTest::newRow("another root name reads nothing")
        << "wrong-root.ccf" << true << 0 << QStringList()
        << QStringList{"0/location=Pôvodná 0", "0/ip_port=1000"};
    QTest::newRow("a bad number stops, what was read stays")
        << "bad-integer.ccf" << false << 2
        << QStringList{"„50x02“ nie je platné celé číslo", "ip_port", "pozícii 1"}
        << QStringList{"0/location=Prvá",       "0/max_powers[0]=101", "1/location=Druhá",
                       "1/cu_ip_addr=10.0.0.2", "1/ip_port=1001",      "1/mask=pôvodná"};
    QTest::newRow("a number beyond 32 bits is bad")
        << "integer-out-of-range.ccf" << false << 2
        << QStringList{"„4294967296“ nie je platné celé číslo", "ip_port"}
        << QStringList{"1/location=Druhá", "1/ip_port=1001"};
    QTest::newRow("a missing element stops like a bad number")
        << "missing-element.ccf" << false << 2 << QStringList{"Chýba prvok dns2", "pozícii 1"}
        << QStringList{"0/location=Prvá", "1/dns=10.0.0.99", "1/hostname=pôvodný"};
    QTest::newRow("a missing table stops too")
        << "missing-container.ccf" << false << 2
        << QStringList{"Chýba prvok router_routes", "pozícii 1"}
        << QStringList{"1/router_address[0]=16777226:50004:1", "1/router_routes[0]=4369"};
    QTest::newRow("a value holding elements is refused")
        << "nested-value.ccf" << false << 1 << QStringList{"ip_port", "ďalšie prvky"}
        << QStringList{"0/location=Prvá", "0/ip_port=1000"};
    QTest::newRow("a broken document changes nothing")
        << "not-well-formed.ccf" << false << 0 << QStringList{"chybný zápis XML", "riadok 57"}
        << QStringList{"0/location=Pôvodná 0", "0/ip_port=1000"};
    QTest::newRow("declared entities are refused, never expanded")
        << "billion-laughs.ccf" << false << 0 << QStringList{"entity"}
        << QStringList{"0/location=Pôvodná 0"};
    QTest::newRow("a missing file changes nothing")
        << "does-not-exist.ccf" << false << 0 << QStringList{"does-not-exist.ccf"}
        << QStringList{"0/location=Pôvodná 0"};
}

void TestCcfReader::readsFixture()
{
    QFETCH(QString, file);
    QFETCH(bool, ok);
    QFETCH(int, slotsRead);
    QFETCH(QStringList, errorParts);
    QFETCH(QStringList, probes);

    auto store = std::make_unique<TControllersConfig>();
    FillBefore(*store);
    const QString path = DataFile(file);
    const ReadConfigurationResult result = ReadConfiguration(*store, path);

    QVERIFY2(result.ok == ok, qPrintable(result.error));
    QCOMPARE(result.slotsRead, slotsRead);
    QCOMPARE(store->CurrentIndex(), 7);
    if (!ok) {
        const QString prefix = QStringLiteral("Súbor „%1“ sa nepodarilo načítať: ")
                                   .arg(QDir::toNativeSeparators(path));
        QVERIFY2(result.error.startsWith(prefix), qPrintable(result.error));
    }
    for (const QString &part : errorParts)
        QVERIFY2(result.error.contains(part), qPrintable(result.error));
    for (const QString &probe : probes) {
        const qsizetype equals = probe.indexOf(u'=');
        QCOMPARE(Probe(*store, probe.left(equals)), probe.mid(equals + 1));
    }
}

void TestCcfReader::tellsWhetherTheRootMatched_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("rootMatched");
    QTest::addColumn<int>("slotsRead");

    QTest::newRow("units") << FileBytes(DataFile("two-units.ccf")) << true << 2;
    // Nothing read, yet a configuration: the command-line tool must not refuse it.
    QTest::newRow("no units") << QByteArray("<?xml version=\"1.0\"?>\n<lumivarctrlconfig/>\n")
                              << true << 0;
    QTest::newRow("comment before the root")
        << QByteArray("<!-- lumivarctrlconfig --><lumivarctrlconfig></lumivarctrlconfig>") << true
        << 0;
    QTest::newRow("another root") << FileBytes(DataFile("wrong-root.ccf")) << false << 0;
    QTest::newRow("root name in another case")
        << QByteArray("<LumivarCtrlConfig><controller/></LumivarCtrlConfig>") << false << 0;
}

void TestCcfReader::tellsWhetherTheRootMatched()
{
    QFETCH(QByteArray, document);
    QFETCH(bool, rootMatched);
    QFETCH(int, slotsRead);

    auto store = std::make_unique<TControllersConfig>();
    const ReadConfigurationResult result = ReadConfiguration(*store, document);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.rootMatched, rootMatched);
    QCOMPARE(result.slotsRead, slotsRead);
}

void TestCcfReader::readsSampleOfAnotherImplementation()
{
    auto store = std::make_unique<TControllersConfig>();
    store->SetCurrentIndex(3);
    const ReadConfigurationResult result = ReadConfiguration(*store, DataFile("three-units.ccf"));
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.slotsRead, 64);
    QCOMPARE(store->CurrentIndex(), 3);

    const ControllerRecord &a = store->Record(0);
    QCOMPARE(a.location.Text(), QStringLiteral("Hala A – vstup"));
    QCOMPARE(a.version_major, 2);
    QCOMPARE(a.version_minor, 13);
    QCOMPARE(a.ip_address.Text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(a.ip_port, 50000);
    QCOMPARE(a.cu_ip_addr.Text(), QStringLiteral("192.168.1.10"));
    QCOMPARE(a.dns2.Text(), QStringLiteral("8.8.8.8"));
    QCOMPARE(a.hostname.Text(), QStringLiteral("hala-a"));
    QCOMPARE(a.router_address[0].address, PackedIp(u"192.168.1.11"));
    QCOMPARE(a.router_address[0].index, 1);
    QCOMPARE(a.router_address[1].address, PackedIp(u"192.168.1.12"));
    QCOMPARE(a.router_address[1].port, 50004);
    QCOMPARE(a.router_address[2].index, UnitTableEntry::EmptyEntryIndex);
    QCOMPARE(a.router_routes[0], 3);
    QCOMPARE(a.router_routes[16], 2);
    QCOMPARE(a.server_enebled, 1u);
    QCOMPARE(a.server_name.Text(), QStringLiteral("sk.pool.ntp.org"));
    QCOMPARE(a.time_zone, -60);
    QCOMPARE(a.day_light_offset, 60);
    QCOMPARE(a.dlt_begin, (TransitionRule{0, 3, 0, 5, 2, 0}));
    QCOMPARE(a.dlt_end, (TransitionRule{0, 10, 0, 5, 3, 0}));
    QCOMPARE(a.active, 1);
    QCOMPARE(a.max_powers[0], 58);

    QCOMPARE(store->Record(1).location.Text(), QStringLiteral("Sklad Žilina"));
    QCOMPARE(store->Record(1).router_address[0].address, PackedIp(u"192.168.1.10"));
    QCOMPARE(store->Record(2).location.Text(), QStringLiteral("Kancelárie 2. NP"));
    QVERIFY(store->Record(3).cu_ip_addr.IsEmpty());
    QVERIFY(store->Record(63).location.IsEmpty());
    QCOMPARE(store->Record(63).router_address[15].index, UnitTableEntry::EmptyEntryIndex);
}

void TestCcfReader::unitsKeepTheirIdentity()
{
    const auto identities = [](const QByteArray &document) {
        auto store = std::make_unique<TControllersConfig>();
        QList<QUuid> found;
        if (ReadConfiguration(*store, document).ok) {
            for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot)
                found << store->Record(slot).identity;
        }
        return found;
    };
    // A file saved before units had an identity: each unit gets one from the file, the same for
    // every copy of it, and an empty slot none.
    const QByteArray sample = FileBytes(DataFile("three-units.ccf"));
    QVERIFY(!sample.contains("<identity>"));
    const QList<QUuid> given = identities(sample);
    QCOMPARE(given.size(), TControllersConfig::SlotCount);
    QCOMPARE(QSet<QUuid>(given.begin(), given.begin() + 3).size(), 3);
    QVERIFY(!given[0].isNull());
    QVERIFY(given[3].isNull());
    QCOMPARE(identities(sample), given);
    // Another site of the same addresses gets others.
    QByteArray other = sample;
    other.replace("Sklad Žilina", "Sklad Trnava");
    const QList<QUuid> others = identities(other);
    for (int slot = 0; slot < 3; ++slot)
        QVERIFY(others[slot] != given[slot]);

    // Saved, they stay, and a unit that comes into a slot gets a new one.
    auto store = std::make_unique<TControllersConfig>();
    QVERIFY(ReadConfiguration(*store, sample).ok);
    store->SetCurrentIndex(3);
    store->set_ip_address(u"127.0.0.4");
    const QUuid added = store->Record(3).identity;
    QVERIFY(!added.isNull() && !given.contains(added));
    QBuffer saved;
    saved.open(QIODevice::WriteOnly);
    QVERIFY(
        WriteConfiguration(*store, saved, QStringLiteral("1.0.0.8"), QDateTime::currentDateTime())
            .ok);
    QList<QUuid> expected = given;
    expected[3] = added;
    QCOMPARE(identities(saved.data()), expected);
    // A unit that moves to another address stays itself.
    store->set_ip_address(u"127.0.0.5");
    QCOMPARE(store->Record(3).identity, added);
}

void TestCcfReader::sampleSurvivesSaveAndLoad()
{
    auto first = std::make_unique<TControllersConfig>();
    QVERIFY(ReadConfiguration(*first, DataFile("three-units.ccf")).ok);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("again.ccf"));
    const FileResult saved =
        WriteConfiguration(*first, path, QStringLiteral("1.0.0.8"), QDateTime::currentDateTime());
    QVERIFY2(saved.ok, qPrintable(saved.error));

    auto second = std::make_unique<TControllersConfig>();
    const ReadConfigurationResult loaded = ReadConfiguration(*second, path);
    QVERIFY2(loaded.ok, qPrintable(loaded.error));
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
        const ControllerRecord &a = first->Record(slot);
        const ControllerRecord &b = second->Record(slot);
        QCOMPARE(b.location.Text(), a.location.Text());
        QCOMPARE(b.cu_ip_addr.Text(), a.cu_ip_addr.Text());
        QVERIFY(std::equal(std::begin(a.router_routes), std::end(a.router_routes),
                           std::begin(b.router_routes)));
        QVERIFY(std::equal(std::begin(a.router_address), std::end(a.router_address),
                           std::begin(b.router_address)));
        QVERIFY(
            std::equal(std::begin(a.max_powers), std::end(a.max_powers), std::begin(b.max_powers)));
        QCOMPARE(b.dlt_begin, a.dlt_begin);
        QCOMPARE(b.time_zone, a.time_zone);
    }
}

void TestCcfReader::loadingRenamesNoReferences()
{
    auto store = std::make_unique<TControllersConfig>();
    store->SetCurrentIndex(0);
    store->set_cu_ip_addr(u"10.9.9.9");
    store->SetCurrentIndex(5);
    store->set_router_address(0, {PackedIp(u"10.9.9.9"), 50004, 0, 0});

    QVERIFY(ReadConfiguration(*store, DataFile("two-units.ccf")).ok);
    QCOMPARE(store->Record(0).cu_ip_addr.Text(), QStringLiteral("10.0.0.1"));
    QCOMPARE(store->Record(5).router_address[0].address, PackedIp(u"10.9.9.9"));
}

QTEST_GUILESS_MAIN(TestCcfReader)
#include "TestCcfReader.moc"
