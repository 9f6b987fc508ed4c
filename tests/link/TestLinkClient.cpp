/*
 * Runs a LinkClient over loopback sockets against a simulated unit and checks what an exchange
 * leaves behind: the result code, the frame, the error text and the state of the connection.
 * Before each test function init() sets up a new unit and a connected client; the test then tells
 * the unit how to behave where that matters and sends requests through RunExchange(). One frame,
 * passed by reference, carries the request out and the reply back, so tests that expect no reply
 * compare it with a request. The unit's behaviour has to be set before the exchange it is meant to
 * affect.
 */
#include "LinkClient.h"
#include "LinkFrame.h"
#include "LinkTestSupport.h"
#include "UnitSimulator.h"

#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

LinkTimeouts ShortTimeouts()
{
    // The late-reply test depends on these values: its delay of 1500 ms lies beyond both limits
    // added together, 1000 ms. Raising them here means raising that delay too.
    LinkTimeouts timeouts;
    timeouts.ExchangeMs = 500;
    timeouts.ReplyRestMs = 500;
    return timeouts;
}

// One exchange on a thread of its own, as the link worker runs it, while this thread serves
// the simulated unit. The client goes there and back as it does for a job.
ExchangeResult RunExchange(LinkClient &client, LinkFrame &frame)
{
    ExchangeResult result = ExchangeResult::TransportError;
    std::atomic<bool> done{false};
    QThread *home = QThread::currentThread();
    // The lambda captures locals and the caller's frame by reference, so this function must not
    // return before the thread has ended; wait() below sees to that.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        result = client.Exchange(frame);
        // Qt lets an object be pushed to another thread only from the one it lives in, so the
        // worker itself hands the client back, and does so before it sets done.
        client.MoveToThread(home);
        done.store(true, std::memory_order_release);
    }));
    client.MoveToThread(worker.get());
    worker->start();
    // Blocking in wait() straight away would leave the unit unserved, and the exchange would run
    // into its timeout.
    ServeUntil([&] { return done.load(std::memory_order_acquire); });
    worker->wait();
    return result;
}

LinkFrame ReadRequest(int section, int item)
{
    LinkFrame frame;
    frame.SetReadRequest(quint8(section), quint8(item));
    return frame;
}

} // namespace

class TestLinkClient final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<UnitSimulator> unit;
    std::unique_ptr<LinkClient> client;

