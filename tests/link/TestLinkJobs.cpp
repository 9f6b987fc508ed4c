#include "ControllersConfig.h"
#include "Cp1250.h"
#include "CtrlConfigThread.h"
#include "IpAddressText.h"
#include "LinkClient.h"
#include "LinkFrame.h"
#include "LinkJobs.h"
#include "LinkTestSupport.h"
#include "UnitSimulator.h"

#include <QElapsedTimer>
#include <QTest>

#include <memory>

namespace {

// These titles are compared with the recorded progress and with the section named in an outcome,
// so they must match the jobs' own texts letter for letter.
const QString Version = QStringLiteral("Verzia");
const QString Addresses = QStringLiteral("Adresy ethernet a DALI");
const QString UnitTable = QStringLiteral("Riadiace jednotky");
const QString Routes = QStringLiteral("Smerovacia tabuľka");
const QString Clock = QStringLiteral("Nastavenie a synchronizácia hodín");
const QString Logger = QStringLiteral("Nastavenie zaznamenávania");

// "title n / total" for every step of the given sections, as the progress display shows them.
QStringList ProgressSteps(const QList<QPair<QString, int>> &sections)
{
    // Numbers run from 1, not from 0: {{Addresses, 13}} gives 13 strings, from "Adresy ethernet a
    // DALI 1 / 13" to "Adresy ethernet a DALI 13 / 13". A section with a total of 0 adds nothing.
    QStringList steps;
    for (const auto &[title, total] : sections) {
        for (int n = 1; n <= total; ++n)
            steps.append(QStringLiteral("%1 %2 / %3").arg(title).arg(n).arg(total));
    }
    return steps;
}

QStringList ProgressSteps(const RecordingObserver &observer)
{
    // Uses the same pattern as the expected list above; the two must change together, or every
    // comparison of steps fails.
    QStringList steps;
    for (const auto &p : observer.progress)
        steps.append(QStringLiteral("%1 %2 / %3").arg(p.title).arg(p.number).arg(p.total));
    return steps;
}

LinkFrame FrameOf(const QByteArray &bytes)
{
    // Turns received bytes back into a frame, so that the tests can ask for code, item and data
    // instead of counting offsets.
    LinkFrame frame;
    frame.Assign(bytes);
    return frame;
}

QByteArray CommandFrame(int code)
{
    // Only the command is set. Comparing the whole result with a received frame therefore also
    // checks that nothing else was filled in.
    LinkFrame frame;
    frame.SetCommand(quint8(code));
    return frame.ToByteArray();
}

// "4:10,4:11" or "0x81:0".
QSet<UnitSimulator::FrameKind> Kinds(const QString &text)
{
    // Empty text gives an empty set, so no frame is silenced.
    QSet<UnitSimulator::FrameKind> kinds;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Base 0 lets the code be written as "0x81" (129) or "4"; a leading zero would make it
        // octal. The item is always decimal. Each part needs its colon, since the second half is
        // read without a check.
        const QStringList codeItem = part.split(QLatin1Char(':'));
        kinds.insert({codeItem[0].toInt(nullptr, 0), codeItem[1].toInt()});
    }
    return kinds;
}

// Values unlike the simulated unit's own, in the current record.
void FillEdited(TControllersConfig &store)
{
    // All setters below work on the store's current record, so the caller selects the slot
    // beforehand.
    store.set_hostname(u"sklad-zilina");
    store.set_cu_ip_addr(u"10.20.30.40");
    store.set_mask(u"255.255.0.0");
    store.set_gateway(u"10.20.0.1");
    store.set_dns(u"10.20.0.2");
    store.set_dns2(u"");
    // The letters and the dash outside ASCII make the text go through the code page conversion,
    // not just a plain copy.
    store.set_location(u"Sklad Žilina – rampa č. 2");
    store.set_dali_address(7);
    for (int i = 0; i < LuminaireCount; ++i)
        store.set_max_powers(i, quint16(1000 + i));
    store.set_active(0);
    for (int j = 0; j < UnitTableSize; ++j)
        store.set_router_address(j, {PackedIp(u"10.20.30.1") + quint32(j), quint16(50004 + j),
                                     quint8(j), quint8(j * 3)});
    // Source 17 gets 0xF011. The high bits keep each value away from zero, so zeros found in the
    // unit after a write cannot be copies of these.
    for (int s = 0; s < RouteSourceCount; ++s)
        store.set_router_routes(s, quint16(0xF000 | s));
    store.set_server_name(u"time.example.sk");
    store.set_server_enebled(0);
    store.set_time_zone(60);
    store.set_dst_dlt_change(0);
    store.set_day_light_offset(-30);
    store.set_dlt_begin({2025, 4, 6, 1, 1, 15});
    store.set_dlt_end({2025, 9, 5, 2, 23, 55});
    // The clock tests compare the unit's clock with exactly this date and time; change them
    // together.
    store.set_clock_date(QDate(2024, 3, 15));
    store.set_clock_time(QTime(13, 45, 7));
}

} // namespace

