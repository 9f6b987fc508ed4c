#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// Starts the two companion programs of the controller list: the unit configurator, at most one
// running copy per list line, and the log viewer, a new copy on every request. Started programs
// are left to run on their own: they go on running when this program ends.
class CompanionPrograms final
{
public:
    static constexpr int LineCount = 64;

    // A configurator started from one list line. The record belongs to the line, not to the unit
    // shown there: moving or deleting units leaves it where it is.
    struct ConfiguratorProcess
    {
        qint64 processId = 0; // 0: none started from this line
        // When the process started, so that an id the system has since given to another program
        // is not taken for the configurator.
        quint64 startMark = 0;
    };

    enum class ConfiguratorResult
    {
        Started,        // a new configurator runs for the line
        AlreadyRunning, // the line's configurator still runs; its window was brought to the front
        NotStarted      // the program was not found or could not be started
    };

    // Programs are looked for in this program's own folder first.
    CompanionPrograms();

    // The folder looked in before the search path (tests use their own).
    void SetProgramFolder(const QString &folder) { programFolder = folder; }
    QString ProgramFolder() const { return programFolder; }

    // Forgets every started configurator (their processes go on running).
    void Reset();

    // Starts the configurator for list line `line` with the unit's name, address and port, or,
    // while the one started from that line still runs, activates its window.
    ConfiguratorResult OpenConfigurator(int line, const QString &name, const QString &address,
                                        quint16 port);
    // Starts one more log viewer; its process id, or 0 when it could not be started.
    qint64 OpenLogViewer();

    // Process id of the configurator recorded for `line` (0: none).
    qint64 ConfiguratorProcessId(int line) const;

    // The program file to start for `fileName`: in the program folder, else on the search path
    // (absolute entries only). Never the working directory, so that a folder the user happens to
    // be in cannot supply a program. Empty when not found.
    QString FindProgram(const QString &fileName) const;

    static QString ConfiguratorFileName();
    static QString LogViewerFileName();
    // One argument each: the name and the address reach the configurator whole, whatever blanks
    // or quotes they hold, because no shell or command line is parsed in between.
    static QStringList ConfiguratorArguments(const QString &name, const QString &address,
                                             quint16 port);

    // The start mark of a process that runs (0 where the platform cannot tell one start from
    // another); nothing when no such process runs, an ended one not yet reaped included.
    static std::optional<quint64> RunningProcessMark(qint64 processId);

private:
    bool IsRunning(const ConfiguratorProcess &process) const;
    qint64 Start(const QString &fileName, const QStringList &arguments) const;

    QString programFolder;
    std::array<ConfiguratorProcess, LineCount> ConfiguratorProcesses{};
};
