#include "SingleInstance.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The program started for real, on the offscreen platform, with its own per-user runtime folder.
// Its settings go to the same folder, so that the recent files of the user stay untouched.
std::unique_ptr<QProcess> StartConfigurator(const QString &runtimeDir,
                                            const QStringList &arguments = {},
                                            const QString &workingDir = QString())
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), runtimeDir);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(workingDir);
    process->start(QStringLiteral(LUMIVAR_CONFIGURATOR), arguments);
    return process;
}

// Waits until the program has written `line` to its error output.
bool WaitForLine(QProcess &process, const QByteArray &line)
{
    QByteArray told; // the line may come in pieces
    return QTest::qWaitFor(
        [&] {
            told += process.readAllStandardError();
            return told.contains(line);
        },
        30000);
}

bool WaitUntilServing(const QString &runtimeDir)
{
    const QString socket = runtimeDir + QStringLiteral("/LumivarCC.socket");
    return QTest::qWaitFor([&] { return QFile::exists(socket); }, 30000);
}

} // namespace

class TestSingleInstance final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondStartActivatesFirstAndExits()
    {
        QTemporaryDir runtime;
        auto first = StartConfigurator(runtime.path());
        QVERIFY(first->waitForStarted());
        QVERIFY(WaitUntilServing(runtime.path()));

        auto second = StartConfigurator(runtime.path());
        QVERIFY(second->waitForFinished(30000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);

        QByteArray told; // the line may come in pieces
        QVERIFY(QTest::qWaitFor(
            [&] {
                told += first->readAllStandardError();
                return told.contains("Aktivované");
            },
            10000));
        QCOMPARE(first->state(), QProcess::Running);
        first->kill();
        first->waitForFinished();
    }

    void fileIsOpenedAtStartAndHandedOverBySecondStart()
    {
        QTemporaryDir runtime;
        const QString site = QStringLiteral(LUMIVAR_FILES_DATA "/three-units.ccf");
        auto first = StartConfigurator(runtime.path(), {site});
        QVERIFY(WaitForLine(*first, "Otvorený súbor " + site.toUtf8()));

        // A path relative to the later copy's folder reaches the first copy in full.
        const QString copy = runtime.filePath(QStringLiteral("copy.ccf"));
        QVERIFY(QFile::copy(site, copy));
        auto second =
            StartConfigurator(runtime.path(), {QStringLiteral("copy.ccf")}, runtime.path());
        QVERIFY(second->waitForFinished(30000));
        QCOMPARE(second->exitCode(), 0);
        QVERIFY(WaitForLine(*first, "Otvorený súbor " + copy.toUtf8()));
        first->kill();
        first->waitForFinished();
    }

    void lockOfCrashedCopyDoesNotBlock()
    {
        QTemporaryDir runtime;
        auto crashed = StartConfigurator(runtime.path());
        QVERIFY(WaitUntilServing(runtime.path()));
        crashed->kill(); // leaves its lock file and socket behind
        crashed->waitForFinished();
        QVERIFY(QFile::exists(runtime.path() + QStringLiteral("/LumivarCC.lock")));

        SingleInstance next(QStringLiteral("LumivarCC"), runtime.path());
        QVERIFY(next.TryBecomeFirst());
        QSignalSpy activations(&next, &SingleInstance::ActivationRequested);
        auto second = StartConfigurator(runtime.path());
        QVERIFY(QTest::qWaitFor([&] { return !activations.isEmpty(); }, 30000));
        QVERIFY(second->waitForFinished(30000));
        QCOMPARE(second->exitCode(), 0);
    }

    void secondInstanceInProcessIsRefused()
    {
        QTemporaryDir runtime;
        SingleInstance first(QStringLiteral("LumivarCC"), runtime.path());
        QVERIFY(first.TryBecomeFirst());
        SingleInstance other(QStringLiteral("LumivarCC"), runtime.path());
        QVERIFY(!other.TryBecomeFirst());
    }
};

QTEST_MAIN(TestSingleInstance)
#include "TestSingleInstance.moc"
