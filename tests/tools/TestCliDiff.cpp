// lumivar-cli diff: a unit compared with its slot, what it prints and how it exits.

#include "CliTestSupport.h"
#include "FilledStore.h"
#include "LinkFrame.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <vector>

namespace {

using UnitChange = std::function<void(UnitSimulator &unit)>;

const QString Addresses = QStringLiteral("Adresy a verzia");
const QString Logger = QStringLiteral("Zaznamenávanie príkonu");

} // namespace

Q_DECLARE_METATYPE(UnitChange)

class TestCliDiff final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void diffOfOneSlot_data();
    void diffOfOneSlot();
    void diffOfAllSlots_data();
    void diffOfAllSlots();
    void diffOfAllSlotsTellsEachSlotAsAlone_data();
    void diffOfAllSlotsTellsEachSlotAsAlone();
    void usageErrors_data();
    void usageErrors();

private:
    // A file with `slots` (every value set) pointing at the ports on 127.0.0.1, those of
    // `units` or one where nothing listens; no other slot has an address.
    void PrepareSite(const QList<quint16> &ports, const QList<int> &slots = {6, 9});
    // Makes the unit hold what a write of every section of `slot` leaves in it.
    void WriteAll(int slot);

    QTemporaryDir dir;
    QString path;
    QByteArray fileBefore;
    std::vector<std::unique_ptr<UnitSimulator>> units;
};

void TestCliDiff::init()
{
    QVERIFY(dir.isValid());
    path = dir.filePath(QStringLiteral("site.ccf"));
    units.clear();
    for (int i = 0; i < 2; ++i) {
        units.push_back(StartUnit());
        QVERIFY(units.back());
    }
}

void TestCliDiff::PrepareSite(const QList<quint16> &ports, const QList<int> &slots)
{
    auto store = StartupStore();
    FillAllSlots(*store);
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
        store->SetCurrentIndex(slot);
        store->set_ip_address(u"");
    }
    for (qsizetype i = 0; i < ports.size(); ++i) {
        store->SetCurrentIndex(slots[i]);
        store->set_ip_address(u"127.0.0.1");
        store->set_ip_port(ports[i]);
    }
    QVERIFY(SaveSite(*store, path));
    fileBefore = FileBytes(path);
}

void TestCliDiff::WriteAll(int slot)
{
    for (const char *section : {"addresses", "routing", "clock", "logger"}) {
        const CliRun run = RunCli({QStringLiteral("write"), path, QString::number(slot),
                                   QString::fromLatin1(section), QStringLiteral("--no-verify")});
        QCOMPARE(run.exitCode, 0);
    }
}

void TestCliDiff::diffOfOneSlot_data()
{
    QTest::addColumn<UnitChange>("change");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("told"); // the end of the error line, when the unit is not compared

    QTest::newRow("equal") << UnitChange([](UnitSimulator &) {}) << 0 << QStringList() << "";
    QTest::newRow("one difference")
        << UnitChange([](UnitSimulator &unit) { unit.Unit().set_mask(u"255.0.0.0"); }) << 1
        << QStringList{QStringLiteral("6\t%1\tmask\t255.255.255.24\t255.0.0.0").arg(Addresses)}
        << "";
    QTest::newRow("two sections, in the order of the wire")
        << UnitChange([](UnitSimulator &unit) {
               unit.Unit().set_max_powers(3, 1);
               unit.Unit().set_location(u"Iná");
           })
        << 1
        << QStringList{QStringLiteral("6\t%1\tlocation\tJednotka č. 6 – Žilina, hala B\tIná")
                           .arg(Addresses),
                       QStringLiteral("6\t%1\tmax_powers[3]\t36\t1").arg(Logger)}
        << "";
    QTest::newRow("connection dropped")
        << UnitChange([](UnitSimulator &unit) { unit.SetDisconnectAfter(5); }) << 3 << QStringList()
        << "Jednotka nebola porovnaná.";
    // Slow: the item goes unanswered for the whole exchange time-out.
    QTest::newRow("an item left unanswered") << UnitChange([](UnitSimulator &unit) {
        unit.SetSilent({{SectionLogger, 5}});
    }) << 3 << QStringList() << "neodpovedala na niektoré položky (1). Jednotka nebola porovnaná.";
}

void TestCliDiff::diffOfOneSlot()
{
    QFETCH(UnitChange, change);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);
    QFETCH(QString, told);

    PrepareSite({units[0]->Port()});
    WriteAll(6);
    change(*units[0]);
    units[0]->ClearReceivedFrames();

    const CliRun run = RunCli({QStringLiteral("diff"), path, QStringLiteral("6")});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts), lines);
    if (exitCode == 3) {
        QCOMPARE(run.ErrorLines().size(), 1);
        const QString line = run.ErrorLines()[0];
        QVERIFY2(line.contains(QStringLiteral("pozícia 6: ")), qPrintable(line));
        QVERIFY2(line.contains(QStringLiteral(" 127.0.0.1:%1 ").arg(units[0]->Port())),
                 qPrintable(line));
        QVERIFY2(line.endsWith(told), qPrintable(line));
    } else {
        QCOMPARE(run.err, QByteArray());
        // Read only: no write was opened.
        for (const QByteArray &frame : units[0]->ReceivedFrames())
            QVERIFY(quint8(frame[1]) < 0x80);
    }
    QCOMPARE(FileBytes(path), fileBefore);
}