// QtTest calls init() before each test function and each data row, and cleanup() after it, so
// nothing set on the unit, the store or the client carries over to the next case.
class TestLinkJobs final : public QObject
{
    Q_OBJECT

private:
    // Answers only while this thread serves it, so a test that waits for the worker has to do so
    // through ServeUntil().
    std::unique_ptr<UnitSimulator> unit;
    std::unique_ptr<TControllersConfig> store;
    std::unique_ptr<LinkClient> client;
    // Shared by both observers, which keep a pointer to it. A test that runs a second job and
    // wants to compare its steps alone must clear it first.
    QStringList events;
    std::unique_ptr<RecordingObserver> list;
    std::unique_ptr<RecordingObserver> editor;
    std::unique_ptr<TCtrlConfigThread> worker;

    // The slot the jobs work on unless a test selects another. An address write also sends this
    // number to the unit as its position.
    static constexpr int Current = 3;

    // Connects if needed, hands the job over and serves the unit until its end step is done.
    bool RunJob(int code)
    {
        // A finished job leaves the client disconnected, so a second RunJob() in the same test
        // connects anew.
        if (!client->IsConnected() && !client->Connect(QStringLiteral("127.0.0.1"), unit->Port()))
            return false;
        // Refused while another job is running, and after Stop().
        if (!worker->RequestJob(client.get(), code))
            return false;
        // True means only that the worker became idle in time. A job that broke off gives true as
        // well; whether it succeeded is in Outcome().
        return ServeUntil([&] { return !worker->IsBusy(); });
    }

    // Needs a job that has ended: last() must not be called on an empty list.
    const JobOutcome &Outcome() const { return list->outcomes.last(); }

