// lumivar-unit-sim --config FILE --slot N: the simulated unit starts with that slot's
// configuration and answers a read with it.

#include "CliTestSupport.h"
#include "FilledStore.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestUnitSimConfig final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unitAnswersWithTheSlotOfTheFile();
    void badConfigurationIsRefused_data();
    void badConfigurationIsRefused();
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

QTEST_GUILESS_MAIN(TestUnitSimConfig)
#include "TestUnitSimConfig.moc"