void TestCliDiff::diffOfAllSlots_data()
{
    QTest::addColumn<bool>("secondDiffers");
    QTest::addColumn<bool>("secondGone");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("outLines");

    QTest::newRow("all equal") << false << false << 0 << 0;
    QTest::newRow("one differs") << true << false << 1 << 1;
    QTest::newRow("one gone") << false << true << 3 << 0;
}

void TestCliDiff::diffOfAllSlots()
{
    QFETCH(bool, secondDiffers);
    QFETCH(bool, secondGone);
    QFETCH(int, exitCode);
    QFETCH(int, outLines);

    PrepareSite({units[0]->Port(), units[1]->Port()});
    WriteAll(6);
    WriteAll(9);
    if (secondDiffers)
        units[1]->Unit().set_hostname(u"ina");
    if (secondGone)
        PrepareSite({units[0]->Port(), ClosedPort()});
    // The first unit differs too when the second is gone: unreachable wins.
    if (secondGone)
        units[0]->Unit().set_hostname(u"ina");

    const CliRun run = RunCli({QStringLiteral("diff"), path, QStringLiteral("all")});
    QCOMPARE(run.exitCode, exitCode);
    const QStringList out = QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(out.size(), outLines + (secondGone ? 1 : 0));
    if (secondDiffers)
        QVERIFY(out[0].startsWith(QStringLiteral("9\t%1\thostname\t").arg(Addresses)));
    QCOMPARE(run.ErrorLines().size(), secondGone ? 1 : 0);
    QCOMPARE(FileBytes(path), fileBefore);
}

void TestCliDiff::diffOfAllSlotsTellsEachSlotAsAlone_data()
{
    QTest::addColumn<QStringList>("jobs");

    QTest::newRow("one at a time") << QStringList{QStringLiteral("--jobs"), QStringLiteral("1")};
    QTest::newRow("two at a time") << QStringList{QStringLiteral("--jobs"), QStringLiteral("2")};
    QTest::newRow("all at once") << QStringList();
}

// The units are read beside each other, and still each slot's lines and error come in slot
// order, as comparing each slot alone gives them.
void TestCliDiff::diffOfAllSlotsTellsEachSlotAsAlone()
{
    QFETCH(QStringList, jobs);

    // Slot 3 holds the file's values, 6 differs in two sections, 9 drops the line, 12 refuses
    // the connection and 40 holds none of the file's values.
    const QList<int> slots = {3, 6, 9, 12, 40};
    for (int i = 0; i < 2; ++i) {
        units.push_back(StartUnit());
        QVERIFY(units.back());
    }
    PrepareSite(
        {units[0]->Port(), units[1]->Port(), units[2]->Port(), ClosedPort(), units[3]->Port()},
        slots);
    WriteAll(3);
    WriteAll(6);
    units[1]->Unit().set_location(u"Iná");
    units[1]->Unit().set_max_powers(3, 1);
    units[2]->SetDisconnectAfter(5);

    QByteArray aloneOut;
    QByteArray aloneErr;
    for (const int slot : slots) {
        const CliRun alone = RunCli({QStringLiteral("diff"), path, QString::number(slot)});
        QVERIFY(alone.finished);
        aloneOut += alone.out;
        aloneErr += alone.err;
    }
    const CliRun run =
        RunCli(QStringList{QStringLiteral("diff"), path, QStringLiteral("all")} + jobs);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 3);
    QCOMPARE(QString::fromUtf8(run.out), QString::fromUtf8(aloneOut));
    QCOMPARE(QString::fromUtf8(run.err), QString::fromUtf8(aloneErr));
    // Not an empty comparison: both differing units and both failures are told.
    const QStringList out = QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(out.size() > 2);
    QVERIFY(out.first().startsWith(QStringLiteral("6\t")));
    QVERIFY(out.last().startsWith(QStringLiteral("40\t")));
    QCOMPARE(run.ErrorLines().size(), 2);
    QCOMPARE(FileBytes(path), fileBefore);
}

void TestCliDiff::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments"); // FILE stands for the site
    QTest::addColumn<QString>("told");

    QTest::newRow("all with --host")
        << QStringList{"diff", "FILE", "all", "--host", "127.0.0.1"} << "--host";
    QTest::newRow("one slot with --jobs")
        << QStringList{"diff", "FILE", "6", "--jobs", "2"} << "--jobs";
    QTest::newRow("slot without an address") << QStringList{"diff", "FILE", "3"} << "pozícia 3";
    QTest::newRow("missing file") << QStringList{"diff", "MISSING", "6"} << "neexistuje";
    QTest::newRow("not a slot") << QStringList{"diff", "FILE", "64"} << "64";
}

void TestCliDiff::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, told);

    PrepareSite({units[0]->Port()});
    arguments.replaceInStrings(QStringLiteral("MISSING"), dir.filePath(QStringLiteral("no.ccf")));
    arguments.replaceInStrings(QStringLiteral("FILE"), path);
    const CliRun run = RunCli(arguments);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.ErrorLines().size(), 1);
    QVERIFY2(run.ErrorLines()[0].contains(told), run.err.constData());
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(units[0]->AcceptedConnections(), 0);
    QCOMPARE(FileBytes(path), fileBefore);
}

QTEST_GUILESS_MAIN(TestCliDiff)
#include "TestCliDiff.moc"
