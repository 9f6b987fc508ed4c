#pragma once

// The stand-in companion programs built beside the tests (CompanionStub.cpp) and what they leave
// behind: a record of their arguments per process in a folder of this test's own. Only programs
// started for this object count, so tests that run side by side do not see each other's
// programs: on Linux those with that folder in their environment, on Windows the stand-ins this
// process started (a stand-in's record may come a moment after its start). Whatever still runs
// is killed when the object goes.

#include "CompanionPrograms.h"
#include "CompanionWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#ifdef Q_OS_WIN
#include <iterator>
#include <windows.h>
// After windows.h, whose types it uses.
#include <tlhelp32.h>
#else
#include <csignal>
#endif

class CompanionStubs
{
public:
    static constexpr const char *RecordsVariable = "LUMIVAR_COMPANION_RECORDS";

    static QString Folder()
    {
        // Made whole once, before a test changes the working directory: on Windows a path
        // without a drive (a cross build's) belongs to the current drive.
        static const QString folder =
            QFileInfo(QStringLiteral(COMPANION_STUB_DIR)).absoluteFilePath();
        return folder;
    }
    static QString Configurator()
    {
        return Folder() + u'/' + CompanionPrograms::ConfiguratorFileName();
    }
    static QString LogViewer() { return Folder() + u'/' + CompanionPrograms::LogViewerFileName(); }

    // A search path of the system's own program folders, none of which holds a companion.
    static QByteArray SystemPath()
    {
#ifdef Q_OS_WIN
        const QByteArray root = qgetenv("SystemRoot");
        return root + "\\system32;" + root;
#else
        return "/usr/bin:/bin";
#endif
    }

    CompanionStubs()
    {
        qputenv(RecordsVariable, records.path().toLocal8Bit());
    }
    ~CompanionStubs()
    {
        for (qint64 pid : Running())
            Kill(pid);
        if (!QTest::qWaitFor([this] { return Running().isEmpty(); }, 10000))
            qWarning("stand-in companion programs still run");
        qunsetenv(RecordsVariable);
    }
    Q_DISABLE_COPY_MOVE(CompanionStubs)

    bool IsValid() const
    {
        return records.isValid();
    }

    // Processes that run a program of this file name started for this object, ended ones
    // (zombies) excluded; an empty name stands for any program (on Windows: either stand-in).
    QList<qint64> Running(const QString &fileName = QString()) const
    {
        QList<qint64> found;
#ifdef Q_OS_WIN
        const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        if (snapshot == INVALID_HANDLE_VALUE)
            return found;
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32FirstW(snapshot, &entry); more;
             more = Process32NextW(snapshot, &entry)) {
            if (entry.th32ParentProcessID != GetCurrentProcessId())
                continue;
            const qint64 pid = entry.th32ProcessID;
            const QString program = QFileInfo(ProgramOf(pid)).fileName();
            const bool wanted = fileName.isEmpty()
                                    ? program == CompanionPrograms::ConfiguratorFileName() ||
                                          program == CompanionPrograms::LogViewerFileName()
                                    : program == fileName;
            // A process that has ended stays listed while a handle to it is open.
            if (wanted && CompanionPrograms::RunningProcessMark(pid))
                found << pid;
        }
        CloseHandle(snapshot);
#else
        const QByteArray mine = RecordsVariable + QByteArray("=") + records.path().toLocal8Bit();
        const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
        for (const QString &entry : entries) {
            bool isNumber = false;
            const qint64 pid = entry.toLongLong(&isNumber);
            if (!isNumber)
                continue;
            const QString exe = ProgramOf(pid);
            if (exe.isEmpty() || (!fileName.isEmpty() && QFileInfo(exe).fileName() != fileName))
                continue;
            QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
            if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(mine))
                found << pid;
        }
#endif
        return found;
    }
    // The program file a process runs, links and the like resolved.
    static QString ProgramOf(qint64 pid)
    {
#ifdef Q_OS_WIN
        const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
        if (!process)
            return QString();
        wchar_t path[MAX_PATH * 4] = {};
        DWORD size = DWORD(std::size(path));
        QString program;
        if (QueryFullProcessImageNameW(process, 0, path, &size))
            program = QFileInfo(QString::fromWCharArray(path, qsizetype(size))).canonicalFilePath();
        CloseHandle(process);
        return program;
#else
        return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
#endif
    }

    // The arguments process `pid` recorded, once it has recorded them.
    std::optional<QStringList> Arguments(qint64 pid) const
    {
        std::optional<QStringList> lines = Record(pid, "args");
        if (lines)
            lines->removeLast(); // every argument ends with a line break
        return lines;
    }
    bool WaitRecorded(qint64 pid) const
    {
        return QTest::qWaitFor([&] { return Arguments(pid).has_value(); }, 10000);
    }
    // The recorded arguments, waited for; a marker line when nothing was recorded.
    QStringList WaitArguments(qint64 pid) const
    {
        WaitRecorded(pid);
        return Arguments(pid).value_or(QStringList{QStringLiteral("(nothing recorded)")});
    }
    // The windows process `pid` made, in the order it made them (0 for one it could not make);
    // recorded before its arguments. None but on Windows.
    QList<CompanionWindowId> Windows(qint64 pid) const
    {
        QList<CompanionWindowId> windows;
        QStringList lines = Record(pid, "windows").value_or(QStringList{QString()});
        lines.removeLast();
        for (const QString &line : std::as_const(lines))
            windows << CompanionWindowId(line.toULongLong());
        return windows;
    }

    // Asks process `pid` to end, as a user closing the program would, and waits until it has.
    bool End(qint64 pid)
    {
        QFile end(records.filePath(QStringLiteral("%1.end").arg(pid)));
        if (!end.open(QIODevice::WriteOnly))
            return false;
        end.close();
        // Gone from the list once its program has been unmapped, but only ended for the program
        // once the system calls it a zombie or has removed it.
        return QTest::qWaitFor(
            [&] { return !Running().contains(pid) && !CompanionPrograms::RunningProcessMark(pid); },
            10000);
    }

private:
    std::optional<QStringList> Record(qint64 pid, const char *kind) const
    {
        QFile file(records.filePath(QStringLiteral("%1.%2").arg(pid).arg(QLatin1String(kind))));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return QString::fromUtf8(file.readAll()).split(u'\n');
    }
    static void Kill(qint64 pid)
    {
#ifdef Q_OS_WIN
        if (const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(pid))) {
            TerminateProcess(process, 1);
            CloseHandle(process);
        }
#else
        ::kill(pid_t(pid), SIGKILL);
#endif
    }

    QTemporaryDir records;
};
