#include "MessageBox.h"
#include "RecentFiles.h"
#include "SingleInstance.h"
#include "TopLevelWindows.h"
#include "WindowDriver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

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

// As WaitForLine, without running this process's event loop: a running copy here is stuck.
bool WaitForLineStuck(QProcess &process, const QString &line)
{
    const QByteArray expected = line.toLocal8Bit();
    QByteArray told;
    process.setReadChannel(QProcess::StandardError);
    while (!told.contains(expected)) {
        if (!process.waitForReadyRead(30000))
            return false;
        told += process.readAllStandardError();
    }
    return true;
}

// A later start over a real socket, saying what the program's own says, without holding up the
// event loop of the running copy in this process: it sends its request and confirms when told
// that the running copy is ready. It gives up (closes the connection) once told `giveUpOn`, or at
// once when that is empty; it never gives up when that is nullopt.
class LaterStart final
{
public:
    LaterStart(const UserFolders &user, const QString &file,
               std::optional<QByteArray> giveUpOn = std::nullopt)
        : giveUpOn(std::move(giveUpOn))
    {
        QObject::connect(&socket, &QLocalSocket::readyRead, [this] { Read(); });
        socket.connectToServer(user.Socket());
        if (!socket.waitForConnected(5000))
            qFatal("no running copy to hand over to");
        socket.write(file.isEmpty() ? QByteArray("activate\n")
                                    : "open " + file.toUtf8().toBase64() + '\n');
        socket.waitForBytesWritten(5000);
        if (this->giveUpOn && this->giveUpOn->isEmpty())
            socket.abort();
    }

    bool Told(const char *line) const { return told.contains(QByteArray(line)); }
    bool Confirmed() const { return confirmed; }

private:
    void Read()
    {
        while (socket.canReadLine()) {
            const QByteArray line = socket.readLine();
            told << line;
            if (line == giveUpOn) {
                socket.abort();
                return;
            }
            if (line == "ready\n") {
                socket.write("go\n");
                socket.flush();
                confirmed = true;
            }
        }
    }

    QLocalSocket socket;
    std::optional<QByteArray> giveUpOn;
    QByteArrayList told;
    bool confirmed = false;
};

// The running copy in this process: the real window, serving later starts through its socket.
class RunningCopy final
{
public:
    bool Start()
    {
        if (!w.WaitShown() || !instance.TryBecomeFirst())
            return false;
        w.Form().ServeLaterStarts(instance);
        return true;
    }

    // A site of the fixture's, copied under `name` into a folder of the case's own.
    QString Site(const char *name) const
    {
        const QString path = sites.filePath(QString::fromLatin1(name));
        QFile::copy(QStringLiteral(LUMIVAR_FILES_DATA "/three-units.ccf"), path);
        return path;
    }

    // The names of the files opened, the last one first.
    static QStringList Opened()
    {
        QStringList names;
        const RecentFiles recent;
        for (const QString &path : recent.Files())
            names << QFileInfo(path).fileName();
        return names;
    }

    UserFolders user;
    WindowDriver w;
    SingleInstance instance{QStringLiteral("LumivarCC"), user.Runtime()};

private:
    QTemporaryDir sites;
};

// Later starts with a file that cannot be read, one after another.
constexpr int FailedStarts = 20;

