/*
 * Pins down the byte layout of link frames and the way their contents move to and from the
 * controller store. Expected frames are put together by hand from a five-byte header, the data and
 * a fill byte, and compared whole, so a stray byte anywhere fails the test. Requests are built in
 * a frame filled with 0xAA, which exposes bytes the code leaves untouched. Replies go the other
 * way: a prepared frame passes through StoreReadReply(), and the test looks at the fields of the
 * store's current slot.
 */
#include "ControllersConfig.h"
#include "Cp1250.h"
#include "IpAddressText.h"
#include "LinkCatalogue.h"
#include "LinkFrame.h"
#include "LinkTestSupport.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

#include <memory>

namespace {

// Takes int so that values such as 0xAA can stand in a braced list, where narrowing them to a
// signed char would not compile. Values are expected to lie in 0 to 255.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(char(v));
    return bytes;
}

// A whole frame: the header, the data bytes, and `fill` behind them.
QByteArray Frame(std::initializer_list<int> header, const QByteArray &data, int fill = 0xFF)
{
    // The header is 0x45, the section or command, the item, one further byte and the data length.
    // Writes and commands leave 0xFF behind the data, hence the default fill; read requests keep
    // the old bytes and are expected with 0xAA.
    QByteArray frame = Bytes(header) + data;
    frame.append(LinkFrame::Size - frame.size(), char(fill));
    return frame;
}

// A frame as a previous reply left it: every byte 0xAA.
LinkFrame UsedFrame()
{
    // The value differs from both 0 and 0xFF, so a byte that should have been cleared or padded
    // but was skipped stands out.
    LinkFrame frame;
    frame.Assign(QByteArray(LinkFrame::Size, char(0xAA)));
    return frame;
}

// Slot 5 of a store with a value in every field the writes carry.
std::unique_ptr<TControllersConfig> EditedStore()
{
    auto store = std::make_unique<TControllersConfig>();
    // The slot must be chosen first, because the setters below write to the current one. Its
    // number also turns up in the frames, as the list position 5.
    store->SetCurrentIndex(5);
    store->set_hostname(u"hala-a");
    store->set_cu_ip_addr_plain(u"10.0.0.5");
    store->set_location(u"Žilina – sklad");
    store->set_dali_address(7);
    // The two bytes differ, so a swapped byte order would be noticed.
    store->set_max_powers(3, 0x1234);
    store->set_active(1);
    store->set_router_address(2, {PackedIp(u"192.168.1.10"), 50004, 2, 9});
    store->set_router_routes(5, 0xBEEF);
    // Routes 81 and 144 are given values other than 0 on purpose: the write must send 0 for them
    // whatever the store holds.
    store->set_router_routes(81, 0xFFFF);
    store->set_router_routes(144, 0x0001);
    store->set_server_name(u"sk.pool.ntp.org");
    store->set_server_enebled(1);
    store->set_time_zone(-60);
    store->set_day_light_offset(-60);
    store->set_dlt_begin({2024, 3, 0, 5, 2, 30});
    store->set_clock_date(QDate(2016, 3, 15));
    store->set_clock_time(QTime(13, 45, 7));
    return store;
}

} // namespace

