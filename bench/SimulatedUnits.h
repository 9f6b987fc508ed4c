#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QThread>

// A port free on 127.0.0.1, for the units to share.
inline quint16 FreePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Starts `count` units of one lumivar-unit-sim process (`program`) at `port`, from 127.0.0.1 up.
// Their lines go to the file `logPath`, which no pipe can fill; they are ready when every unit has
// said where it listens. False when they are not ready within 10 s.
inline bool StartSimulatedUnits(QProcess &sim, const QString &program, const QString &logPath,
                                quint16 port, int count, int latencyMs)
{
    sim.setStandardErrorFile(logPath);
    sim.start(program, {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(port),
                        QStringLiteral("--count"), QString::number(count),
                        QStringLiteral("--latency"), QString::number(latencyMs)});
    QElapsedTimer starting;
    starting.start();
    for (;;) {
        QFile log(logPath);
        if (log.open(QIODevice::ReadOnly) && log.readAll().count("listening on") == count)
            return true;
        if (starting.hasExpired(10000) || sim.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(20);
    }
}
