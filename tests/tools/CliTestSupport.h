#pragma once

#include "ConfigurationFile.h"
#include "ControllersConfig.h"
#include "ScratchHistory.h"
#include "UnitSimulator.h"

#include <QByteArray>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// What a run of the command-line tool left behind.
struct CliRun
{
    bool finished = false; // exited on its own, in time
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    QStringList ErrorLines() const
    {
        return QString::fromUtf8(err).split(u'\n', Qt::SkipEmptyParts);
    }
};

// Text as the tool wrote it, with this system's line ends as '\n'. Windows ends the lines of text
// written to a pipe with CRLF; a '\r' of the tool's own still shows.
inline QByteArray WithNewlines(QByteArray text)
{
#ifdef Q_OS_WIN
    text.replace("\r\n", "\n");
#endif
    return text;
}

// Runs lumivar-cli while this thread's event loop keeps serving the simulated units.
inline CliRun RunCli(const QStringList &arguments, int timeoutMs = 120000)
{
    UseScratchHistory();
    QProcess process;
    process.setProgram(QStringLiteral(LUMIVAR_CLI));
    process.setArguments(arguments);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    process.start();
    loop.exec();

    CliRun run;
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    } else {
        run.finished = process.exitStatus() == QProcess::NormalExit;
    }
    run.exitCode = process.exitCode();
    run.out = WithNewlines(process.readAllStandardOutput());
    run.err = WithNewlines(process.readAllStandardError());
    return run;
}

// A store as the program has it after start-up: every unit-table entry empty.
inline std::unique_ptr<TControllersConfig> StartupStore()
{
    auto store = std::make_unique<TControllersConfig>();
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
        store->SetCurrentIndex(slot);
        for (int entry = 0; entry < UnitTableSize; ++entry)
            store->set_router_address(entry, {0, 0, UnitTableEntry::EmptyEntryIndex, 0});
    }
    store->SetCurrentIndex(0);
    return store;
}

inline bool SaveSite(const TControllersConfig &store, const QString &path)
{
    return WriteConfiguration(store, path, QStringLiteral("1.0.0.8"), QDateTime::currentDateTime())
        .ok;
}

inline std::unique_ptr<TControllersConfig> LoadSite(const QString &path)
{
    auto store = StartupStore();
    const ReadConfigurationResult result = ReadConfiguration(*store, path);
    if (!result.ok || result.slotsRead != TControllersConfig::SlotCount)
        return nullptr;
    return store;
}

inline QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// A saved configuration without its time stamp, for comparing two saves.
inline QByteArray WithoutTimeStamp(QByteArray bytes)
{
    static const QRegularExpression created(QStringLiteral(" created=\"[^\"]*\""));
    return QString::fromUtf8(bytes).remove(created).toUtf8();
}

inline std::unique_ptr<UnitSimulator> StartUnit()
{
    auto unit = std::make_unique<UnitSimulator>();
    if (!unit->Listen(QHostAddress::LocalHost, 0))
        return nullptr;
    return unit;
}

// A port on 127.0.0.1 where nothing listens: taken from the system and given back.
inline quint16 ClosedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// Points slot `slot` of the store at the unit.
inline void PointAt(TControllersConfig &store, int slot, const UnitSimulator &unit)
{
    const int remembered = store.CurrentIndex();
    store.SetCurrentIndex(slot);
    store.set_ip_address(unit.Address().toString());
    store.set_ip_port(unit.Port());
    store.SetCurrentIndex(remembered);
}