class TestLinkFrame final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void codePageMatchesSystemConverter()
    {
        // Each of the 256 byte values goes through both directions, so the two conversions must
        // also undo each other. Whether Qt knows this code page by name depends on how it was
        // built, hence the skip.
        QStringDecoder decoder("windows-1250");
        QStringEncoder encoder("windows-1250");
        if (!decoder.isValid() || !encoder.isValid())
            QSKIP("this Qt has no windows-1250 converter to compare with");
        for (int byte = 0; byte < 256; ++byte) {
            const char c = char(byte);
            const QString ours = FromCp1250(&c, 1);
            QCOMPARE(ours, decoder.decode(QByteArray(1, c)));
            QCOMPARE(ToCp1250(ours), QByteArray(1, c));
        }
    }

    void textField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fieldSize");
        QTest::addColumn<QByteArray>("data"); // up to the zero; 0xFF follows

        // The 14 letters and the zero take 15 bytes, so one byte of the 16-byte field keeps the
        // 0xFF fill.
        QTest::newRow("Slovak letters") << QStringLiteral("Ľúbica Šťastná") << 16
                                        << QByteArray::fromHex("bcfa62696361208a9d6173746ee100");
        QTest::newRow("dash and diacritics")
            << QStringLiteral("Žilina – sklad") << 32
            << QByteArray::fromHex("8e696c696e61209620736b6c616400");
        QTest::newRow("unrepresentable becomes ?")
            << QStringLiteral("Ω漢") << 16 << QByteArray("??\0", 3);
        // The emoji takes two UTF-16 units. Converting unit by unit would give two question marks
        // instead of one.
        QTest::newRow("surrogate pair is one character")
            << QStringLiteral("a\U0001F600b") << 16 << QByteArray("a?b\0", 4);
        // The explicit size brings the closing zero into the array; without it the constructor
        // would stop in front of that zero. Of the 21 letters 15 stay, as the last byte of the
        // field is reserved for the zero.
        QTest::newRow("cut to 15 bytes and zero")
            << QStringLiteral("abcdefghijklmnopqrstu") << 16 << QByteArray("abcdefghijklmno\0", 16);
        QTest::newRow("long field keeps 31")
            << QString(40, QLatin1Char('x')) << 32 << QByteArray(31, 'x') + QByteArray(1, '\0');
        QTest::newRow("empty is one zero") << QString() << 16 << QByteArray(1, '\0');
    }
    void textField()
    {
        QFETCH(QString, text);
        QFETCH(int, fieldSize);
        QFETCH(QByteArray, data);
        LinkFrame frame = UsedFrame();
        // BeginWrite() sets the header and comes before PutText(). The length in the header is the
        // size of the field, not of the text: an empty text still goes out with length 16.
        frame.BeginWrite(SectionAddresses, 0, quint8(fieldSize));
        frame.PutText(text, fieldSize);
        QCOMPARE(frame.ToByteArray(), Frame({0x45, 1, 0, 0, fieldSize}, data));
    }

    void replyText_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("text");
        // The letters behind the zero stand for leftovers of a longer text and must not show up.
        QTest::newRow("ends at the zero") << QByteArray("abc\0def", 7) << QStringLiteral("abc");
        QTest::newRow("no zero: whole data area")
            << QByteArray(32, 'y') << QString(32, QLatin1Char('y'));
        QTest::newRow("windows-1250")
            << QByteArray::fromHex("8e696c696e6100") << QStringLiteral("Žilina");
    }
    void replyText()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, text);
        LinkFrame frame = UsedFrame();
        // The header bytes, the length among them, are all 0x45, or 69. The text must still end at
        // its zero or after 32 bytes, so DataText() cannot be relying on that length.
        frame.Assign(QByteArray(LinkFrame::DataOffset, char(0x45)) + data);
        // Bytes behind a 32-byte text must not be read: they belong to no field.
        QCOMPARE(frame.DataText(), text);
    }

    void readRequest_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("item");
        QTest::addColumn<QByteArray>("bytes");
        // Sections 0, 1 and 5 clear data byte 0 and keep byte 3; 2, 3 and 4 the other way round.
        QTest::newRow("version") << 0 << 0 << Frame({0x45, 0, 0, 0xAA, 0}, Bytes({0}), 0xAA);
        QTest::newRow("addresses") << 1 << 12 << Frame({0x45, 1, 12, 0xAA, 0}, Bytes({0}), 0xAA);
        QTest::newRow("logger") << 2 << 64 << Frame({0x45, 2, 64, 0, 0}, {}, 0xAA);
        QTest::newRow("unit table") << 3 << 15 << Frame({0x45, 3, 15, 0, 0}, {}, 0xAA);
        QTest::newRow("routes") << 4 << 144 << Frame({0x45, 4, 144, 0, 0}, {}, 0xAA);
        QTest::newRow("clock") << 5 << 8 << Frame({0x45, 5, 8, 0xAA, 0}, Bytes({0}), 0xAA);
    }
    void readRequest()
    {
        QFETCH(int, section);
        QFETCH(int, item);
        QFETCH(QByteArray, bytes);
        // Starting from a used frame shows which bytes SetReadRequest() clears and which it leaves
        // as they were.
        LinkFrame frame = UsedFrame();
        frame.SetReadRequest(quint8(section), quint8(item));
        QCOMPARE(frame.ToByteArray(), bytes);
    }

    void commandFrame()
    {
        LinkFrame frame = UsedFrame();
        // The command code 0x82 takes the place of the section. Unlike a read request, a command
        // clears the rest of the header and fills the whole data area with 0xFF.
        frame.SetCommand(CommandEraseLog);
        QCOMPARE(frame.ToByteArray(), Frame({0x45, 0x82, 0, 0, 0}, {}));
    }

    void writeRequest_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("item");
        QTest::addColumn<bool>("unsetDate");
        QTest::addColumn<QByteArray>("bytes");

        // The length is given apart from the data because the two may differ: a host name of 7
        // bytes with its zero still travels as a 16-byte field.
        auto row = [](const char *name, int section, int item, int length, const QByteArray &data,
                      bool unsetDate = false) {
            QTest::newRow(name) << section << item << unsetDate
                                << Frame({0x45, section, item, 0, length}, data);
        };
        row("host name", 1, 0, 16, QByteArray("hala-a\0", 7));
        row("own address", 1, 1, 16, QByteArray("10.0.0.5\0", 9));
        row("empty mask", 1, 2, 16, Bytes({0}));
        // Numbers go low byte first: 50000 is 0xC350 and becomes 50 C3 00 00.
        row("constant 50000", 1, 6, 4, Bytes({0x50, 0xC3, 0, 0}));
        // This is the 23225 that writeRequest() passes in, 0x5AB9, and not a value taken from the
        // store.
        row("check sum", 1, 7, 4, Bytes({0xB9, 0x5A, 0, 0}));
        // The store holds 7 here, yet 63 is sent.
        row("DALI address always 63", 1, 8, 1, Bytes({63}));
        row("list position", 1, 9, 1, Bytes({5}));
        row("two bytes 0xFF", 1, 10, 2, {});
        row("four bytes 0xFF", 1, 11, 4, {});
        row("name", 1, 12, 32, QByteArray::fromHex("8e696c696e61209620736b6c616400"));
        row("power", 2, 3, 2, Bytes({0x34, 0x12}));
        row("logging switch", 2, 64, 2, Bytes({1, 0}));
        // The address bytes keep their written order, while 50004, or 0xC354, goes low byte first
        // as 54 C3.
        row("unit table entry", 3, 2, 8, Bytes({192, 168, 1, 10, 0x54, 0xC3, 2, 9}));
        row("route", 4, 5, 2, Bytes({0xEF, 0xBE}));
        row("controller route goes as 0", 4, 81, 2, Bytes({0, 0}));
        row("last controller route goes as 0", 4, 144, 2, Bytes({0, 0}));
        row("NTP server", 5, 0, 32, QByteArray("sk.pool.ntp.org\0", 16));
        row("NTP switch", 5, 1, 4, Bytes({1, 0, 0, 0}));
        // Negative numbers travel in two's complement: -60 is 0xFFFFFFC4.
        row("negative time zone", 5, 2, 4, Bytes({0xC4, 0xFF, 0xFF, 0xFF}));
        row("summer time switch", 5, 3, 4, Bytes({0, 0, 0, 0}));
        // Six 16-bit words, low byte first: 2024 is 0x07E8 and gives E8 07, then come month 3,
        // weekday 0, day 5, hour 2 and minute 30.
        row("weekday before day", 5, 5, 12, Bytes({0xE8, 7, 3, 0, 0, 0, 5, 0, 2, 0, 30, 0}));
        row("clock check sum", 5, 7, 4, Bytes({0xB9, 0x5A, 0, 0}));
        // Date and time use two decimal digits per byte, so the 15th is sent as 0x15 and not 0x0F.
        // After the first byte come day, month and the year without its century; the time word has
        // second, minute and hour.
        row("date word", 5, 8, 4, Bytes({0x02, 0x15, 0x03, 0x16}));
        row("unset date goes as 0", 5, 8, 4, Bytes({0, 0, 0, 0}), true);
        row("time word", 5, 9, 4, Bytes({0x00, 0x07, 0x45, 0x13}));
    }
    void writeRequest()
    {
        QFETCH(int, section);
        QFETCH(int, item);
        QFETCH(bool, unsetDate);
        QFETCH(QByteArray, bytes);
        auto store = EditedStore();
        // A default-constructed QDate is invalid, which is how the store holds an unset date.
        if (unsetDate)
            store->set_clock_date(QDate());
        LinkFrame frame = UsedFrame();
        FillWriteRequest(frame, *store, section, item, 23225);
        QCOMPARE(frame.ToByteArray(), bytes);
    }

    void readRepliesFillTheirFields()
    {
        // No slot is chosen, so the replies land in slot 0 of the new store, which is read back
        // below.
        auto store = std::make_unique<TControllersConfig>();
        auto reply = [&](int section, int item, const QByteArray &data) {
            LinkFrame frame = UsedFrame();
            frame.Assign(Frame({0x45, section, item, 0, 0}, data, 0));
            StoreReadReply(frame, *store, section, item);
        };
        reply(0, 0, Bytes({2, 7}));
        reply(1, 0, QByteArray("hala-a\0", 7));
        reply(1, 8, Bytes({7}));
        reply(1, 12, QByteArray::fromHex("8e696c696e61209620736b6c616400"));
        reply(2, 63, Bytes({0x34, 0x12}));
        reply(2, 64, Bytes({1, 0}));
        reply(3, 15, Bytes({192, 168, 1, 10, 0x54, 0xC3, 2, 9}));
        // Reading keeps the value of this route, although a write of the same item sends 0.
        reply(4, 144, Bytes({0xEF, 0xBE}));
        reply(5, 2, Bytes({0xC4, 0xFF, 0xFF, 0xFF}));
        reply(5, 6, Bytes({0, 0, 10, 0, 0, 0, 5, 0, 3, 0, 0, 0}));
        // A single reply to item 8 brings date and time together, 8 bytes in all, whereas writing
        // splits them between items 8 and 9.
        reply(5, 8, Bytes({0x02, 0x15, 0x03, 0x16, 0x00, 0x07, 0x45, 0x13}));

        const ControllerRecord &r = store->Record(0);
        QCOMPARE(r.version_major, quint8(2));
        QCOMPARE(r.version_minor, quint8(7));
        QCOMPARE(r.hostname.Text(), QStringLiteral("hala-a"));
        QCOMPARE(r.dali_address, quint8(7)); // kept as reported; written back as 63
        QCOMPARE(r.location.Text(), QStringLiteral("Žilina – sklad"));
        QCOMPARE(r.max_powers[63], quint16(0x1234));
        QCOMPARE(r.active, quint16(1));
        // The additional parentheses keep the preprocessor from taking the commas inside the
        // braces for macro argument separators.
        QVERIFY(r.router_address[15] == (UnitTableEntry{PackedIp(u"192.168.1.10"), 50004, 2, 9}));
        QCOMPARE(r.router_routes[144], quint16(0xBEEF));
        QCOMPARE(r.time_zone, -60);
        QVERIFY(r.dlt_end == (TransitionRule{0, 10, 0, 5, 3, 0}));
        QCOMPARE(r.clock_date, QDate(2016, 3, 15));
        QCOMPARE(r.clock_time, QTime(13, 45, 7));
    }

    // These items occur in the write sequence with a constant, a check sum, a position or plain
    // filler, so their replies have no field to go to.
    void unusedRepliesChangeNothing_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("item");
        QTest::newRow("constant") << 1 << 6;
        QTest::newRow("address check sum") << 1 << 7;
        QTest::newRow("list position") << 1 << 9;
        QTest::newRow("two bytes") << 1 << 10;
        QTest::newRow("four bytes") << 1 << 11;
        QTest::newRow("clock check sum") << 5 << 7;
    }
    void unusedRepliesChangeNothing()
    {
        QFETCH(int, section);
        QFETCH(int, item);
        auto store = EditedStore();
        // This has to be a copy; a reference would follow the store and compare the record with
        // itself.
        const ControllerRecord before = store->Record(5);
        LinkFrame frame;
        // The character '1' is 0x31, which matches neither the empty nor the edited fields, so a
        // reply stored by mistake would change something.
        frame.Assign(QByteArray(LinkFrame::Size, '1'));
        StoreReadReply(frame, *store, section, item);
        const ControllerRecord &after = store->Record(5);
        CompareAddressSection(after, before);
        CompareLoggerSection(after, before);
        CompareUnitTable(after, before);
        CompareRoutes(after, before);
        CompareClockSettings(after, before);
        QCOMPARE(after.version_major, before.version_major);
        QCOMPARE(after.dali_address, before.dali_address);
        QCOMPARE(after.clock_date, before.clock_date);
        QCOMPARE(after.clock_time, before.clock_time);
    }

    void ownAddressReplyMovesReferences()
    {
        auto store = std::make_unique<TControllersConfig>();
        const quint32 oldAddress = PackedIp(u"10.0.0.5");
        store->SetCurrentIndex(7);
        store->set_router_address(0, {oldAddress, 50004, 3, 0});
        store->set_router_address(1, {oldAddress, 0, UnitTableEntry::EmptyEntryIndex, 0});
        // Slot 3 must be current when the reply arrives, since StoreReadReply() is given no slot
        // number.
        store->SetCurrentIndex(3);
        store->set_cu_ip_addr_plain(u"10.0.0.5");

        LinkFrame frame;
        frame.Assign(Frame({0x45, 1, 1, 0, 0}, QByteArray("10.0.0.6\0", 9), 0));
        StoreReadReply(frame, *store, SectionAddresses, 1);

        QCOMPARE(store->cu_ip_addr(), QStringLiteral("10.0.0.6"));
        QCOMPARE(store->Record(7).router_address[0].address, PackedIp(u"10.0.0.6"));
        QCOMPARE(store->Record(7).router_address[1].address, oldAddress);
    }

    void clockReplyWithImpossibleDate()
    {
        auto store = std::make_unique<TControllersConfig>();
        // A time other than the one in the reply, so that the check below proves the time was
        // taken over despite the bad date.
        store->set_clock_time(QTime(8, 0));
        LinkFrame frame;
        // 31 February 2016, 13:45:07.
        frame.Assign(
            Frame({0x45, 5, 8, 0, 0}, Bytes({0, 0x31, 0x02, 0x16, 0, 0x07, 0x45, 0x13}), 0));
        StoreReadReply(frame, *store, SectionClock, 8);
        // Date and time are judged separately: the impossible date reads as 1 January 2015, and
        // the valid time is still stored.
        QCOMPARE(store->clock_date(), QDate(2015, 1, 1));
        QCOMPARE(store->clock_time(), QTime(13, 45, 7));

        // An hour of 25 is no time of day: the time stays.
        frame.Assign(Frame({0x45, 5, 8, 0, 0}, Bytes({0, 0x15, 0x03, 0x16, 0, 0, 0, 0x25}), 0));
        StoreReadReply(frame, *store, SectionClock, 8);
        // The other way round, the date is accepted although the hour is not, and 13:45:07 remains
        // from the first reply.
        QCOMPARE(store->clock_date(), QDate(2016, 3, 15));
        QCOMPARE(store->clock_time(), QTime(13, 45, 7));
    }
};

// The generated main() creates a QCoreApplication, so the tests run without a display. The moc
// output is included below because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestLinkFrame)
#include "TestLinkFrame.moc"
