// The scan for units: which hosts count as units, what is read from them, and the ranges it
// takes.

#include "ControllersConfig.h"
#include "LinkFrame.h"
#include "LinkTestSupport.h"
#include "UnitScan.h"
#include "UnitSimulator.h"

#include <QTcpServer>
#include <QTest>

#include <memory>

namespace {

// How the simulated host behaves; each value but Unit breaks off the talk at a different stage,
// and such a host must not be reported.
enum class Host
{
    Unit,
    Refuses,        // nothing listens
    SilentAtFirst,  // takes the connection, never answers
    SilentAtName,   // answers the version and the address, not the name
    DropsAtAddress, // closes the connection at its second request
};

// Short limits: the silent hosts wait them out.
ScanOptions ShortOptions()
{
    // A host that accepts but stays silent costs the reply limit, so that one is the shorter: 300
    // ms against 1000 ms for connecting.
    ScanOptions options;
    options.connectMs = 1000;
    options.replyMs = 300;
    return options;
}

// Turns a range end back into dotted text, so that a failed comparison prints a readable address
// and not a 32-bit number.
QString Address(quint32 number)
{
    return QHostAddress(number).toString();
}

} // namespace

// Lets Host be a test data column, which stores its values as QVariant. The macro has to stand at
// global scope, hence after the namespace.
Q_DECLARE_METATYPE(Host)

class TestUnitScan final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parseScanRange_data();
    void parseScanRange();
    void onlyAnsweringHostsAreUnits_data();
    void onlyAnsweringHostsAreUnits();
    void unitsComeInAddressOrder();
};

// Rows marked invalid leave both ends empty; the test returns before it would compare them.
void TestUnitScan::parseScanRange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");

    QTest::newRow("one address") << "192.168.1.10" << true << "192.168.1.10"
                                 << "192.168.1.10";
    QTest::newRow("range") << "192.168.1.10-192.168.1.20" << true << "192.168.1.10"
                           << "192.168.1.20";
    // The ends are compared as whole numbers, not octet by octet: 250 to 255 and 0 to 5 make 12
    // addresses, though the last octet falls from 250 to 5.
    QTest::newRow("range over an octet") << "10.0.0.250-10.0.1.5" << true << "10.0.0.250"
                                         << "10.0.1.5";
    // The largest range there is, 4294967296 addresses, one more than 32 bits can count.
    QTest::newRow("whole space") << "0.0.0.0-255.255.255.255" << true << "0.0.0.0"
                                 << "255.255.255.255";
    QTest::newRow("from above to") << "192.168.1.20-192.168.1.10" << false << ""
                                   << "";
    QTest::newRow("number above 255") << "192.168.1.256" << false << ""
                                      << "";
    QTest::newRow("three numbers") << "192.168.1" << false << ""
                                   << "";
    QTest::newRow("five numbers") << "192.168.1.1.1" << false << ""
                                  << "";
    QTest::newRow("empty") << "" << false << ""
                           << "";
    QTest::newRow("empty end") << "192.168.1.10-" << false << ""
                               << "";
    QTest::newRow("empty start") << "-192.168.1.10" << false << ""
                                 << "";
    QTest::newRow("two dashes") << "10.0.0.1-10.0.0.2-10.0.0.3" << false << ""
                                << "";
    QTest::newRow("a name") << "jednotka.local" << false << ""
                            << "";
    QTest::newRow("blank around") << " 10.0.0.1" << false << ""
                                  << "";
    QTest::newRow("sign") << "+10.0.0.1" << false << ""
                          << "";
}

void TestUnitScan::parseScanRange()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, from);
    QFETCH(QString, to);

    const std::optional<ScanRange> range = ParseScanRange(text);
    QCOMPARE(range.has_value(), valid);
    // A refused text gives an empty optional, which must not be dereferenced below.
    if (!valid)
        return;
    QCOMPARE(Address(range->from), from);
    QCOMPARE(Address(range->to), to);
    // Widened before subtracting: for the whole space 4294967295 - 0 + 1 would wrap to 0 in 32
    // bits.
    QCOMPARE(range->Count(), qint64(range->to) - qint64(range->from) + 1);
}

void TestUnitScan::onlyAnsweringHostsAreUnits_data()
{
    QTest::addColumn<Host>("host");
    QTest::addColumn<bool>("found");

    QTest::newRow("unit") << Host::Unit << true;
    QTest::newRow("refuses") << Host::Refuses << false;
    QTest::newRow("takes the connection, never answers") << Host::SilentAtFirst << false;
    QTest::newRow("does not answer the name") << Host::SilentAtName << false;
    QTest::newRow("drops the connection") << Host::DropsAtAddress << false;
}

