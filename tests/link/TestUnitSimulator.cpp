/*
 * Drives a simulated unit over real local sockets with hand-built frames and checks both its
 * replies and the record it keeps. A fresh unit is made for each test row, and RawClient talks to
 * it from the same thread, so the unit answers only while ServeUntil runs. A write is an open
 * command, its item frames and a close command; the tests follow it to being applied, rejected or
 * discarded by way of the unit's counters.
 */
#include "ControllersConfig.h"
#include "LinkCatalogue.h"
#include "LinkFrame.h"
#include "LinkTestSupport.h"
#include "UnitSimulator.h"

#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace {

// A bare client on this thread, so that the simulated unit sees exactly the frames the test
// builds, in an order no job would send.
class RawClient
{
public:
    explicit RawClient(quint16 port)
    {
        // Waiting here without serving the unit works because the system completes the connection
        // for a listening socket before the program accepts it.
        socket.connectToHost(QHostAddress::LocalHost, port);
        socket.waitForConnected(5000);
    }
    // Sends the frame and serves the unit until its reply is here.
    QByteArray Exchange(const LinkFrame &frame)
    {
        Send(frame);
        // Returns an empty array when no whole frame arrives within 5 seconds, which callers test
        // with isEmpty. Otherwise exactly one frame is taken, and further bytes stay in the socket
        // for the next read.
        if (!ServeUntil([&] { return socket.bytesAvailable() >= LinkFrame::Size; }, 5000))
            return {};
        return socket.read(LinkFrame::Size);
    }
    void Send(const LinkFrame &frame) { socket.write(frame.ToByteArray()); }
    QTcpSocket socket;
};

LinkFrame Command(int code)
{
    LinkFrame frame;
    frame.SetCommand(quint8(code));
    return frame;
}

} // namespace

class TestUnitSimulator final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<UnitSimulator> unit;

private Q_SLOTS:
    void init()
    {
        unit = std::make_unique<UnitSimulator>();
        QVERIFY(unit->Listen());
    }
    void cleanup() { unit.reset(); }

    void readReplyEchoesHeader()
    {
        RawClient client(unit->Port());
        LinkFrame request;
        request.Assign(QByteArray::fromHex("4503021100"));
        const QByteArray reply = client.Exchange(request);
        // The first five bytes of the reply must repeat the request; the entry itself is read from
        // the data after them.
        QCOMPARE(reply.left(5), QByteArray::fromHex("4503021100"));
        LinkFrame frame;
        frame.Assign(reply);
        QVERIFY(frame.DataUnitTableEntry() == unit->Record().router_address[2]);
    }

    void addressWriteNeedsItsCheckSum_data()
    {
        QTest::addColumn<quint32>("error");
        QTest::newRow("right sum is applied") << 0u;
        QTest::newRow("wrong sum is rejected") << 1u;
    }
    void addressWriteNeedsItsCheckSum()
    {
        QFETCH(quint32, error);
        auto store = std::make_unique<TControllersConfig>();
        store->set_hostname(u"novy-nazov");
        RawClient client(unit->Port());

        QVERIFY(!client.Exchange(Command(CommandOpenAddresses)).isEmpty());
        quint32 sum = 0;
        // The items go out in order, because the sum sent must cover the data of all items before
        // CheckSumItem. With error 1 the sum handed over is one too high.
        for (int item = 0; item < 13; ++item) {
            LinkFrame frame;
            FillWriteRequest(frame, *store, SectionAddresses, item, sum + error);
            if (item < CheckSumItem)
                sum += frame.DataSum(frame.length());
            QVERIFY(!client.Exchange(frame).isEmpty());
        }
        QVERIFY(!client.Exchange(Command(CommandClose)).isEmpty());

        // The unit answers every frame in both rows, so only the counters and the host name tell
        // whether the write took effect.
        QCOMPARE(unit->AppliedWrites(), error ? 0 : 1);
        QCOMPARE(unit->RejectedWrites(), error ? 1 : 0);
        QCOMPARE(unit->Record().hostname.Text(),
                 error ? QStringLiteral("lumivar-hala-a") : QStringLiteral("novy-nazov"));
    }

    void unclosedWriteIsDiscarded_data()
    {
        QTest::addColumn<bool>("reopen");
        QTest::newRow("connection closed") << false;
        QTest::newRow("another write opened") << true;
    }
    void unclosedWriteIsDiscarded()
    {
        QFETCH(bool, reopen);
        auto store = std::make_unique<TControllersConfig>();
        store->set_max_powers(0, 999);
        const quint16 before = unit->Record().max_powers[0];
        {
            // The block ends the client's life: its socket closes there, which in the first row is
            // what abandons the open write.
            RawClient client(unit->Port());
            QVERIFY(!client.Exchange(Command(CommandOpenLogger)).isEmpty());
            LinkFrame frame;
            FillWriteRequest(frame, *store, SectionLogger, 0, 0);
            QVERIFY(!client.Exchange(frame).isEmpty());
            // The second open abandons the first write. The write it starts is closed without
            // items, so one discarded write is expected in either row.
            if (reopen) {
                QVERIFY(!client.Exchange(Command(CommandOpenLogger)).isEmpty());
                QVERIFY(!client.Exchange(Command(CommandClose)).isEmpty());
            }
        }
        // The unit learns of the closed socket only while it is served, so the counters are read
        // after that.
        QVERIFY(ServeUntil([&] { return unit->OpenConnections() == 0; }));
        QCOMPARE(unit->DiscardedWrites(), 1);
        QCOMPARE(unit->Record().max_powers[0], before);
    }

    void servesSeveralConnectionsAtOnce()
    {
        unit->SetLatency(20);
        RawClient first(unit->Port());
        RawClient second(unit->Port());
        LinkFrame version;
        version.SetReadRequest(SectionVersion, 0);
        LinkFrame host;
        host.SetReadRequest(SectionAddresses, 0);
        // Both requests are sent before either is served, and they ask for different things, so a
        // reply given to the wrong connection would show below.
        first.Send(host);
        second.Send(version);
        QVERIFY(ServeUntil([&] {
            return first.socket.bytesAvailable() >= LinkFrame::Size &&
                   second.socket.bytesAvailable() >= LinkFrame::Size;
        }));
        LinkFrame reply;
        reply.Assign(first.socket.read(LinkFrame::Size));
        QCOMPARE(reply.DataText(), QStringLiteral("lumivar-hala-a"));
        reply.Assign(second.socket.read(LinkFrame::Size));
        QCOMPARE(reply.DataU8(0), quint8(2));
        QCOMPARE(unit->AcceptedConnections(), 2);
    }
};

QTEST_GUILESS_MAIN(TestUnitSimulator)
#include "TestUnitSimulator.moc"
