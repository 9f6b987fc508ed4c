// lumivar-cli scan: the units that answer in a range of addresses, and what --add makes of the
// file.

#include "CliTestSupport.h"
#include "FilledStore.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// How the file given to --add looks before the scan.
enum class AddTo
{
    Nothing, // no --add
    // The path is given to --add but nothing exists there, so the scan has to create the file.
    NewFile,
    FileWithOneOfThem, // slot 5 already holds the second unit, slot 0 another unit
    // Slot 33 alone has its address cleared, so one of the three units fits and two are left out.
    FileWithOneFreeSlot,
    NotAConfiguration,
};

QString UnitHost(int n)
{
    return QStringLiteral("127.0.0.%1").arg(51 + n);
}

} // namespace

// addColumn and QFETCH carry the enum in a QVariant, which needs this. The macro specialises a Qt
// template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(AddTo)

class TestCliScan final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scanListsTheUnitsThatAnswer_data();
    void scanListsTheUnitsThatAnswer();
};

void TestCliScan::scanListsTheUnitsThatAnswer_data()
{
    QTest::addColumn<AddTo>("addTo");
    // 0 when no unit was left out, 1 when the scan ran but some units found no slot, 2 when the
    // file itself was refused.
    QTest::addColumn<int>("exitCode");

    QTest::newRow("listed only") << AddTo::Nothing << 0;
    QTest::newRow("--add creates the file") << AddTo::NewFile << 0;
    QTest::newRow("--add leaves a unit already in the file") << AddTo::FileWithOneOfThem << 0;
    QTest::newRow("--add runs out of free slots") << AddTo::FileWithOneFreeSlot << 1;
    QTest::newRow("--add to a file of another kind") << AddTo::NotAConfiguration << 2;
}

