#pragma once

// The stand-in companion programs built beside the tests (CompanionStub.cpp) and what they leave
// behind: a record of their arguments per process in a folder of this test's own. Only programs
// started with that folder in their environment count, so tests that run side by side do not
// see each other's programs. Whatever still runs is killed when the object goes.

#include "CompanionPrograms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>

class CompanionStubs
{
public:
    static constexpr const char *RecordsVariable = "LUMIVAR_COMPANION_RECORDS";

    static QString Folder() { return QStringLiteral(COMPANION_STUB_DIR); }
    static QString Configurator() { return Folder() + QStringLiteral("/LumivarConfigurator"); }
    static QString LogViewer() { return Folder() + QStringLiteral("/LumivarLogViewer"); }

    CompanionStubs() { qputenv(RecordsVariable, records.path().toLocal8Bit()); }
    ~CompanionStubs()
    {
        for (qint64 pid : Running())
            ::kill(pid_t(pid), SIGKILL);
        if (!QTest::qWaitFor([this] { return Running().isEmpty(); }, 10000))
            qWarning("stand-in companion programs still run");
        qunsetenv(RecordsVariable);
    }
    Q_DISABLE_COPY_MOVE(CompanionStubs)

    bool IsValid() const { return records.isValid(); }

    // Processes that run a program of this file name started for this object, ended ones
    // (zombies) excluded; an empty name stands for any program.
    QList<qint64> Running(const QString &fileName = QString()) const
    {
        const QByteArray mine = RecordsVariable + QByteArray("=") + records.path().toLocal8Bit();
        QList<qint64> found;
        const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
        for (const QString &entry : entries) {
            bool isNumber = false;
            const qint64 pid = entry.toLongLong(&isNumber);
            if (!isNumber)
                continue;
            const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
            if (exe.isEmpty() || (!fileName.isEmpty() && QFileInfo(exe).fileName() != fileName))
                continue;
            QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
            if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(mine))
                found << pid;
        }
        return found;
    }
    // The program file a process runs.
    static QString ProgramOf(qint64 pid)
    {
        return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    }

    // The arguments process `pid` recorded, once it has recorded them.
    std::optional<QStringList> Arguments(qint64 pid) const
    {
        QFile file(records.filePath(QStringLiteral("%1.args").arg(pid)));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        lines.removeLast(); // every argument ends with a line break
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
    QTemporaryDir records;
};