private Q_SLOTS:
    void init()
    {
        unit = std::make_unique<UnitSimulator>();
        QVERIFY(unit->Listen());
        client = std::make_unique<LinkClient>(ShortTimeouts());
        QVERIFY2(client->Connect(QStringLiteral("127.0.0.1"), unit->Port()),
                 qPrintable(client->ErrorText()));
    }
    void cleanup()
    {
        // The client goes before the unit, so it is torn down while its peer still exists.
        client.reset();
        unit.reset();
    }

    void replyReplacesRequest()
    {
        LinkFrame frame = ReadRequest(SectionVersion, 0);
        QCOMPARE(RunExchange(*client, frame), ExchangeResult::Replied);
        QCOMPARE(frame.DataU8(0), quint8(2));
        QCOMPARE(frame.DataU8(1), quint8(7));
        // The frame holds the reply by now, so the expected request bytes are built anew.
        QCOMPARE(unit->ReceivedFrames().size(), 1);
        QCOMPARE(unit->ReceivedFrames()[0], ReadRequest(SectionVersion, 0).ToByteArray());
    }

    void unansweredRequestStaysInFrame()
    {
        unit->SetSilent({{SectionVersion, 0}});
        LinkFrame frame = ReadRequest(SectionVersion, 0);
        QCOMPARE(RunExchange(*client, frame), ExchangeResult::NoReply);
        QCOMPARE(frame, ReadRequest(SectionVersion, 0));

        // The timeout must not cost the connection: the next request goes out without a new
        // Connect().
        frame = ReadRequest(SectionAddresses, 12);
        QCOMPARE(RunExchange(*client, frame), ExchangeResult::Replied);
        QCOMPARE(frame.DataText(), QStringLiteral("Hala A – vstup, južná brána"));
    }

    void lateReplyIsNotTakenForTheNext()
    {
        unit->SetLate(1500, {{SectionAddresses, 12}});
        LinkFrame frame = ReadRequest(SectionAddresses, 12);
        QCOMPARE(RunExchange(*client, frame), ExchangeResult::NoReply);
        // The late reply reaches the client before its next request.
        QVERIFY(ServeUntil([&] { return unit->RepliesSent() == 1; }));

        frame = ReadRequest(SectionVersion, 0);
        QCOMPARE(RunExchange(*client, frame), ExchangeResult::Replied);
        // A stale reply taken for this one would show SectionAddresses here.
        QCOMPARE(frame.code(), quint8(SectionVersion));
        QCOMPARE(frame.DataU8(0), quint8(2));
        QCOMPARE(frame.DataU8(1), quint8(7));
    }

    void replyCutShortCountsAsUnanswered()
    {
        unit->SetShortReply({{SectionVersion, 0}});
        LinkFrame frame = ReadRequest(SectionVersion, 0);
        QCOMPARE(RunExchange(*client, frame), ExchangeResult::NoReply);
        QCOMPARE(frame, ReadRequest(SectionVersion, 0));

        // The stray part is dropped with the next request.
        frame = ReadRequest(SectionAddresses, 12);
        QCOMPARE(RunExchange(*client, frame), ExchangeResult::Replied);
        QCOMPARE(frame.DataText(), QStringLiteral("Hala A – vstup, južná brána"));
    }

    void droppedConnectionIsTransportError()
    {
        // The first request is still answered; the second one meets the disconnect.
        unit->SetDisconnectAfter(2);
        LinkFrame frame = ReadRequest(SectionVersion, 0);
        QCOMPARE(RunExchange(*client, frame), ExchangeResult::Replied);
        frame = ReadRequest(SectionAddresses, 0);
        // Exchange() works on the frame itself, so the comparison needs a copy made beforehand.
        const LinkFrame request = frame;
        QCOMPARE(RunExchange(*client, frame), ExchangeResult::TransportError);
        QCOMPARE(frame, request);
        QCOMPARE(client->ErrorText(),
                 QStringLiteral("Spojenie s jednotkou 127.0.0.1:%1 sa prerušilo: jednotka ukončila "
                                "spojenie")
                     .arg(unit->Port()));
        QVERIFY(!client->IsConnected());

        // The client does not reconnect by itself: a further exchange fails as well, now with the
        // text for a missing connection.
        QCOMPARE(RunExchange(*client, frame), ExchangeResult::TransportError);
        QCOMPARE(client->ErrorText(),
                 QStringLiteral("Spojenie s jednotkou 127.0.0.1:%1 nie je nadviazané.")
                     .arg(unit->Port()));
    }

    void refusedConnectionNamesAddressAndPort()
    {
        // Port 0 lets the system pick a free port. Closing the server leaves a port on which
        // nobody listens; the number has to be read first, since serverPort() gives 0 once the
        // server is closed.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();

        LinkClient refused(ShortTimeouts());
        QVERIFY(!refused.Connect(QStringLiteral("127.0.0.1"), port));
        QCOMPARE(refused.ErrorText(),
                 QStringLiteral("Nepodarilo sa pripojiť k 127.0.0.1:%1: spojenie bolo odmietnuté")
                     .arg(port));
        QVERIFY(!refused.IsConnected());
    }

    void disconnectDropsUnreadInput()
    {
        LinkFrame frame = ReadRequest(SectionVersion, 0);
        QCOMPARE(RunExchange(*client, frame), ExchangeResult::Replied);
        client->Disconnect();
        QVERIFY(!client->IsConnected());
        // Waiting for the unit to notice the close keeps the old connection from overlapping with
        // the new one.
        QVERIFY(ServeUntil([&] { return unit->OpenConnections() == 0; }));
        QVERIFY(client->Connect(QStringLiteral("127.0.0.1"), unit->Port()));
        frame = ReadRequest(SectionAddresses, 0);
        QCOMPARE(RunExchange(*client, frame), ExchangeResult::Replied);
        QCOMPARE(frame.DataText(), QStringLiteral("lumivar-hala-a"));
    }
};

QTEST_GUILESS_MAIN(TestLinkClient)
#include "TestLinkClient.moc"
