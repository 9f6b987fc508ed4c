#pragma once

#include "ControllerRecord.h"
#include "JobObserver.h"
#include "LinkClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>

// Field-by-field comparisons with readable failures. Call QTest::currentTestFailed() after.
inline void CompareAddressSection(const ControllerRecord &actual, const ControllerRecord &expected)
{
    QCOMPARE(actual.hostname.Text(), expected.hostname.Text());
    QCOMPARE(actual.cu_ip_addr.Text(), expected.cu_ip_addr.Text());
    QCOMPARE(actual.mask.Text(), expected.mask.Text());
    QCOMPARE(actual.gateway.Text(), expected.gateway.Text());
    QCOMPARE(actual.dns.Text(), expected.dns.Text());
    QCOMPARE(actual.dns2.Text(), expected.dns2.Text());
    QCOMPARE(actual.location.Text(), expected.location.Text());
}

inline void CompareLoggerSection(const ControllerRecord &actual, const ControllerRecord &expected)
{
    for (int i = 0; i < LuminaireCount; ++i)
        QCOMPARE(actual.max_powers[i], expected.max_powers[i]);
    QCOMPARE(actual.active, expected.active);
}

inline void CompareUnitTable(const ControllerRecord &actual, const ControllerRecord &expected)
{
    for (int i = 0; i < UnitTableSize; ++i) {
        QCOMPARE(actual.router_address[i].address, expected.router_address[i].address);
        QCOMPARE(actual.router_address[i].port, expected.router_address[i].port);
        QCOMPARE(actual.router_address[i].index, expected.router_address[i].index);
        QCOMPARE(actual.router_address[i].reserved, expected.router_address[i].reserved);
    }
}

inline void CompareRoutes(const ControllerRecord &actual, const ControllerRecord &expected,
                          int count = RouteSourceCount)
{
    for (int i = 0; i < count; ++i)
        QCOMPARE(actual.router_routes[i], expected.router_routes[i]);
}

// Without the date and time, which run on the unit.
inline void CompareClockSettings(const ControllerRecord &actual, const ControllerRecord &expected)
{
    QCOMPARE(actual.server_name.Text(), expected.server_name.Text());
    QCOMPARE(actual.server_enebled, expected.server_enebled);
    QCOMPARE(actual.time_zone, expected.time_zone);
    QCOMPARE(actual.dst_dlt_change, expected.dst_dlt_change);
    QCOMPARE(actual.day_light_offset, expected.day_light_offset);
    QVERIFY(actual.dlt_begin == expected.dlt_begin);
    QVERIFY(actual.dlt_end == expected.dlt_end);
}

// Records what the worker's steps did, in order, as the list frame and the editor would see it.
class RecordingObserver final : public JobObserver
{
public:
    struct Progress
    {
        QString title;
        int number;
        int total;
    };

    RecordingObserver(QString name, QStringList *events, LinkClient *client = nullptr)
        : name(std::move(name)), events(events), client(client)
    {}

    void JobStarted() override
    {
        CheckThread();
        events->append(name + QStringLiteral(" started"));
    }
    void JobProgress(const QString &title, int number, int total) override
    {
        CheckThread();
        progress.append({title, number, total});
        if (onProgress)
            onProgress(title, number);
    }
    void JobFinished(const JobOutcome &outcome) override
    {
        CheckThread();
        events->append(name + QStringLiteral(" finished"));
        outcomes.append(outcome);
        // As the list frame does: the connection is closed in the end step, on this thread.
        if (client) {
            clientCameBack = client->Thread() == QThread::currentThread();
            client->Disconnect();
        }
    }

    QString name;
    QStringList *events;
    LinkClient *client;
    QList<Progress> progress;
    QList<JobOutcome> outcomes;
    bool clientCameBack = false;
    bool offThread = false;
    std::function<void(const QString &title, int number)> onProgress;

private:
    void CheckThread()
    {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            offThread = true;
    }
};

// Runs the event loop (and with it the simulated unit) until `done` or the time is up. A real
// event loop, so that the unit answers at once rather than between sleeps.
template <typename Predicate> bool ServeUntil(Predicate done, int ms = 60000)
{
    const QDeadlineTimer deadline(ms);
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    check.start();
    loop.exec();
    return done();
}
