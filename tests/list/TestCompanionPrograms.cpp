#include "CompanionPrograms.h"
#include "CompanionStubs.h"
#include "CompanionWindow.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Puts a copy of the stand-in program, or a file that cannot be run, under `fileName` in `folder`.
enum class Placed
{
    // No file is put there, and Place still reports success.
    Nothing,
    Program,
    // A complete copy that has lost its execute permission, so a lookup has to pass it over.
    NotExecutable,
    // Text with the execute permission set: it looks startable, and only the start itself fails.
    NotAProgram
};

// True when the folder is in the state asked for; callers check it so that a bad setup is not
// taken for a lookup result. QFile::copy does not overwrite, so a file already under that name
// must be removed first.
bool Place(Placed what, const QString &folder, const QString &fileName)
{
    const QString target = QDir(folder).filePath(fileName);
    switch (what) {
    case Placed::Nothing:
        return true;
    case Placed::Program:
        return QFile::copy(CompanionStubs::Configurator(), target);
    case Placed::NotExecutable:
        // The permissions are set after the copy because QFile::copy takes over those of the
        // source, the execute permission included.
        return QFile::copy(CompanionStubs::Configurator(), target) &&
               QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    case Placed::NotAProgram: {
        QFile file(target);
        // The execute permission is added to those the file already has. `file` is closed when
        // this block is left, so the text is on disk before the caller tries to start it.
        return file.open(QIODevice::WriteOnly) && file.write("not a program\n") > 0 &&
               file.setPermissions(file.permissions() | QFile::ExeOwner);
    }
    }
    // Each enumerator returns above; this only serves a value outside the enumeration.
    return false;
}

} // namespace

// Lets QTest keep Placed values in a data table and QFETCH read them back. The macro has to stand
// at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Placed)

class TestCompanionPrograms final : public QObject
{
    Q_OBJECT

    std::unique_ptr<CompanionStubs> stubs;
    QByteArray savedPath;
    QString savedWorkingDir;
    // Removed in cleanup, once the stand-ins have ended and the working directory is back:
    // Windows deletes neither a running program's file nor the working directory.
    std::vector<std::unique_ptr<QTemporaryDir>> scratch;

    // Each call makes another folder, owned by `scratch`. The vector holds pointers, so earlier
    // references stay valid when it grows; programLookup relies on this when it takes three in a
    // row.
    const QTemporaryDir &ScratchFolder()
    {
        scratch.push_back(std::make_unique<QTemporaryDir>());
        return *scratch.back();
    }

    std::unique_ptr<CompanionPrograms> Programs(const QString &folder = CompanionStubs::Folder())
    {
        auto programs = std::make_unique<CompanionPrograms>();
        programs->SetProgramFolder(folder);
        return programs;
    }

private Q_SLOTS:
    // Runs before each data row as well, so each row begins with new stubs and the narrowed PATH.
    void init()
    {
        stubs = std::make_unique<CompanionStubs>();
        QVERIFY(stubs->IsValid());
        savedPath = qgetenv("PATH");
        savedWorkingDir = QDir::currentPath();
        // The stand-ins are reached through the program folder unless a test says otherwise.
        qputenv("PATH", CompanionStubs::SystemPath());
    }
    // Runs after a failed check too, so the PATH and working directory of one row do not reach the
    // next.
    void cleanup()
    {
        QDir::setCurrent(savedWorkingDir);
        qputenv("PATH", savedPath);
        stubs.reset();
        scratch.clear();
    }