void TestCliScan::scanListsTheUnitsThatAnswer()
{
    QFETCH(AddTo, addTo);
    QFETCH(int, exitCode);

    // Three units on 127.0.0.51 to .53 at one port; .50 and .54 refuse.
    std::vector<std::unique_ptr<UnitSimulator>> units;
    // Port 0 lets the system pick a free port for the first unit. The loop hands that number on to
    // the other two, because the scan takes a single --port for the whole range.
    quint16 port = 0;
    for (int n = 0; n < 3; ++n) {
        units.push_back(std::make_unique<UnitSimulator>());
        QVERIFY(units.back()->Listen(QHostAddress(UnitHost(n)), port));
        port = units.back()->Port();
        // The second number becomes 3, 13 and 23, which the listing must pad to three digits:
        // 2.003, 2.013 and 2.023.
        units.back()->SetVersion(2, quint8(10 * n + 3));
        // The unit's own address differs from the one it answers at, so mixing up the two would
        // show in the listing and in the file.
        units.back()->Unit().set_cu_ip_addr_plain(QStringLiteral("10.20.0.%1").arg(n + 1));
        units.back()->Unit().set_location(QStringLiteral("Rozvádzač č. %1").arg(n + 1));
    }

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("site.ccf"));
    // Stays in memory as the reference for the last loop. For a new file it is the untouched
    // startup store, so a created file must hold those defaults outside the added units.
    auto before = StartupStore();
    switch (addTo) {
    case AddTo::Nothing:
    case AddTo::NewFile:
        break;
    case AddTo::FileWithOneOfThem:
        before->set_ip_address(u"10.0.0.1");
        before->SetCurrentIndex(5);
        before->set_ip_address(UnitHost(1));
        before->set_ip_port(port);
        // Not the name the unit itself reports, so overwriting the existing slot would show.
        before->set_location(u"Stará");
        QVERIFY(SaveSite(*before, path));
        break;
    case AddTo::FileWithOneFreeSlot:
        FillAllSlots(*before);
        // Only the address is cleared. The slot's other filled values stay, and those the scan
        // does not set must survive the adding.
        before->SetCurrentIndex(33);
        before->set_ip_address(u"");
        QVERIFY(SaveSite(*before, path));
        break;
    case AddTo::NotAConfiguration:
        QVERIFY(QFile::copy(QStringLiteral(LUMIVAR_TEST_DATA "/wrong-root.ccf"), path));
        break;
    }
    const QByteArray fileBefore = FileBytes(path);

    QStringList arguments = {QStringLiteral("scan"), QStringLiteral("127.0.0.50-127.0.0.54"),
                             QStringLiteral("--port"), QString::number(port)};
    if (addTo != AddTo::Nothing)
        arguments << QStringLiteral("--add") << path;
    const CliRun run = RunCli(arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, exitCode);

    if (addTo == AddTo::NotAConfiguration) {
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.ErrorLines().size(), 1);
        QCOMPARE(FileBytes(path), fileBefore);
        return;
    }
    QCOMPARE(QString::fromUtf8(run.out),
             QStringLiteral("127.0.0.51\t%1\t10.20.0.1\t2.003\tRozvádzač č. 1\n"
                            "127.0.0.52\t%1\t10.20.0.2\t2.013\tRozvádzač č. 2\n"
                            "127.0.0.53\t%1\t10.20.0.3\t2.023\tRozvádzač č. 3\n")
                 .arg(port));
    if (addTo == AddTo::Nothing) {
        QCOMPARE(run.err, QByteArray());
        QVERIFY(!QFile::exists(path));
        return;
    }

    const auto site = LoadSite(path);
    QVERIFY(site);
    // Where each unit is expected: slot, the name and own address it has there; -1 not in the
    // file.
    struct Placed
    {
        int slot;
        QString name;
        QString ownAddress;
    };
    std::vector<Placed> expected;
    switch (addTo) {
    case AddTo::NewFile:
        expected = {{0, QStringLiteral("Rozvádzač č. 1"), QStringLiteral("10.20.0.1")},
                    {1, QStringLiteral("Rozvádzač č. 2"), QStringLiteral("10.20.0.2")},
                    {2, QStringLiteral("Rozvádzač č. 3"), QStringLiteral("10.20.0.3")}};
        break;
    // Slot 0 is taken, so the first unit goes to slot 1; the second is found in slot 5 and the
    // third gets slot 2.
    case AddTo::FileWithOneOfThem:
        // The slot already there keeps what the file says, its own address (none) too.
        expected = {{1, QStringLiteral("Rozvádzač č. 1"), QStringLiteral("10.20.0.1")},
                    {5, QStringLiteral("Stará"), QString()},
                    {2, QStringLiteral("Rozvádzač č. 3"), QStringLiteral("10.20.0.3")}};
        break;
    // Only FileWithOneFreeSlot gets here, as Nothing and NotAConfiguration have returned above.
    // The first unit takes the free slot and the later two find none.
    default:
        expected = {{33, QStringLiteral("Rozvádzač č. 1"), QStringLiteral("10.20.0.1")},
                    {-1, {}, {}},
                    {-1, {}, {}}};
        break;
    }
    QList<int> addedSlots;
    for (int n = 0; n < 3; ++n) {
        const Placed &unit = expected[std::size_t(n)];
        if (unit.slot < 0) {
            QCOMPARE(site->FindByAddress(UnitHost(n)), int(TControllersConfig::NotFound));
            continue;
        }
        const ControllerRecord &record = site->Record(unit.slot);
        QCOMPARE(record.ip_address.Text(), UnitHost(n));
        QCOMPARE(record.ip_port, port);
        QCOMPARE(record.location.Text(), unit.name);
        QCOMPARE(record.cu_ip_addr.Text(), unit.ownAddress);
        // A slot that held this address before the scan does not count as added. Slot 5 of
        // FileWithOneOfThem therefore stays out of the list and may not differ in any field.
        if (before->Record(unit.slot).ip_address.Text() != UnitHost(n))
            addedSlots << unit.slot;
    }
    // Nothing else of the file changed.
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
        QStringList differences = FileFieldDifferences(site->Record(slot), before->Record(slot));
        if (addedSlots.contains(slot)) {
            // The four fields adding a unit may set, checked one by one above; in an added slot
            // any other difference still fails.
            for (const char *field : {"ip_address", "ip_port", "location", "cu_ip_addr"})
                differences.removeAll(QString::fromLatin1(field));
        }
        QCOMPARE(differences, QStringList());
    }
    if (exitCode == 0) {
        QCOMPARE(run.err, QByteArray());
    } else {
        // One line for each unit left out.
        QCOMPARE(run.ErrorLines().size(), 2);
        QVERIFY2(run.ErrorLines()[0].contains(UnitHost(1)), run.err.constData());
        QVERIFY2(run.ErrorLines()[1].contains(UnitHost(2)), run.err.constData());
    }
}

QTEST_GUILESS_MAIN(TestCliScan)
#include "TestCliScan.moc"
