#include "SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace {

// Per-user folders of a test's own for the program it starts. The program keeps its lock and
// socket in the user's runtime folder, on Windows in Lumivar under the local application data.
#ifdef Q_OS_WIN
const QString RuntimeInHome = QStringLiteral("/Lumivar");
#else
const QString RuntimeInHome;
#endif

class UserFolders final
{
public:
    UserFolders() { QDir().mkpath(Runtime()); }

    QString Runtime() const { return home.path() + RuntimeInHome; }
    QString Lock() const { return Runtime() + QStringLiteral("/LumivarCC.lock"); }
    QString Socket() const { return Runtime() + QStringLiteral("/LumivarCC.socket"); }

    // Settings go to the same home, so that the recent files of the user stay untouched (on
    // Windows the program keeps them in the registry, which no variable moves).
    void Apply(QProcessEnvironment &env) const
    {
#ifdef Q_OS_WIN
        env.insert(QStringLiteral("LOCALAPPDATA"), QDir::toNativeSeparators(home.path()));
#else
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
#endif
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    }

private:
    QTemporaryDir home;
};

// The program started for real, on the offscreen platform, with its own per-user folders.
std::unique_ptr<QProcess> StartConfigurator(const UserFolders &user,
                                            const QStringList &arguments = {},
                                            const QString &workingDir = QString())
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    user.Apply(env);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(workingDir);
    process->start(QStringLiteral(LUMIVAR_CONFIGURATOR), arguments);
    return process;
}

// Waits until the program has written `line` to its error output, which Qt writes in the
// system's 8-bit encoding.
bool WaitForLine(QProcess &process, const QString &line)
{
    const QByteArray expected = line.toLocal8Bit();
    QByteArray told; // the line may come in pieces
    return QTest::qWaitFor(
        [&] {
            told += process.readAllStandardError();
            return told.contains(expected);
        },
        30000);
}

// Whether a copy serves in `folder`: it holds the lock and its socket takes a connection. On
// Windows the socket is a named pipe, no file in the folder.
bool IsServing(const QString &folder)
{
    if (!QFile::exists(folder + QStringLiteral("/LumivarCC.lock")))
        return false;
    QLocalSocket probe;
    probe.connectToServer(folder + QStringLiteral("/LumivarCC.socket"));
    return probe.waitForConnected(1000);
}

bool WaitUntilServing(const UserFolders &user)
{
    return QTest::qWaitFor([&] { return IsServing(user.Runtime()); }, 30000);
}

} // namespace

class TestSingleInstance final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondStartActivatesFirstAndExits()
    {
        UserFolders user;
        auto first = StartConfigurator(user);
        QVERIFY(first->waitForStarted());
        QVERIFY(WaitUntilServing(user));

        auto second = StartConfigurator(user);
        QVERIFY(second->waitForFinished(30000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);

        QVERIFY(WaitForLine(*first, QStringLiteral("Aktivované")));
        QCOMPARE(first->state(), QProcess::Running);
        first->kill();
        first->waitForFinished();
    }

    void fileIsOpenedAtStartAndHandedOverBySecondStart()
    {
        UserFolders user;
        // In full as the program names it (on Windows with the drive).
        const QString site =
            QFileInfo(QStringLiteral(LUMIVAR_FILES_DATA "/three-units.ccf")).absoluteFilePath();
        auto first = StartConfigurator(user, {site});
        QVERIFY(WaitForLine(*first, QStringLiteral("Otvorený súbor ") + site));

        // A path relative to the later copy's folder reaches the first copy in full.
        const QString copy = user.Runtime() + QStringLiteral("/copy.ccf");
        QVERIFY(QFile::copy(site, copy));
        auto second = StartConfigurator(user, {QStringLiteral("copy.ccf")}, user.Runtime());
        QVERIFY(second->waitForFinished(30000));
        QCOMPARE(second->exitCode(), 0);
        QVERIFY(WaitForLine(*first, QStringLiteral("Otvorený súbor ") + copy));
        first->kill();
        first->waitForFinished();
    }

    void lockOfCrashedCopyDoesNotBlock()
    {
        UserFolders user;
        auto crashed = StartConfigurator(user);
        QVERIFY(WaitUntilServing(user));
        crashed->kill(); // leaves its lock file and socket behind
        crashed->waitForFinished();
        QVERIFY(QFile::exists(user.Lock()));

        SingleInstance next(QStringLiteral("LumivarCC"), user.Runtime());
        QVERIFY(next.TryBecomeFirst());
        QSignalSpy activations(&next, &SingleInstance::ActivationRequested);
        auto second = StartConfigurator(user);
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
#ifdef Q_OS_WIN
        QTest::newRow("another user's") << QDir::rootPath() << false;
#else
        if (::geteuid() == 0) {
            // The superuser may write anywhere; only the check keeps the socket out.
            const QString path = folder("another user's", owner);
            QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
            QTest::newRow("another user's") << path << false;
        } else {
            QTest::newRow("another user's") << QDir::rootPath() << false;
        }
#endif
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
            QVERIFY(IsServing(folder));
            return;
        }
#ifdef Q_OS_WIN
        QSKIP("on Windows a folder's access list, not its owner and mode bits, says who may "
              "write in it; the socket is a named pipe only the user may open, and a file is "
              "handed only to the pipe of the process that holds the lock");
#endif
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
        UserFolders user;
        SingleInstance first(QStringLiteral("LumivarCC"), user.Runtime());
        first.SetIdleConnectionMs(200);
        QVERIFY(first.TryBecomeFirst());
        QSignalSpy activations(&first, &SingleInstance::ActivationRequested);
        QLocalSocket peer;
        peer.connectToServer(user.Socket());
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
        UserFolders user;
        QLockFile lock(user.Lock());
        QVERIFY(lock.tryLock(0));
        QLocalServer silent;
        if (listening)
            QVERIFY(silent.listen(user.Socket()));
        auto second = StartConfigurator(user);
        QVERIFY(WaitForLine(*second, QStringLiteral("otvára sa ďalšie okno")));
        QCOMPARE(second->state(), QProcess::Running);
        second->kill();
        second->waitForFinished();
    }

private:
    QTemporaryDir folders;
};

QTEST_MAIN(TestSingleInstance)
#include "TestSingleInstance.moc"