    // Names that are hard to pass on a command line, with ports that include both ends of quint16,
    // 0 and 65535.
    void argumentsArriveWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<quint16>("port");
        QTest::newRow("plain") << "Hala"
                               << "10.0.0.1" << quint16(50000);
        QTest::newRow("blanks") << "Hala A – vstup, južná brána"
                                << "192.168.10.21" << quint16(1);
        QTest::newRow("quotes") << "Brána \"Sever\" 2"
                                << "10.0.0.2" << quint16(65535);
        QTest::newRow("quotes and a dash") << "Hala \"A\" – vstup 2"
                                           << "10.0.0.7" << quint16(50001);
        QTest::newRow("quote at the end") << "Hala \"A\""
                                          << "10.0.0.8" << quint16(50002);
        // The name is two quote characters and must not arrive as an empty argument.
        QTest::newRow("only quotes") << "\"\""
                                     << "10.0.0.9" << quint16(50003);
        // The blank makes quoting necessary. If the name were simply put in quotes, its last
        // backslash would escape the closing quote on a Windows command line, and the address
        // would run into the name.
        QTest::newRow("backslash at the end") << "Sklad B\\"
                                              << "10.0.0.10" << quint16(50004);
        QTest::newRow("tab") << "Hala\tB"
                             << "10.0.0.11" << quint16(50005);
        // One backslash directly before a quote: on a Windows command line both need escaping,
        // which gives three backslashes and the quote.
        QTest::newRow("backslash before quote") << "C:\\jednotky\\\" & echo x"
                                                << "10.0.0.3" << quint16(0);
        QTest::newRow("blanks at the ends") << "  okraj  "
                                            << "10.0.0.4" << quint16(80);
        // A shell would expand or run parts of this name; it arrives unchanged only if it is
        // passed as plain text.
        QTest::newRow("shell characters") << "$(id) `id` ; | > *"
                                          << "10.0.0.5" << quint16(81);
        // An empty name must still take its place. If it were dropped, the address would arrive as
        // the first of two arguments.
        QTest::newRow("no name") << ""
                                 << "10.0.0.6" << quint16(50000);
    }
    void argumentsArriveWhole()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(quint16, port);
        auto programs = Programs();
        QCOMPARE(programs->OpenConfigurator(7, name, address, port),
                 CompanionPrograms::ConfiguratorResult::Started);
        const qint64 pid = programs->ConfiguratorProcessId(7);
        QVERIFY(pid > 0);
        // Comparing whole lists checks the number and order of the arguments along with their
        // text. The port travels as decimal digits, so 65535 arrives as "65535".
        QCOMPARE(stubs->WaitArguments(pid), QStringList({name, address, QString::number(port)}));
    }

    void secondOpenWhileRunningStartsNothing()
    {
        auto programs = Programs();
        QCOMPARE(programs->OpenConfigurator(3, "A", "10.0.0.1", 1),
                 CompanionPrograms::ConfiguratorResult::Started);
        const qint64 pid = programs->ConfiguratorProcessId(3);
        // Other values on purpose: if this call started a copy or replaced the record, the id, the
        // running list or the arguments below would show it.
        QCOMPARE(programs->OpenConfigurator(3, "B", "10.0.0.2", 2),
                 CompanionPrograms::ConfiguratorResult::AlreadyRunning);
        QCOMPARE(programs->ConfiguratorProcessId(3), pid);
        QCOMPARE(stubs->Running(), QList<qint64>{pid});
        QCOMPARE(stubs->WaitArguments(pid), QStringList({"A", "10.0.0.1", "1"}));
    }

    void openAfterEndStartsAgain()
    {
        auto programs = Programs();
        programs->OpenConfigurator(0, "A", "10.0.0.1", 1);
        const qint64 first = programs->ConfiguratorProcessId(0);
        QVERIFY(stubs->WaitRecorded(first));
        // Ended but possibly not reaped yet: it must not count as running.
        QVERIFY(stubs->End(first));
        QCOMPARE(programs->OpenConfigurator(0, "B", "10.0.0.2", 2),
                 CompanionPrograms::ConfiguratorResult::Started);
        const qint64 second = programs->ConfiguratorProcessId(0);
        QVERIFY(second > 0 && second != first);
        QCOMPARE(stubs->WaitArguments(second), QStringList({"B", "10.0.0.2", "2"}));
        QCOMPARE(stubs->Running(), QList<qint64>{second});
    }

    void eachLineHasItsOwnConfigurator()
    {
        auto programs = Programs();
        QCOMPARE(programs->OpenConfigurator(0, "A", "10.0.0.1", 1),
                 CompanionPrograms::ConfiguratorResult::Started);
        QCOMPARE(programs->OpenConfigurator(63, "B", "10.0.0.2", 2),
                 CompanionPrograms::ConfiguratorResult::Started);
        const qint64 first = programs->ConfiguratorProcessId(0);
        const qint64 last = programs->ConfiguratorProcessId(63);
        QVERIFY(first != last);
        QCOMPARE(programs->OpenConfigurator(0, "C", "10.0.0.3", 3),
                 CompanionPrograms::ConfiguratorResult::AlreadyRunning);
        // Counted after the third open, so 2 also shows that this one started nothing.
        QCOMPARE(stubs->Running(CompanionPrograms::ConfiguratorFileName()).size(), 2);
        QCOMPARE(stubs->WaitArguments(first), QStringList({"A", "10.0.0.1", "1"}));
        QCOMPARE(stubs->WaitArguments(last), QStringList({"B", "10.0.0.2", "2"}));
    }

    void programsOutliveTheirStarter()
    {
        qint64 configurator = 0;
        qint64 logViewer = 0;
        {
            // The ids are copied out because the object is destroyed at the end of this block,
            // while both programs should go on running.
            auto programs = Programs();
            programs->OpenConfigurator(5, "A", "10.0.0.1", 1);
            configurator = programs->ConfiguratorProcessId(5);
            logViewer = programs->OpenLogViewer();
        }
        QVERIFY(configurator > 0 && logViewer > 0);
        QVERIFY(stubs->WaitRecorded(configurator));
        QVERIFY(stubs->WaitRecorded(logViewer));
        QVERIFY(stubs->Running().contains(configurator));
        QVERIFY(stubs->Running().contains(logViewer));
    }

    void resetForgetsConfiguratorsWithoutEndingThem()
    {
        auto programs = Programs();
        programs->OpenConfigurator(2, "A", "10.0.0.1", 1);
        const qint64 first = programs->ConfiguratorProcessId(2);
        // Only the record is dropped: the line reports 0 and may start a second copy, while the
        // first process is still there at the end.
        programs->Reset();
        QCOMPARE(programs->ConfiguratorProcessId(2), 0);
        QCOMPARE(programs->OpenConfigurator(2, "A", "10.0.0.1", 1),
                 CompanionPrograms::ConfiguratorResult::Started);
        QVERIFY(stubs->Running().contains(first));
    }

    void logViewerStartsOneMoreEachTime()
    {
        auto programs = Programs();
        QList<qint64> started;
        for (int press = 0; press < 3; ++press)
            started << programs->OpenLogViewer();
        // An id of 0 stands for a failed start.
        QVERIFY(!started.contains(0));
        for (qint64 pid : started) {
            QCOMPARE(stubs->WaitArguments(pid), QStringList());
            QCOMPARE(QFileInfo(CompanionStubs::ProgramOf(pid)).fileName(),
                     CompanionPrograms::LogViewerFileName());
        }
        // The order of Running is not part of the check, so both lists are sorted. Equal lists
        // then mean that these three processes run and no others.
        std::sort(started.begin(), started.end());
        QList<qint64> running = stubs->Running();
        std::sort(running.begin(), running.end());
        QCOMPARE(running, started);
    }

    // Where a program is looked for, and what a press then starts.
    void programLookup_data()
    {
        QTest::addColumn<Placed>("inOwnFolder");
        QTest::addColumn<Placed>("onSearchPath");
        QTest::addColumn<Placed>("inWorkingDir");
        QTest::addColumn<QString>("expected"); // "own", "path" or "" for none

        QTest::newRow("own folder first")
            << Placed::Program << Placed::Program << Placed::Program << "own";
        // The copy in the working directory must lose to the one on the search path.
        QTest::newRow("search path")
            << Placed::Nothing << Placed::Program << Placed::Program << "path";
        QTest::newRow("working directory never")
            << Placed::Nothing << Placed::Nothing << Placed::Program << "";
        // An unusable file in the program's own folder must not end the search; it goes on to
        // PATH.
        QTest::newRow("not executable in own folder")
            << Placed::NotExecutable << Placed::Program << Placed::Nothing << "path";
        QTest::newRow("nowhere") << Placed::Nothing << Placed::Nothing << Placed::Nothing << "";
    }
    // Files of the same name are put in up to three separate folders, so only the path found can
    // tell which place won. The lookup is checked first, then a real start.
    void programLookup()
    {
        QFETCH(Placed, inOwnFolder);
        QFETCH(Placed, onSearchPath);
        QFETCH(Placed, inWorkingDir);
        QFETCH(QString, expected);
#ifdef Q_OS_WIN
        if (inOwnFolder == Placed::NotExecutable)
            QSKIP("Windows runs any .exe file: there is no permission to take away");
#endif
        const QTemporaryDir &own = ScratchFolder(), &path = ScratchFolder(),
                            &working = ScratchFolder();
        const QString fileName = CompanionPrograms::ConfiguratorFileName();
        QVERIFY(Place(inOwnFolder, own.path(), fileName));
        QVERIFY(Place(onSearchPath, path.path(), fileName));
        QVERIFY(Place(inWorkingDir, working.path(), fileName));
        // Relative entries, the empty one included, would all name the working directory.
        const QStringList entries = {QStringLiteral("."), QString(), QStringLiteral("bin"),
                                     QDir::toNativeSeparators(path.path()),
                                     QString::fromLocal8Bit(CompanionStubs::SystemPath())};
        // The relative entries come before the real folder, so a lookup that accepted them would
        // meet the working directory's copies first.
        qputenv("PATH", entries.join(QDir::listSeparator()).toLocal8Bit());
        QVERIFY(QDir::setCurrent(working.path()));
        QVERIFY(QDir(working.path()).mkdir(QStringLiteral("bin")));
        // A second copy, so that the relative entry "bin" has something to find in the row where
        // the working directory must be ignored.
        QVERIFY(Place(inWorkingDir, working.filePath(QStringLiteral("bin")), fileName));

        auto programs = Programs(own.path());
        // A null string stands for "not found" and compares equal to an empty one.
        const QString expectedFile = expected == "own"    ? own.filePath(fileName)
                                     : expected == "path" ? path.filePath(fileName)
                                                          : QString();
        QCOMPARE(programs->FindProgram(fileName), expectedFile);

        const auto result = programs->OpenConfigurator(0, "A", "10.0.0.1", 1);
        if (expected.isEmpty()) {
            QCOMPARE(result, CompanionPrograms::ConfiguratorResult::NotStarted);
            // A press that starts nothing must leave no id recorded for the line.
            QCOMPARE(programs->ConfiguratorProcessId(0), 0);
            QVERIFY(stubs->Running().isEmpty());
        } else {
            QCOMPARE(result, CompanionPrograms::ConfiguratorResult::Started);
            const qint64 pid = programs->ConfiguratorProcessId(0);
            QVERIFY(stubs->WaitRecorded(pid));
            // Links in the expected path are resolved first, since the temporary folder may lie
            // behind one.
            QCOMPARE(CompanionStubs::ProgramOf(pid), QFileInfo(expectedFile).canonicalFilePath());
        }
    }

    void failedStartIsTriedAgainNextTime()
    {
        const QTemporaryDir &own = ScratchFolder();
        const QString fileName = CompanionPrograms::ConfiguratorFileName();
        // The file can be found and has the execute permission, so it is the start that fails and
        // not the lookup.
        QVERIFY(Place(Placed::NotAProgram, own.path(), fileName));
        auto programs = Programs(own.path());
        QCOMPARE(programs->OpenConfigurator(4, "A", "10.0.0.1", 1),
                 CompanionPrograms::ConfiguratorResult::NotStarted);
        QCOMPARE(programs->ConfiguratorProcessId(4), 0);

        // Place cannot copy over an existing file, so the bad one has to go first.
        QVERIFY(QFile::remove(own.filePath(fileName)));
        QVERIFY(Place(Placed::Program, own.path(), fileName));
        QCOMPARE(programs->OpenConfigurator(4, "A", "10.0.0.1", 1),
                 CompanionPrograms::ConfiguratorResult::Started);
        QVERIFY(stubs->WaitRecorded(programs->ConfiguratorProcessId(4)));
    }

    void missingLogViewerStartsNothing()
    {
        // A local folder is enough, as no program runs from it. init has cut PATH down to the
        // system's, so the log viewer is not found there either.
        QTemporaryDir empty;
        auto programs = Programs(empty.path());
        QCOMPARE(programs->OpenLogViewer(), 0);
        QVERIFY(stubs->Running().isEmpty());
    }

    // The mark is a value while the process runs and empty once it has ended, or for id 0.
    void runningMarkTellsEndedProcesses()
    {
        QVERIFY(CompanionPrograms::RunningProcessMark(QCoreApplication::applicationPid()));
        QVERIFY(!CompanionPrograms::RunningProcessMark(0));
        auto programs = Programs();
        const qint64 pid = programs->OpenLogViewer();
        const std::optional<quint64> mark = CompanionPrograms::RunningProcessMark(pid);
        QVERIFY(mark);
        // If the mark were gone by now, value_or supplies 0 for the comparison instead of reading
        // an empty optional.
        QCOMPARE(CompanionPrograms::RunningProcessMark(pid).value_or(0),
                 *mark); // steady while it runs
        QVERIFY(stubs->End(pid));
        // The process may still be on its way out when its command line is gone.
        QTRY_VERIFY(!CompanionPrograms::RunningProcessMark(pid));
    }

    // A window counts when it has no owner, is visible and its title begins with "Lumivar", case
    // included. Each refused row breaks just one of these conditions.
    void companionWindowRule_data()
    {
        QTest::addColumn<bool>("hasOwner");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("expected");
        QTest::newRow("main window") << false << true << "Lumivar konfigurátor" << true;
        QTest::newRow("title is the prefix") << false << true << "Lumivar" << true;
        // Only the seven letters are compared; no blank or word end has to follow.
        QTest::newRow("prefix without blank") << false << true << "LumivarX" << true;
        QTest::newRow("owned dialog") << true << true << "Lumivar konfigurátor" << false;
        QTest::newRow("hidden") << false << false << "Lumivar konfigurátor" << false;
        QTest::newRow("other case") << false << true << "lumivar konfigurátor" << false;
        QTest::newRow("too short") << false << true << "Lumiva" << false;
        // The title is not trimmed before it is compared.
        QTest::newRow("leading blank") << false << true << " Lumivar" << false;
        QTest::newRow("no title") << false << true << "" << false;
        QTest::newRow("other program") << false << true << "Konfigurátor Lumivar" << false;
    }
    void companionWindowRule()
    {
        QFETCH(bool, hasOwner);
        QFETCH(bool, visible);
        QFETCH(QString, title);
        QFETCH(bool, expected);
        QCOMPARE(IsCompanionWindow(hasOwner, visible, title), expected);
    }
};

// A core application is enough, since this process shows no window itself.
QTEST_GUILESS_MAIN(TestCompanionPrograms)
#include "TestCompanionPrograms.moc"
