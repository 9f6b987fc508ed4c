// A save killed at any moment never leaves a damaged configuration file where the old one was:
// a helper program saves in a loop and is killed with SIGKILL at random moments; each time the
// file must load whole and hold one of the two contents the helper writes.

#include "SaveLoopContents.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <ConfigurationFile.h>
#include <ControllersConfig.h>
#include <memory>

namespace {

constexpr int Rounds = 30;
constexpr int MaxKillDelayUs = 30000;
constexpr qint64 TimeBudgetMs = 90000;

// Slots whose file fields differ from `expected`, as "slot: fields".
QStringList SlotDifferences(const TControllersConfig &loaded, const TControllersConfig &expected)
{
    QStringList differ;
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
        const QStringList fields = FileFieldDifferences(loaded.Record(slot), expected.Record(slot));
        if (!fields.isEmpty())
            differ << QStringLiteral("%1: %2").arg(slot).arg(fields.join(u' '));
    }
    return differ;
}

} // namespace

class TestCrashSafeSave final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedSaveLeavesCompleteFile()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("hala.ccf"));
        std::unique_ptr<TControllersConfig> contents[2] = {std::make_unique<TControllersConfig>(),
                                                           std::make_unique<TControllersConfig>()};
        FillSaveLoopContent(*contents[0], 0);
        FillSaveLoopContent(*contents[1], 1);
        QVERIFY(!SlotDifferences(*contents[0], *contents[1]).isEmpty());

        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("kill delays from seed %u", seed);
        QRandomGenerator random(seed);
        QElapsedTimer spent;
        spent.start();
        for (int round = 0; round < Rounds && spent.elapsed() < TimeBudgetMs; ++round) {
            QProcess saver;
            saver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            saver.start(QStringLiteral(CCF_SAVE_LOOP), {path});
            QVERIFY2(saver.waitForStarted(), qPrintable(saver.errorString()));
            // The target exists once the first save is complete; from then on it is replaced.
            QVERIFY2(saver.waitForReadyRead(30000), "the save loop did not save");
            QCOMPARE(saver.readLine().trimmed(), QByteArray("saved"));
            // The moment of the kill is the point of the test, not a wait for work.
            QThread::usleep(random.bounded(MaxKillDelayUs));
            saver.kill();
            QVERIFY(saver.waitForFinished(30000));
            QCOMPARE(saver.exitStatus(), QProcess::CrashExit);

            auto loaded = std::make_unique<TControllersConfig>();
            const ReadConfigurationResult result = ReadConfiguration(*loaded, path);
            QVERIFY2(result.ok,
                     qPrintable(QStringLiteral("round %1: %2").arg(round).arg(result.error)));
            QCOMPARE(result.slotsRead, TControllersConfig::SlotCount);
            const QStringList fromA = SlotDifferences(*loaded, *contents[0]);
            const QStringList fromB = SlotDifferences(*loaded, *contents[1]);
            QVERIFY2(fromA.isEmpty() || fromB.isEmpty(),
                     qPrintable(QStringLiteral("round %1 left a mixed file: %2")
                                    .arg(round)
                                    .arg(fromA.mid(0, 3).join(u"; "))));
        }
    }
};

QTEST_GUILESS_MAIN(TestCrashSafeSave)
#include "TestCrashSafeSave.moc"
