// lumivar-unit-sim --config FILE --slot N: the simulated unit starts with that slot's
// configuration and answers a read with it.

#include "CliTestSupport.h"
#include "FilledStore.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

class TestUnitSimConfig final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unitAnswersWithTheSlotOfTheFile();
    void badConfigurationIsRefused_data();
    void badConfigurationIsRefused();
    void countStartsUnitsOnConsecutiveAddresses_data();
    void countStartsUnitsOnConsecutiveAddresses();
};

namespace {

const QString ThreeUnits = QStringLiteral(LUMIVAR_TEST_DATA "/three-units.ccf");

} // namespace

void TestUnitSimConfig::unitAnswersWithTheSlotOfTheFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess sim;
    sim.start(QStringLiteral(LUMIVAR_UNIT_SIM),
              {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
               QStringLiteral("--config"), ThreeUnits, QStringLiteral("--slot"),
               QStringLiteral("1")});
    QByteArray said;
    static const QRegularExpression listening(
        QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    QRegularExpressionMatch match;
    QTRY_VERIFY_WITH_TIMEOUT((said += sim.readAllStandardError(),
                              match = listening.match(QString::fromUtf8(said)), match.hasMatch()),
                             30000);
    const QString port = match.captured(1);

    const QString path = dir.filePath(QStringLiteral("back.ccf"));
    const CliRun run =
        RunCli({QStringLiteral("read"), path, QStringLiteral("0"), QStringLiteral("--host"),
                QStringLiteral("127.0.0.1"), QStringLiteral("--port"), port});
    sim.kill();
    sim.waitForFinished();
    QCOMPARE(run.exitCode, 0);

    const auto file = LoadSite(ThreeUnits);
    const auto back = LoadSite(path);
    QVERIFY(file && back);
    QStringList differences = FileFieldDifferences(back->Record(0), file->Record(1));
    // The read came over another address.
    differences.removeAll(QStringLiteral("ip_address"));
    differences.removeAll(QStringLiteral("ip_port"));
    QCOMPARE(differences, QStringList());
    QCOMPARE(back->Record(0).location.Text(), QStringLiteral("Sklad Žilina"));
}

void TestUnitSimConfig::badConfigurationIsRefused_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("no such file") << QStringList{QStringLiteral("--config"),
                                                 QStringLiteral("/nonexistent/site.ccf")};
    QTest::newRow("slot 64") << QStringList{QStringLiteral("--config"), ThreeUnits,
                                            QStringLiteral("--slot"), QStringLiteral("64")};
    QTest::newRow("slot without a file")
        << QStringList{QStringLiteral("--slot"), QStringLiteral("1")};
    QTest::newRow("not a configuration") << QStringList{
        QStringLiteral("--config"), QStringLiteral(LUMIVAR_TEST_DATA "/not-well-formed.ccf")};
}

void TestUnitSimConfig::badConfigurationIsRefused()
{
    QFETCH(QStringList, arguments);
    QProcess sim;
    sim.start(QStringLiteral(LUMIVAR_UNIT_SIM),
              QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")} + arguments);
    QVERIFY(sim.waitForFinished(30000));
    QCOMPARE(sim.exitCode(), 2);
    QVERIFY(sim.readAllStandardError().contains("lumivar-unit-sim: "));
}

void TestUnitSimConfig::countStartsUnitsOnConsecutiveAddresses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("found"); // own address and name of each unit, in order

    QTest::newRow("sample units") << QStringList()
                                  << QStringList{QStringLiteral("127.0.0.71\tJednotka 1"),
                                                 QStringLiteral("127.0.0.72\tJednotka 2"),
                                                 QStringLiteral("127.0.0.73\tJednotka 3"),
                                                 QStringLiteral("127.0.0.74\tJednotka 4")};
    // The file has three slots: the fourth unit is a sample one.
    QTest::newRow("slots of a file")
        << QStringList{QStringLiteral("--config"), ThreeUnits}
        << QStringList{QStringLiteral("192.168.1.10\tHala A – vstup"),
                       QStringLiteral("192.168.1.11\tSklad Žilina"),
                       QStringLiteral("192.168.1.12\tKancelárie 2. NP"),
                       QStringLiteral("127.0.0.74\tJednotka 4")};
    QTest::newRow("slots of a file from the second")
        << QStringList{QStringLiteral("--config"), ThreeUnits, QStringLiteral("--slot"),
                       QStringLiteral("1")}
        << QStringList{QStringLiteral("192.168.1.11\tSklad Žilina"),
                       QStringLiteral("192.168.1.12\tKancelárie 2. NP"),
                       QStringLiteral("127.0.0.73\tJednotka 3"),
                       QStringLiteral("127.0.0.74\tJednotka 4")};
    // "SITE": slot 1 has only its own address, slot 2 nothing, slot 3 only an address to reach
    // it at. A slot describes a unit either way.
    QTest::newRow("slots with one address or the other")
        << QStringList{QStringLiteral("--config"), QStringLiteral("SITE")}
        << QStringList{QStringLiteral("10.9.0.1\tObe adresy"),
                       QStringLiteral("10.9.0.2\tLen vlastná adresa"),
                       QStringLiteral("127.0.0.73\tJednotka 3"), QStringLiteral("\tLen spojenie")};
}

void TestUnitSimConfig::countStartsUnitsOnConsecutiveAddresses()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, found);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString site = dir.filePath(QStringLiteral("site.ccf"));
    if (arguments.contains(QStringLiteral("SITE"))) {
        auto store = StartupStore();
        store->set_ip_address(u"127.0.0.1");
        store->set_cu_ip_addr_plain(u"10.9.0.1");
        store->set_location(u"Obe adresy");
        store->SetCurrentIndex(1);
        store->set_cu_ip_addr_plain(u"10.9.0.2");
        store->set_location(u"Len vlastná adresa");
        store->SetCurrentIndex(2);
        store->set_location(u"Bez adresy");
        store->SetCurrentIndex(3);
        store->set_ip_address(u"127.0.0.2");
        store->set_location(u"Len spojenie");
        QVERIFY(SaveSite(*store, site));
        arguments.replaceInStrings(QStringLiteral("SITE"), site);
    }

    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const QString port = QString::number(probe.serverPort());
    probe.close();
    QProcess sim;
    sim.start(QStringLiteral(LUMIVAR_UNIT_SIM),
              QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.71:") + port,
                          QStringLiteral("--count"), QStringLiteral("4")} +
                  arguments);
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += sim.readAllStandardError(), said.count("listening on") == 4),
                             30000);

    const CliRun run = RunCli({QStringLiteral("scan"), QStringLiteral("127.0.0.70-127.0.0.75"),
                               QStringLiteral("--port"), port});
    sim.kill();
    sim.waitForFinished();
    QCOMPARE(run.exitCode, 0);
    QStringList lines;
    for (const QString &line : QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        QCOMPARE(fields.size(), 5);
        QCOMPARE(fields[1], port);
        lines << fields[2] + u'\t' + fields[4];
    }
    QCOMPARE(lines, found);
}

QTEST_GUILESS_MAIN(TestUnitSimConfig)
#include "TestUnitSimConfig.moc"
