#include "SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <unistd.h>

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

    // Another user who can put files into the folder could listen there first and be handed
    // the files of every later start.
    void socketOnlyInAFolderOfTheUsersOwn_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("available");
        const auto folder = [this](const char *name, QFile::Permissions permissions) {
            const QString path = folders.filePath(QString::fromLatin1(name));
            QDir().mkdir(path);
            QFile::setPermissions(path, permissions);
            return path;
        };
        const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
        QTest::newRow("the user's own") << folder("own", owner) << true;
        QTest::newRow("writable by the group")
            << folder("group", owner | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup)
            << false;
        QTest::newRow("writable by everyone")
            << folder("everyone", owner | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther)
            << false;
        if (::geteuid() == 0) {
            // The superuser may write anywhere; only the check keeps the socket out.
            const QString path = folder("another user's", owner);
            QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
            QTest::newRow("another user's") << path << false;
        } else {
            QTest::newRow("another user's") << QDir::rootPath() << false;
        }
    }
    void socketOnlyInAFolderOfTheUsersOwn()
    {
        QFETCH(QString, folder);
        QFETCH(bool, available);
        const QString socket = folder + QStringLiteral("/LumivarCC.socket");
        if (available) {
            SingleInstance instance(QStringLiteral("LumivarCC"), folder);
            QVERIFY(instance.IsAvailable());
            QVERIFY(instance.TryBecomeFirst());
            QVERIFY(QFile::exists(socket));
            return;
        }
        // Someone listens there already; a later start must not hand a file over to it.
        QLocalServer planted;
        planted.listen(socket);
        SingleInstance instance(QStringLiteral("LumivarCC"), folder);
        QVERIFY(!instance.IsAvailable());
        QVERIFY(!instance.TryBecomeFirst());
        QVERIFY(!instance.ActivateRunningCopy(QStringLiteral("/home/site.ccf")));
        QVERIFY(!planted.waitForNewConnection(0));
        QVERIFY(!QFile::exists(folder + QStringLiteral("/LumivarCC.lock")));
    }

    // A connection that never sends a whole request is closed, and a request beyond the
    // limit is refused without being read whole.
    void unfinishedOrOversizedRequestIsDropped_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("nothing sent") << QByteArray();
        QTest::newRow("no end of line") << QByteArray("activate");
        const QByteArray longPath = '/' + QByteArray(SingleInstance::MaxMessageSize, 'a');
        QTest::newRow("oversized") << "open " + longPath.toBase64() + '\n';
    }
    void unfinishedOrOversizedRequestIsDropped()
    {
        QFETCH(QByteArray, request);
        QTemporaryDir runtime;
        SingleInstance first(QStringLiteral("LumivarCC"), runtime.path());
        first.SetIdleConnectionMs(200);
        QVERIFY(first.TryBecomeFirst());
        QSignalSpy activations(&first, &SingleInstance::ActivationRequested);
        QLocalSocket peer;
        peer.connectToServer(runtime.filePath(QStringLiteral("LumivarCC.socket")));
        QVERIFY(peer.waitForConnected(5000));
        peer.write(request);
        QTRY_COMPARE_WITH_TIMEOUT(peer.state(), QLocalSocket::UnconnectedState, 10000);
        QCOMPARE(peer.readAll(), QByteArray());
        QCOMPARE(activations.count(), 0);
    }

    // A later start whose request no copy takes opens a window of its own, rather than ending
    // as if it had been handed over.
    void failedHandOverOpensOwnWindow_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::newRow("nobody listens") << false;
        QTest::newRow("no answer") << true;
    }
    void failedHandOverOpensOwnWindow()
    {
        QFETCH(bool, listening);
        QTemporaryDir runtime;
        QLockFile lock(runtime.filePath(QStringLiteral("LumivarCC.lock")));
        QVERIFY(lock.tryLock(0));
        QLocalServer silent;
        if (listening)
            QVERIFY(silent.listen(runtime.filePath(QStringLiteral("LumivarCC.socket"))));
        auto second = StartConfigurator(runtime.path());
        QVERIFY(WaitForLine(*second, "otvára sa ďalšie okno"));
        QCOMPARE(second->state(), QProcess::Running);
        second->kill();
        second->waitForFinished();
    }

private:
    QTemporaryDir folders;
};

QTEST_MAIN(TestSingleInstance)
#include "TestSingleInstance.moc"
