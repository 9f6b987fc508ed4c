#include "CompanionPrograms.h"

#include "CompanionWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#if defined(Q_OS_WIN)
#include <windows.h>
#elif defined(Q_OS_UNIX)
#include <cerrno>
#include <signal.h>
#endif

CompanionPrograms::CompanionPrograms() : programFolder(QCoreApplication::applicationDirPath())
{}

void CompanionPrograms::Reset()
{
    ConfiguratorProcesses.fill({});
}

QString CompanionPrograms::ConfiguratorFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("LumivarConfigurator.exe");
#else
    return QStringLiteral("LumivarConfigurator");
#endif
}

QString CompanionPrograms::LogViewerFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("LumivarLogViewer.exe");
#else
    return QStringLiteral("LumivarLogViewer");
#endif
}

QStringList CompanionPrograms::ConfiguratorArguments(const QString &name, const QString &address,
                                                     quint16 port)
{
    return {name, address, QString::number(port)};
}

QString CompanionPrograms::FindProgram(const QString &fileName) const
{
    if (!programFolder.isEmpty()) {
        const QFileInfo own(QDir(programFolder), fileName);
        if (own.isAbsolute() && own.isFile() && own.isExecutable())
            return own.absoluteFilePath();
    }
    QStringList searchPath;
    const QStringList entries =
        qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    for (const QString &entry : entries) {
        // "." or any relative entry would make the working directory a source of programs.
        if (QDir::isAbsolutePath(entry))
            searchPath << entry;
    }
    if (searchPath.isEmpty())
        return QString();
    return QStandardPaths::findExecutable(fileName, searchPath);
}

qint64 CompanionPrograms::Start(const QString &fileName, const QStringList &arguments) const
{
    const QString program = FindProgram(fileName);
    if (program.isEmpty())
        return 0;
    qint64 processId = 0;
    // Detached: the program is not ended with this one, and no QProcess kills it on the way out.
    if (!QProcess::startDetached(program, arguments, QString(), &processId))
        return 0;
    return processId;
}

bool CompanionPrograms::IsRunning(const ConfiguratorProcess &process) const
{
    const std::optional<quint64> mark = RunningProcessMark(process.processId);
    return mark && *mark == process.startMark;
}

CompanionPrograms::ConfiguratorResult CompanionPrograms::OpenConfigurator(int line,
                                                                          const QString &name,
                                                                          const QString &address,
                                                                          quint16 port)
{
    ConfiguratorProcess &record = ConfiguratorProcesses[size_t(line)];
    if (record.processId != 0) {
        if (IsRunning(record)) {
            if (const CompanionWindowId window = FindProcessWindow(record.processId))
                ActivateCompanionWindow(window);
            return ConfiguratorResult::AlreadyRunning;
        }
        record = {};
    }
    const qint64 processId =
        Start(ConfiguratorFileName(), ConfiguratorArguments(name, address, port));
    if (processId == 0)
        return ConfiguratorResult::NotStarted;
    // A configurator that has already ended again leaves the record empty, as if it had been
    // closed before the next press.
    if (const std::optional<quint64> mark = RunningProcessMark(processId))
        record = {processId, *mark};
    return ConfiguratorResult::Started;
}

qint64 CompanionPrograms::OpenLogViewer()
{
    return Start(LogViewerFileName(), {});
}

qint64 CompanionPrograms::ConfiguratorProcessId(int line) const
{
    return ConfiguratorProcesses[size_t(line)].processId;
}

std::optional<quint64> CompanionPrograms::RunningProcessMark(qint64 processId)
{
    if (processId <= 0)
        return std::nullopt;
#if defined(Q_OS_WIN)
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(processId));
    if (!process)
        return std::nullopt;
    std::optional<quint64> mark;
    DWORD exitCode = 0;
    FILETIME created{}, exited{}, kernel{}, user{};
    if (GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE &&
        GetProcessTimes(process, &created, &exited, &kernel, &user))
        mark = (quint64(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    CloseHandle(process);
    return mark;
#elif defined(Q_OS_UNIX)
#ifdef Q_OS_LINUX
    // "pid (name) state ppid ... starttime": the name may hold blanks and parentheses, so the
    // fields are counted from the last ')'. Field 22, the start time, tells a recycled id apart.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        const qsizetype nameEnd = text.lastIndexOf(')');
        if (nameEnd < 0)
            return std::nullopt;
        const QList<QByteArray> fields = text.mid(nameEnd + 2).split(' ');
        if (fields.size() < 20)
            return std::nullopt;
        // An ended process stays a zombie until its parent reaps it; that may never happen when
        // the system's first process does not reap adopted children.
        const QByteArray state = fields.at(0);
        if (state == "Z" || state == "X" || state == "x")
            return std::nullopt;
        return fields.at(19).toULongLong();
    }
#endif
    if (::kill(pid_t(processId), 0) == 0 || errno == EPERM)
        return quint64(0);
    return std::nullopt;
#else
    return std::nullopt;
#endif
}