    QStringList AllSteps() const
    {
        // The list comes before the editor both at the start and at the end. Jobs that break off
        // or do nothing must give the same four steps.
        return {QStringLiteral("list started"), QStringLiteral("editor started"),
                QStringLiteral("list finished"), QStringLiteral("editor finished")};
    }

private Q_SLOTS:
    void init()
    {
        unit = std::make_unique<UnitSimulator>();
        QVERIFY(unit->Listen());
        store = std::make_unique<TControllersConfig>();
        // Marks the unit tables of all slots as empty, so the only references a read could rename
        // are those a test puts there itself. The loop leaves the last slot selected, hence the
        // return to Current after it.
        for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
            store->SetCurrentIndex(slot);
            for (int j = 0; j < UnitTableSize; ++j)
                store->set_router_address(j, {0, 0, UnitTableEntry::EmptyEntryIndex, 0});
        }
        store->SetCurrentIndex(Current);
        LinkTimeouts timeouts;
        // One second is how long an unanswered item holds a job up.
        // lateReplyDoesNotShiftLaterItems() relies on its 1500 ms delay being longer than this.
        timeouts.ExchangeMs = 1000;
        timeouts.ReplyRestMs = 1000;
        client = std::make_unique<LinkClient>(timeouts);
        events.clear();
        // The client has to exist by now, because the list observer is given its pointer; both
        // observers have to exist before Attach().
        list = std::make_unique<RecordingObserver>(QStringLiteral("list"), &events, client.get());
        editor = std::make_unique<RecordingObserver>(QStringLiteral("editor"), &events);
        worker = std::make_unique<TCtrlConfigThread>();
        worker->Attach(list.get(), editor.get(), store.get());
    }

    void cleanup()
    {
        // The worker goes first because it was handed pointers to the observers, the client and
        // the store. The flags are read before the observers holding them are deleted.
        worker.reset();
        QVERIFY(!list->offThread);
        QVERIFY(!editor->offThread);
        list.reset();
        editor.reset();
        client.reset();
        unit.reset();
        store.reset();
    }

    void readAllFillsCurrentRecord()
    {
        // The read replaces this address with the unit's own. Slot 5 names it twice, once as a
        // used entry for slot 3 and once with the empty index, so the last checks can tell a
        // followed reference from an entry left alone.
        const quint32 oldAddress = PackedIp(u"10.9.9.9");
        store->set_cu_ip_addr_plain(u"10.9.9.9");
        store->SetCurrentIndex(5);
        store->set_router_address(0, {oldAddress, 50004, Current, 0});
        store->set_router_address(1, {oldAddress, 0, UnitTableEntry::EmptyEntryIndex, 0});
        // The job fills the current record, so the slot must be selected again before it starts.
        store->SetCurrentIndex(Current);
        unit->SetClock(QDateTime(QDate(2024, 6, 12), QTime(10, 20, 30)));

        QVERIFY(RunJob(JobReadAll));

        QCOMPARE(events, AllSteps());
        QVERIFY(list->clientCameBack);
        QVERIFY(!client->IsConnected());
        QVERIFY(Outcome().completed);
        QCOMPARE(Outcome().unansweredItems, 0);
        QCOMPARE(Outcome().job, int(JobReadAll));
        QCOMPARE(editor->outcomes.size(), 1);
        // One request goes out per step: 1 + 13 + 16 + 145 + 9 + 65 = 249, the frame count checked
        // below.
        QCOMPARE(ProgressSteps(*list), ProgressSteps({{Version, 1},
                                                      {Addresses, 13},
                                                      {UnitTable, 16},
                                                      {Routes, 145},
                                                      {Clock, 9},
                                                      {Logger, 65}}));

        const QList<QByteArray> &frames = unit->ReceivedFrames();
        QCOMPARE(frames.size(), 249);
        QList<QPair<int, int>> order;
        // Sections are not read in the order of their codes: the logger, section 2, comes last.
        for (const auto &[section, total] :
             QList<QPair<int, int>>{{0, 1}, {1, 13}, {3, 16}, {4, 145}, {5, 9}, {2, 65}}) {
            for (int item = 0; item < total; ++item)
                order.append({section, item});
        }
        for (int i = 0; i < frames.size(); ++i) {
            QCOMPARE(FrameOf(frames[i]).mark(), quint8(0x45));
            QCOMPARE(qMakePair(int(FrameOf(frames[i]).code()), int(FrameOf(frames[i]).item())),
                     order[i]);
        }
        // The worker's buffer starts all zero, and a read of the unit table keeps the data area
        // the previous reply (the name) left in it.
        QCOMPARE(frames[0], QByteArray::fromHex("4500000000") + QByteArray(32, '\0'));
        // Frame 0 is the version and frames 1 to 13 are the addresses, so frame 14 is the first
        // unit-table request. The name has 27 characters of one byte each, and 5 zeros fill it up
        // to 32.
        QByteArray name = ToCp1250(u"Hala A – vstup, južná brána");
        name.append(32 - name.size(), '\0');
        QCOMPARE(frames[14].mid(LinkFrame::DataOffset), name);

        const ControllerRecord &read = store->Record(Current);
        const ControllerRecord &source = unit->Record();
        QCOMPARE(read.version_major, quint8(2));
        QCOMPARE(read.version_minor, quint8(7));
        QCOMPARE(read.dali_address, source.dali_address);
        CompareAddressSection(read, source);
        CompareUnitTable(read, source);
        CompareRoutes(read, source);
        CompareClockSettings(read, source);
        CompareLoggerSection(read, source);
        // A failed check inside a Compare function returns only from that function, so the test
        // has to stop itself here.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(read.clock_date, QDate(2024, 6, 12));
        // The unit's clock runs on during the job, so a minute is allowed instead of an exact
        // match.
        QVERIFY(read.clock_time >= QTime(10, 20, 30) && read.clock_time < QTime(10, 21, 30));

        // The unit's new own address follows into the tables that referred to it.
        QCOMPARE(store->Record(5).router_address[0].address, PackedIp(source.cu_ip_addr.View()));
        QCOMPARE(store->Record(5).router_address[1].address, oldAddress);
    }

    void writeJobSendsItsFrames_data()
    {
        // frameCount covers the write alone, with its opening and closing frames: 1 + 13 + 1 = 15
        // for addresses, 1 + 16 + 145 + 1 = 163 for routing. Erasing the log is a single frame
        // with no steps.
        QTest::addColumn<int>("job");
        QTest::addColumn<int>("frameCount");
        QTest::addColumn<int>("opening");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("readBack"); // the steps of the read that checks the write
        QTest::newRow("addresses")
            << int(JobWriteAddresses) << 15 << 0x80 << ProgressSteps({{Addresses, 13}})
            << ProgressSteps({{Addresses, 13}});
        QTest::newRow("routing") << int(JobWriteRouting) << 163 << 0x83
                                 << ProgressSteps({{UnitTable, 16}, {Routes, 145}})
                                 << ProgressSteps({{UnitTable, 16}, {Routes, 145}});
        // The clock write has one step more than the read that checks it, 10 against 9.
        QTest::newRow("clock") << int(JobWriteClock) << 12 << 0x84 << ProgressSteps({{Clock, 10}})
                               << ProgressSteps({{Clock, 9}});
        QTest::newRow("logger") << int(JobWriteLogger) << 67 << 0x81
                                << ProgressSteps({{Logger, 65}}) << ProgressSteps({{Logger, 65}});
        QTest::newRow("erase log")
            << int(JobEraseLog) << 1 << 0x82 << QStringList() << QStringList();
    }
    void writeJobSendsItsFrames()
    {
        QFETCH(int, job);
        QFETCH(int, frameCount);
        QFETCH(int, opening);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, readBack);
        FillEdited(*store);

        QVERIFY(RunJob(job));

        QCOMPARE(events, AllSteps());
        QVERIFY(Outcome().completed);
        QCOMPARE(ProgressSteps(*list), steps + readBack);
        const QList<QByteArray> &frames = unit->ReceivedFrames();
        // Each read-back step is one more frame: 15 + 13 = 28 for addresses.
        QCOMPARE(frames.size(), frameCount + readBack.size());
        QCOMPARE(frames.first(), CommandFrame(opening));
        QCOMPARE(unit->RejectedWrites(), 0);
        // Erasing opens no write, so there is no closing frame to look for and nothing to compare.
        if (job == JobEraseLog) {
            QCOMPARE(unit->EraseCount(), 1);
            QCOMPARE(unit->AppliedWrites(), 0);
            return;
        }
        // The closing frame comes before the read-back starts: for addresses it is frame 14, and
        // frames 15 to 27 read the section again.
        QCOMPARE(frames[frameCount - 1], CommandFrame(CommandClose));
        QCOMPARE(unit->AppliedWrites(), 1);
        QCOMPARE(unit->EraseCount(), 0);
        QCOMPARE(Outcome().check, JobOutcome::WriteCheck::Verified);

        const ControllerRecord &written = unit->Record();
        const ControllerRecord &edited = store->Record(Current);
        switch (job) {
        case JobWriteAddresses:
            CompareAddressSection(written, edited);
            // The edited record holds 7, yet the unit receives 63: this write does not send the
            // store's DALI address.
            QCOMPARE(written.dali_address, quint8(63));
            QCOMPARE(unit->Position(), quint8(Current));
            break;
        case JobWriteRouting:
            CompareUnitTable(written, edited);
            // Only sources 0 to 80 carry the edited routes. Those from 81 on arrive as zero,
            // although FillEdited() gave them other values.
            CompareRoutes(written, edited, 81);
            for (int s = 81; s < RouteSourceCount; ++s)
                QCOMPARE(written.router_routes[s], quint16(0));
            break;
        case JobWriteClock:
            CompareClockSettings(written, edited);
            QCOMPARE(unit->Clock().date(), QDate(2024, 3, 15));
            QVERIFY(unit->Clock().time() >= QTime(13, 45, 7));
            QVERIFY(unit->Clock().time() < QTime(13, 46, 7));
            break;
        case JobWriteLogger:
            CompareLoggerSection(written, edited);
            break;
        }
    }

    void addressWriteOfEmptyTexts()
    {
        // Slot 5 has had no texts set, and its number differs from Current, so the position check
        // below shows that the selected slot is what is sent.
        store->SetCurrentIndex(5);
        store->set_dali_address(7);

        QVERIFY(RunJob(JobWriteAddresses));

        const QList<QByteArray> &frames = unit->ReceivedFrames();
        QCOMPARE(frames.size(), 15 + 13); // the write and its read-back
        // Six fields of a zero and fifteen 0xFF, and the bytes of 50000.
        QCOMPARE(FrameOf(frames[8]).item(), quint8(7));
        // Six fields give 6 × 15 × 255 = 22950; 50000 is 0xC350, whose bytes add 195 + 80 = 275;
        // together 23225. Frame 0 opens the write, so item n is frame n + 1.
        QCOMPARE(FrameOf(frames[8]).DataU32(0), 23225u);
        QCOMPARE(FrameOf(frames[9]).DataU8(0), quint8(63));
        QCOMPARE(FrameOf(frames[10]).DataU8(0), quint8(5));
        QCOMPARE(unit->AppliedWrites(), 1);
        QCOMPARE(unit->Position(), quint8(5));
    }

    void clockWriteCheckSum_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDate>("unitDate");
        QTest::addColumn<bool>("timeSet");
        QTest::newRow("date and time") << QDate(2024, 3, 15) << QDate(2024, 3, 15) << true;
        // No date tells the unit to keep its clock running: the time sent is not taken either.
        QTest::newRow("unset date keeps the unit's clock") << QDate() << QDate(2023, 7, 1) << false;
    }
    void clockWriteCheckSum()
    {
        QFETCH(QDate, date);
        QFETCH(QDate, unitDate);
        QFETCH(bool, timeSet);
        FillEdited(*store);
        store->set_clock_date(date);
        // Six in the morning is well before the 13:45:07 sent, so the later time check tells a
        // clock that was set from one that kept running.
        unit->SetClock(QDateTime(QDate(2023, 7, 1), QTime(6, 0)));

        QVERIFY(RunJob(JobWriteClock));

        const QList<QByteArray> &frames = unit->ReceivedFrames();
        QCOMPARE(frames.size(), 12 + 9); // the write and its read-back
        quint32 sum = 0;
        int counted = 0;
        // Items 0 to 6 are frames 1 to 7. Their used bytes, 72 in all, are added up here and
        // compared with the sum that item 7 carries in frame 8.
        for (int item = 0; item < 7; ++item) {
            const LinkFrame frame = FrameOf(frames[1 + item]);
            sum += frame.DataSum(frame.length());
            counted += frame.length();
        }
        QCOMPARE(counted, 72);
        QCOMPARE(FrameOf(frames[8]).DataU32(0), sum);
        QCOMPARE(unit->AppliedWrites(), 1);
        QCOMPARE(unit->Clock().date(), unitDate);
        // The two sides are compared as booleans: with a date the time must have been taken,
        // without one it must not.
        QCOMPARE(unit->Clock().time() >= QTime(13, 45, 7), timeSet);
    }

    void unknownJobRunsOnlyStartAndEnd()
    {
        // Code 4 leads to no work, yet the observers are still called, the outcome counts as
        // completed and the connection is closed.
        QVERIFY(RunJob(4));
        QCOMPARE(events, AllSteps());
        QVERIFY(Outcome().completed);
        QCOMPARE(Outcome().job, 4);
        QVERIFY(list->progress.isEmpty());
        QVERIFY(!client->IsConnected());
        // The worker can be idle before the unit has noticed the disconnect. Waiting for it makes
        // sure that a frame sent earlier would have been seen by the next check.
        QVERIFY(ServeUntil([&] { return unit->OpenConnections() == 0; }));
        QVERIFY(unit->ReceivedFrames().isEmpty());
    }

    void unansweredReadLeavesFieldAlone()
    {
        // A value the unit does not supply, so that finding it afterwards proves the field was not
        // overwritten.
        store->set_router_routes(17, 0x1234);
        unit->SetSilent({{SectionRoutes, 17}});

        QVERIFY(RunJob(JobReadAll));

        QVERIFY(Outcome().completed);
        QCOMPARE(Outcome().unansweredItems, 1);
        // Still 249: the silent request is received once and not repeated. The neighbours 16 and
        // 18 then show that no later reply was taken for the missing one.
        QCOMPARE(unit->ReceivedFrames().size(), 249);
        const ControllerRecord &read = store->Record(Current);
        QCOMPARE(read.router_routes[17], quint16(0x1234));
        QCOMPARE(read.router_routes[16], unit->Record().router_routes[16]);
        QCOMPARE(read.router_routes[18], unit->Record().router_routes[18]);
        CompareLoggerSection(read, unit->Record());
    }

    void unansweredInARow_data()
    {
        QTest::addColumn<int>("job");
        QTest::addColumn<QString>("silent");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<QString>("section");
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("frames");
        // Items count from 0 in frames but from 1 in the outcome, so the third silent item, 12, is
        // reported as 13. The frames end there: 1 + 13 + 16 + 13 = 43.
        QTest::newRow("read stops at the third")
            << int(JobReadAll) << QStringLiteral("4:10,4:11,4:12") << false << Routes << 13
            << 1 + 13 + 16 + 13;
        QTest::newRow("write stops and is never closed")
            << int(JobWriteRouting) << QStringLiteral("4:10,4:11,4:12") << false << Routes << 13
            << 1 + 16 + 13;
        // The opening frame is the first of the three misses, so the job stops at the second
        // logger item after 3 frames, not at the third.
        QTest::newRow("opening frame counts")
            << int(JobWriteLogger) << QStringLiteral("0x81:0,2:0,2:1") << false << Logger << 2 << 3;
        // Item 12 is answered, which starts the count again. Three items are missing in total, but
        // never three in a row, and the read goes on to its end.
        QTest::newRow("a reply in between goes on")
            << int(JobReadAll) << QStringLiteral("4:10,4:11,4:13") << true << QString() << -1
            << 249;
    }
    void unansweredInARow()
    {
        QFETCH(int, job);
        QFETCH(QString, silent);
        QFETCH(bool, completed);
        QFETCH(QString, section);
        QFETCH(int, item);
        QFETCH(int, frames);
        unit->SetSilent(Kinds(silent));

        QVERIFY(RunJob(job));

        QCOMPARE(events, AllSteps());
        QCOMPARE(Outcome().completed, completed);
        QCOMPARE(Outcome().reason,
                 completed ? JobOutcome::StopReason::None : JobOutcome::StopReason::NoAnswer);
        QCOMPARE(Outcome().section, section);
        QCOMPARE(Outcome().item, item);
        // Holds for all rows: they silence three frames each and differ only in whether these
        // follow one another.
        QCOMPARE(Outcome().unansweredItems, 3);
        QCOMPARE(unit->ReceivedFrames().size(), frames);
        // A write that stops early never sends its closing frame, so the unit applies none of it.
        QCOMPARE(unit->AppliedWrites(), 0);
        QVERIFY(!client->IsConnected());
    }

    void lateReplyDoesNotShiftLaterItems()
    {
        // Item 12 of the addresses is the name. Its reply comes after 1500 ms, when the client has
        // already given up at 1000 ms.
        unit->SetLate(1500, {{SectionAddresses, 12}});
        // Before the first unit-table request, give the late name reply time to come.
        list->onProgress = [&](const QString &title, int number) {
            if (title == UnitTable && number == 1) {
                QElapsedTimer waited;
                waited.start();
                QVERIFY(ServeUntil([&] { return waited.elapsed() > 1700; }));
            }
        };

        QVERIFY(RunJob(JobReadAll));

        QVERIFY(Outcome().completed);
        QCOMPARE(Outcome().unansweredItems, 1);
        // The read went on over a new connection, which the late reply cannot reach.
        QCOMPARE(unit->AcceptedConnections(), 2);
        QCOMPARE(unit->ReceivedFrames().size(), 249);
        const ControllerRecord &read = store->Record(Current);
        // The store's name was empty before the read and stays so: the late text must not turn up
        // here or in a later field.
        QCOMPARE(read.location.Text(), QString());
        QCOMPARE(read.hostname.Text(), unit->Record().hostname.Text());
        CompareUnitTable(read, unit->Record());
        CompareRoutes(read, unit->Record());
        CompareClockSettings(read, unit->Record());
        CompareLoggerSection(read, unit->Record());
    }

    void droppedConnectionStopsJobAndWorkerStaysReady()
    {
        // Version and addresses take 14 frames, so the 20th is the sixth unit-table request, which
        // the outcome reports as item 6.
        unit->SetDisconnectAfter(20);

        QVERIFY(RunJob(JobReadAll));

        QCOMPARE(events, AllSteps());
        QVERIFY(!Outcome().completed);
        QCOMPARE(Outcome().reason, JobOutcome::StopReason::ConnectionLost);
        QCOMPARE(Outcome().section, UnitTable);
        QCOMPARE(Outcome().item, 6);
        QVERIFY2(Outcome().detail.startsWith(
                     QStringLiteral("Spojenie s jednotkou 127.0.0.1:%1 sa prerušilo: ")
                         .arg(unit->Port())),
                 qPrintable(Outcome().detail));
        // What came before the loss is kept.
        QCOMPARE(store->hostname(), unit->Record().hostname.Text());

        // Zero turns the disconnecting off. Frames and events are cleared too, so that the checks
        // below count the second read alone.
        unit->SetDisconnectAfter(0);
        unit->ClearReceivedFrames();
        events.clear();
        QVERIFY(RunJob(JobReadAll));
        QCOMPARE(events, AllSteps());
        QVERIFY(Outcome().completed);
        QCOMPARE(unit->ReceivedFrames().size(), 249);
        CompareLoggerSection(store->Record(Current), unit->Record());
    }

    void jobWithoutConnectionStopsAtOnce()
    {
        // Asks the worker directly, because RunJob() would connect first. The job fails at its
        // very first step but still goes through the usual start and end.
        QVERIFY(worker->RequestReadAll(client.get()));
        QVERIFY(ServeUntil([&] { return !worker->IsBusy(); }));
        QCOMPARE(events, AllSteps());
        QCOMPARE(Outcome().reason, JobOutcome::StopReason::ConnectionLost);
        QCOMPARE(Outcome().section, Version);
        QCOMPARE(Outcome().item, 1);
        QCOMPARE(Outcome().detail, QStringLiteral("Spojenie s jednotkou nie je nadviazané."));
    }

    void requestWhileBusyIsRefused()
    {
        unit->SetLatency(2);
        QVERIFY(client->Connect(QStringLiteral("127.0.0.1"), unit->Port()));
        QVERIFY(worker->RequestReadAll(client.get()));
        // The unit is not served between the two requests, so the read cannot have finished when
        // this one arrives.
        QVERIFY(!worker->RequestJob(client.get(), JobEraseLog));
        QVERIFY(ServeUntil([&] { return !worker->IsBusy(); }));
        QCOMPARE(unit->EraseCount(), 0);
        // One set of steps only: the refused job must not reach the observers.
        QCOMPARE(events, AllSteps());

        // The next job, once the first has ended, runs as usual.
        QVERIFY(RunJob(JobEraseLog));
        QCOMPARE(unit->EraseCount(), 1);
        QCOMPARE(list->outcomes.size(), 2);
    }

    void stopCompletesRunningJob()
    {
        unit->SetLatency(2);
        QVERIFY(client->Connect(QStringLiteral("127.0.0.1"), unit->Port()));
        QVERIFY(worker->RequestReadAll(client.get()));
        // Waits for some progress, so that Stop() comes in the middle of the read and not before
        // it.
        QVERIFY(ServeUntil([&] { return list->progress.size() >= 10; }));

        // The read runs to its end inside this call. The unit is served from this thread, so
        // Stop() has to keep events going while it waits; a plain blocking wait would leave the
        // remaining requests unanswered.
        worker->Stop();

        QVERIFY(worker->isFinished());
        QCOMPARE(events, AllSteps());
        QVERIFY(Outcome().completed);
        QCOMPARE(list->progress.size(), 249);
        QCOMPARE(unit->ReceivedFrames().size(), 249);
        QVERIFY(!client->IsConnected());
        // Stopping is final: the worker takes no more jobs afterwards.
        QVERIFY(!worker->RequestJob(client.get(), JobReadAll));
    }
};

// Gives the tests an event loop without a GUI. The moc output is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestLinkJobs)
#include "TestLinkJobs.moc"