void TestUnitScan::onlyAnsweringHostsAreUnits()
{
    QFETCH(Host, host);
    QFETCH(bool, found);

    const QHostAddress address(QStringLiteral("127.0.0.31"));
    UnitSimulator unit;
    QVERIFY(unit.Listen(address, 0));
    // Port 0 let the system choose a free port. It is read now because the refusing case stops
    // listening before the scan, yet the scan must still try that very port.
    const quint16 port = unit.Port();
    unit.SetVersion(3, 7);
    // Differs from the loopback address the unit is reached at, so host and ownAddress cannot be
    // mixed up unnoticed below.
    unit.Unit().set_cu_ip_addr_plain(u"10.1.2.3");
    // The dash lies outside ASCII, so the name also shows that its encoding survives the way over
    // the link.
    unit.Unit().set_location(u"Hala B – sever");
    switch (host) {
    case Host::Unit:
        break;
    case Host::Refuses:
        unit.StopListening();
        break;
    case Host::SilentAtFirst:
        unit.SetSilent({{SectionVersion, 0}});
        break;
    case Host::SilentAtName:
        // This request is left unanswered after others were answered, so a host with a known
        // version and address but no name is still dropped.
        unit.SetSilent({{SectionAddresses, 12}});
        break;
    case Host::DropsAtAddress:
        unit.SetDisconnectAfter(2);
        break;
    }

    // Both ends are inclusive, so equal ends scan exactly one address.
    const ScanRange range{address.toIPv4Address(), address.toIPv4Address()};
    const QList<FoundUnit> units = RunUnitScan(range, port, ShortOptions());
    QCOMPARE(units.size(), found ? 1 : 0);
    if (!found)
        return;
    QCOMPARE(units[0].host, address.toString());
    QCOMPARE(units[0].port, port);
    QCOMPARE(units[0].ownAddress, QStringLiteral("10.1.2.3"));
    // The second number is padded to three digits: 3 and 7 read 3.007.
    QCOMPARE(units[0].VersionText(), QStringLiteral("3.007"));
    QCOMPARE(units[0].name, QStringLiteral("Hala B – sever"));
}

void TestUnitScan::unitsComeInAddressOrder()
{
    // Units at the ends and in the middle of a range, with refusing and silent hosts between.
    QTcpServer probe;
    // A scan uses one port for its whole range, so all hosts must share it. The probe obtains a
    // free one and is closed before the simulators listen there.
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    const quint32 first = QHostAddress(QStringLiteral("127.0.0.40")).toIPv4Address();
    std::vector<std::unique_ptr<UnitSimulator>> hosts;
    // Deliberately not in ascending order, so the sorted result cannot come from the order of
    // creation. Offset 12 stands last because hosts.back() is the one silenced below.
    for (const quint32 offset : {0u, 7u, 19u, 12u}) {
        hosts.push_back(std::make_unique<UnitSimulator>());
        QVERIFY(hosts.back()->Listen(QHostAddress(first + offset), port));
        hosts.back()->Unit().set_location(QStringLiteral("Jednotka %1").arg(offset));
    }
    hosts.back()->SetSilent({{SectionVersion, 0}});

    UnitScan scan({first, first + 19}, port, ShortOptions());
    bool finished = false;
    // Connected before Start, so that the end of the scan cannot be missed.
    connect(&scan, &UnitScan::Finished, this, [&] { finished = true; });
    scan.Start();
    QVERIFY(scan.IsRunning());
    QVERIFY(ServeUntil([&] { return finished; }));
    QVERIFY(!scan.IsRunning());
    // Progress counts addresses, not units: first to first + 19 is 20, with the refusing and the
    // silent ones included.
    QCOMPARE(scan.AddressesDone(), 20);
    QCOMPARE(scan.AddressesTotal(), 20);

    QStringList names;
    QStringList addresses;
    for (const FoundUnit &unit : scan.Found()) {
        names << unit.name;
        addresses << unit.host;
    }
    QCOMPARE(names, (QStringList{QStringLiteral("Jednotka 0"), QStringLiteral("Jednotka 7"),
                                 QStringLiteral("Jednotka 19")}));
    QCOMPARE(addresses, (QStringList{Address(first), Address(first + 7), Address(first + 19)}));
}

QTEST_GUILESS_MAIN(TestUnitScan)
#include "TestUnitScan.moc"