// The message boxes shown at one time.
int ShownBoxes()
{
    int shown = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        shown += widget->objectName() == QStringLiteral("ErrorDlg") && widget->isVisible();
    return shown;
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
        // The later start ends once it has confirmed, which may be before the activation.
        QVERIFY(QTest::qWaitFor([&] { return second->state() == QProcess::NotRunning; }, 30000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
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
        QCOMPARE(instance.ActivateRunningCopy(QStringLiteral("/home/site.ccf")),
                 SingleInstance::HandOver::NoAnswer);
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

    // A later start that gave up waiting has opened the file in a window of its own: the running
    // copy, however late it comes to the request, never opens the file as well.
    void laterStartThatGaveUpOpensTheFileAlone_data()
    {
        QTest::addColumn<bool>("stuck");
        QTest::addColumn<QString>("said");
        QTest::newRow("running copy stuck in a long step")
            << true << "Bežiaci program žiadosť neprijal, otvára sa ďalšie okno.";
        QTest::newRow("a dialog holds the site")
            << false << "Bežiaci program je zaneprázdnený (čaká na odpoveď v dialógu";
    }
    void laterStartThatGaveUpOpensTheFileAlone()
    {
        QFETCH(bool, stuck);
        QFETCH(QString, said);
        RunningCopy first;
        QVERIFY(first.Start());
        const QString site = first.Site("given-up.ccf");
        std::unique_ptr<QProcess> later;
        {
            const SiteModel::Hold dialog(first.w.Site());
            later = StartConfigurator(first.user, {site});
            QVERIFY(stuck ? WaitForLineStuck(*later, said) : WaitForLine(*later, said));
        }
        QVERIFY(WaitForLine(*later, QStringLiteral("Otvorený súbor ") + site));
        // A hand-over after it is carried out: the request given up was looked at before.
        const QString next = first.Site("next.ccf");
        const LaterStart handOver(first.user, next);
        QTRY_COMPARE(first.w.Form().CurrentFileName(), next);
        QCOMPARE(RunningCopy::Opened(), QStringList{QStringLiteral("next.ccf")});
        QCOMPARE(later->state(), QProcess::Running);
        later->kill();
        later->waitForFinished();
    }

    // However far a later start came before it gave up, its request is dropped.
    void givenUpRequestIsDropped_data()
    {
        QTest::addColumn<QByteArray>("giveUpOn");
        QTest::addColumn<bool>("held");
        QTest::newRow("at once") << QByteArray() << false;
        QTest::newRow("told to wait for a dialog") << QByteArray("wait\n") << true;
        QTest::newRow("told to go on") << QByteArray("ready\n") << false;
    }
    void givenUpRequestIsDropped()
    {
        QFETCH(QByteArray, giveUpOn);
        QFETCH(bool, held);
        RunningCopy first;
        QVERIFY(first.Start());
        {
            std::optional<SiteModel::Hold> dialog;
            if (held)
                dialog.emplace(first.w.Site());
            const LaterStart gaveUp(first.user, first.Site("given-up.ccf"), giveUpOn);
            if (!giveUpOn.isEmpty())
                QTRY_VERIFY(gaveUp.Told(giveUpOn.constData()));
        }
        const QString next = first.Site("next.ccf");
        const LaterStart handOver(first.user, next);
        QTRY_COMPARE(first.w.Form().CurrentFileName(), next);
        QCOMPARE(RunningCopy::Opened(), QStringList{QStringLiteral("next.ccf")});
    }

    // A file handed over while something is in its way waits for it to end, its later start
    // told so, and then opens.
    void handedFileWaitsForWhatIsInItsWay_data()
    {
        QTest::addColumn<bool>("messageBox");
        QTest::newRow("a dialog holds the site") << false;
        QTest::newRow("a message box is open") << true;
    }
    void handedFileWaitsForWhatIsInItsWay()
    {
        QFETCH(bool, messageBox);
        RunningCopy first;
        QVERIFY(first.Start());
        const QString site = first.Site("waits.ccf");
        std::unique_ptr<LaterStart> later;
        bool waited = false;
        const auto handOver = [&] {
            later = std::make_unique<LaterStart>(first.user, site);
            waited = QTest::qWaitFor([&] { return later->Told("wait\n"); }, 5000) &&
                     first.w.Form().CurrentFileName().isEmpty() && !later->Confirmed();
        };
        if (messageBox) {
            TErrorDlg::SetDefaultAnswer(std::nullopt);
            WhenShown<TErrorDlg>("ErrorDlg", [&](TErrorDlg *box) {
                handOver();
                box->findChild<QPushButton *>(QStringLiteral("ButtonOk"))->click();
            });
            ShowInfoMessage(QStringLiteral("Správa, ktorá nedrží lokalitu."));
        } else {
            const SiteModel::Hold dialog(first.w.Site());
            handOver();
        }
        QVERIFY(waited);
        QTRY_COMPARE(first.w.Form().CurrentFileName(), site);
        QVERIFY(later->Confirmed());
    }

    // Bringing the window forward changes nothing of the site: it is not held up by a file
    // that waits for a dialog.
    void activationGoesAheadOfAWaitingFile()
    {
        RunningCopy first;
        QVERIFY(first.Start());
        QSignalSpy activations(&first.instance, &SingleInstance::ActivationRequested);
        const SiteModel::Hold dialog(first.w.Site());
        const LaterStart file(first.user, first.Site("waits.ccf"));
        QTRY_VERIFY(file.Told("wait\n"));
        const LaterStart activation(first.user, QString());
        QTRY_COMPARE(activations.count(), 1);
        QVERIFY(activation.Confirmed());
        QVERIFY(!file.Confirmed());
    }

    // A.ccf with unsaved changes; B.ccf and then C.ccf are handed over. One question is open at a
    // time, it names the file its answer opens, and the answer does what it says; C.ccf waits
    // for it and is opened after B.ccf, unless its later start gave up meanwhile.
    void handOversAskOneAtATimeAboutTheirOwnFile_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("cGivesUp");
        // The files the questions name, in turn, and the files opened after A.ccf.
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<bool>("saved");
        const int yes = TErrorDlg::ResultOk;
        QTest::newRow("yes") << yes << false << QStringList{"B.ccf"}
                             << QStringList{"B.ccf", "C.ccf"} << true;
        QTest::newRow("no") << int(TErrorDlg::ResultCancel) << false << QStringList{"B.ccf"}
                            << QStringList{"B.ccf", "C.ccf"} << false;
        QTest::newRow("closed: C asks again, yes")
            << int(TErrorDlg::ResultClosed) << false << QStringList{"B.ccf", "C.ccf"}
            << QStringList{"C.ccf"} << true;
        QTest::newRow("yes, C given up meanwhile")
            << yes << true << QStringList{"B.ccf"} << QStringList{"B.ccf"} << true;
    }
    void handOversAskOneAtATimeAboutTheirOwnFile()
    {
        QFETCH(int, answer);
        QFETCH(bool, cGivesUp);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, opened);
        QFETCH(bool, saved);
        RunningCopy first;
        QVERIFY(first.Start());
        const QString a = first.Site("A.ccf");
        const QString b = first.Site("B.ccf");
        const QString c = first.Site("C.ccf");
        QVERIFY(first.w.Form().OpenFile(a));
        first.w.Type("EditLocation", QStringLiteral("Upravená hala"));
        TErrorDlg::SetDefaultAnswer(std::nullopt);

        // What the questions showed, checked once they are answered: a question left open would
        // hold up the rest of the case.
        QStringList questions;
        int mostAtOnce = 0;
        const auto answerQuestion = [&](TErrorDlg *question, int result) {
            questions
                << question->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText();
            mostAtOnce = std::max(mostAtOnce, ShownBoxes());
            if (result == TErrorDlg::ResultClosed) {
                QTest::keyClick(question, Qt::Key_Escape);
                return;
            }
            question
                ->findChild<QPushButton *>(result == TErrorDlg::ResultOk
                                               ? QStringLiteral("ButtonContinue")
                                               : QStringLiteral("ButtonCancel"))
                ->click();
        };
        std::unique_ptr<LaterStart> laterC;
        bool cWaited = false;
        WhenShown<TErrorDlg>("ErrorDlg", [&](TErrorDlg *question) {
            // C.ccf comes while the question about B.ccf is open.
            laterC = std::make_unique<LaterStart>(
                first.user, c, cGivesUp ? std::optional(QByteArray("wait\n")) : std::nullopt);
            cWaited = QTest::qWaitFor([&] { return laterC->Told("wait\n"); }, 5000);
            if (asked.size() > 1) {
                WhenShown<TErrorDlg>("ErrorDlg", [&](TErrorDlg *next) {
                    answerQuestion(next, TErrorDlg::ResultOk);
                });
            }
            answerQuestion(question, answer);
        });
        const LaterStart laterB(first.user, b);
        QTRY_COMPARE(QFileInfo(first.w.Form().CurrentFileName()).fileName(), opened.constLast());
        // A later hand-over comes after whatever was still to come of those.
        const QString d = first.Site("D.ccf");
        const LaterStart laterD(first.user, d);
        QTRY_COMPARE(first.w.Form().CurrentFileName(), d);

        QVERIFY(cWaited);
        QCOMPARE(mostAtOnce, 1);
        QCOMPARE(questions.size(), asked.size());
        for (qsizetype i = 0; i < asked.size(); ++i) {
            const QString file = QDir::toNativeSeparators(asked.at(i) == u"B.ccf" ? b : c);
            QCOMPARE(questions.at(i), QStringLiteral("Konfigurácia nie je uložená. Uložiť?\n"
                                                     "Potom sa otvorí súbor „%1“.")
                                          .arg(file));
        }
        QStringList expected{QStringLiteral("D.ccf")};
        for (auto file = opened.crbegin(); file != opened.crend(); ++file)
            expected << *file;
        expected << QStringLiteral("A.ccf");
        QCOMPARE(RunningCopy::Opened(), expected);
        QFile saving(a);
        QVERIFY(saving.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(saving.readAll()).contains(u"Upravená hala"), saved);
    }

    // Files that cannot be read, handed over one after another: each failure is told in a box of
    // its own while its later start still waits, never in a box over another one.
    void failedHandOversShowOneBoxAtATime_data()
    {
        QTest::addColumn<bool>("giveUp");
        QTest::addColumn<int>("boxes");
        QTest::newRow("every later start waits") << false << FailedStarts;
        QTest::newRow("the others give up during the first box") << true << 1;
    }
    void failedHandOversShowOneBoxAtATime()
    {
        QFETCH(bool, giveUp);
        QFETCH(int, boxes);
        RunningCopy first;
        QVERIFY(first.Start());
        TErrorDlg::SetDefaultAnswer(std::nullopt);
        int closed = 0;
        int mostAtOnce = 0;
        QTimer answering;
        QObject::connect(&answering, &QTimer::timeout, [&] {
            mostAtOnce = std::max(mostAtOnce, ShownBoxes());
            if (auto *box = qobject_cast<TErrorDlg *>(QApplication::activeModalWidget())) {
                box->findChild<QPushButton *>(QStringLiteral("ButtonOk"))->click();
                ++closed;
            }
        });
        answering.start(20);
        const QString unreadable = QStringLiteral(LUMIVAR_FILES_DATA "/not-well-formed.ccf");
        std::vector<std::unique_ptr<LaterStart>> later;
        for (int i = 0; i < FailedStarts; ++i) {
            later.push_back(std::make_unique<LaterStart>(
                first.user, unreadable,
                giveUp && i > 0 ? std::optional(QByteArray("wait\n")) : std::nullopt));
        }
        const QString next = first.Site("next.ccf");
        const LaterStart handOver(first.user, next);
        QTRY_COMPARE_WITH_TIMEOUT(first.w.Form().CurrentFileName(), next, 30000);
        QCOMPARE(closed, boxes);
        QCOMPARE(mostAtOnce, 1);
    }

private:
    QTemporaryDir folders;
};

QTEST_MAIN(TestSingleInstance)
#include "TestSingleInstance.moc"
