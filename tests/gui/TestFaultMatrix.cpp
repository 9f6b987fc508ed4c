// Every job of the window against a simulated unit that misbehaves at one frame: the connection
// dropped, a reply that never comes, comes late or stops half-way, a refused connection. Each
// time the job ends, the window is usable again, the record holds what was really read and
// nothing else, the user is told, and the next job against a healthy unit works.

#include "ControllersConfig.h"
#include "IpAddressText.h"
#include "LinkClient.h"
#include "LinkFrame.h"
#include "LinkJob.h"
#include "UnitSimulator.h"
#include "WindowDriver.h"
#include "WireSections.h"

#include <QLabel>
#include <QTabWidget>
#include <QTcpServer>
#include <QTest>

#include <algorithm>

namespace {

using FrameKind = UnitSimulator::FrameKind;

enum Fault
{
    Dropped,  // the unit closes the connection when the frame arrives, without answering it
    Silent,   // the frame gets no reply
    Late,     // its reply comes after the exchange has given up, while the next request waits
    CutShort, // its reply stops after 20 bytes
    Refused,  // nothing listens on the unit's port
};

// Past the exchange's limit and before the next exchange's limit ends.
constexpr int LateMs = 2000;

// The unit's clock when a row begins; a time read from it lies within minutes of this.
const QDateTime UnitClock(QDate(2031, 5, 17), QTime(10, 20, 30));

// Short names of the sections for row names.
const char *SectionLabel(int code)
{
    switch (code) {
    case SectionVersion:
        return "version";
    case SectionAddresses:
        return "addresses";
    case SectionUnitTable:
        return "units";
    case SectionRoutes:
        return "routes";
    case SectionClock:
        return "clock";
    case SectionLogger:
        return "logger";
    }
    return "?";
}

// One frame a job sends: the item's section and number as the progress display shows them,
// or an opening, closing or erase command (no section, item -1).
struct JobFrame
{
    FrameKind kind;
    QString section;
    int item = -1;
    QString label;
};

// The frames of a job in the order it sends them.
QList<JobFrame> FramesOf(int job)
{
    const JobSteps steps = StepsOfJob(job);
    if (job == JobEraseLog)
        return {{{steps.opening, 0}, QString(), -1, QStringLiteral("erase command")}};
    QList<JobFrame> frames;
    if (steps.writes)
        frames.append({{steps.opening, 0}, QString(), -1, QStringLiteral("opening")});
    for (const WireSection &section : steps.Sections()) {
        const int total = steps.writes ? section.itemsWritten : section.itemsRead;
        for (int item = 0; item < total; ++item)
            frames.append({{section.code, item},
                           section.title.toString(),
                           item + 1,
                           QStringLiteral("%1 %2/%3")
                               .arg(QLatin1String(SectionLabel(section.code)))
                               .arg(item + 1)
                               .arg(total)});
    }
    if (steps.writes)
        frames.append({{CommandClose, 0}, QString(), -1, QStringLiteral("closing")});
    return frames;
}

const char *JobName(int job)
{
    switch (job) {
    case JobReadAll:
        return "read";
    case JobWriteAddresses:
        return "write addresses";
    case JobWriteRouting:
        return "write routing";
    case JobWriteClock:
        return "write clock";
    case JobWriteLogger:
        return "write logger";
    case JobEraseLog:
        return "erase log";
    }
    return "?";
}

int PageOf(int job)
{
    switch (job) {
    case JobWriteRouting:
        return EditorPages::Routing;
    case JobWriteClock:
        return EditorPages::Clock;
    case JobWriteLogger:
    case JobEraseLog:
        return EditorPages::Logger;
    }
    return EditorPages::Addresses;
}

EditorSection SectionOf(int job)
{
    switch (job) {
    case JobWriteRouting:
        return RoutingSection;
    case JobWriteClock:
        return ClockSection;
    case JobWriteLogger:
        return LoggerSection;
    }
    return AddressesSection;
}

// Copies into `to` what the read of one item stores from the unit's record `from`.
void TakeReadItem(ControllerRecord &to, const ControllerRecord &from, const FrameKind &kind)
{
    const int i = kind.item;
    switch (kind.code) {
    case SectionVersion:
        to.version_major = from.version_major;
        to.version_minor = from.version_minor;
        break;
    case SectionAddresses:
        switch (i) {
        case 0:
            to.hostname = from.hostname;
            break;
        case 1:
            to.cu_ip_addr = from.cu_ip_addr;
            break;
        case 2:
            to.mask = from.mask;
            break;
        case 3:
            to.gateway = from.gateway;
            break;
        case 4:
            to.dns = from.dns;
            break;
        case 5:
            to.dns2 = from.dns2;
            break;
        case 8:
            to.dali_address = from.dali_address;
            break;
        case 12:
            to.location = from.location;
            break;
        }
        break;
    case SectionUnitTable:
        to.router_address[i] = from.router_address[i];
        break;
    case SectionRoutes:
        to.router_routes[i] = from.router_routes[i];
        break;
    case SectionClock:
        switch (i) {
        case 0:
            to.server_name = from.server_name;
            break;
        case 1:
            to.server_enebled = from.server_enebled;
            break;
        case 2:
            to.time_zone = from.time_zone;
            break;
        case 3:
            to.dst_dlt_change = from.dst_dlt_change;
            break;
        case 4:
            to.day_light_offset = from.day_light_offset;
            break;
        case 5:
            to.dlt_begin = from.dlt_begin;
            break;
        case 6:
            to.dlt_end = from.dlt_end;
            break;
        case 8:
            to.clock_date = from.clock_date;
            to.clock_time = from.clock_time;
            break;
        }
        break;
    case SectionLogger:
        if (i < LuminaireCount)
            to.max_powers[i] = from.max_powers[i];
        else
            to.active = from.active;
        break;
    }
}

// What a complete write of the job leaves in the unit's record `unit`, from the window's `sent`.
void TakeWrittenSection(ControllerRecord &unit, const ControllerRecord &sent, int job)
{
    switch (job) {
    case JobWriteAddresses:
        unit.hostname = sent.hostname;
        unit.cu_ip_addr = sent.cu_ip_addr;
        unit.mask = sent.mask;
        unit.gateway = sent.gateway;
        unit.dns = sent.dns;
        unit.dns2 = sent.dns2;
        unit.location = sent.location;
        unit.dali_address = TControllersConfig::FixedDaliAddress;
        break;
    case JobWriteRouting:
        for (int j = 0; j < UnitTableSize; ++j)
            unit.router_address[j] = sent.router_address[j];
        // Controller sources are not kept on the unit: they go as 0.
        for (int s = 0; s < RouteSourceCount; ++s)
            unit.router_routes[s] = s <= 80 ? sent.router_routes[s] : 0;
        break;
    case JobWriteClock:
        unit.server_name = sent.server_name;
        unit.server_enebled = sent.server_enebled;
        unit.time_zone = sent.time_zone;
        unit.dst_dlt_change = sent.dst_dlt_change;
        unit.day_light_offset = sent.day_light_offset;
        unit.dlt_begin = sent.dlt_begin;
        unit.dlt_end = sent.dlt_end;
        unit.clock_date = sent.clock_date;
        unit.clock_time = sent.clock_time;
        break;
    case JobWriteLogger:
        for (int i = 0; i < LuminaireCount; ++i)
            unit.max_powers[i] = sent.max_powers[i];
        unit.active = sent.active;
        break;
    }
}

// Names of the fields that differ.
QStringList Differences(const ControllerRecord &a, const ControllerRecord &b)
{
    QStringList differ;
    const auto check = [&differ](bool same, const QString &name) {
        if (!same)
            differ << name;
    };
    check(a.version_major == b.version_major, QStringLiteral("version_major"));
    check(a.version_minor == b.version_minor, QStringLiteral("version_minor"));
    check(a.dali_address == b.dali_address, QStringLiteral("dali_address"));
    check(a.ip_port == b.ip_port, QStringLiteral("ip_port"));
    check(a.ip_address.View() == b.ip_address.View(), QStringLiteral("ip_address"));
    check(a.cu_ip_addr.View() == b.cu_ip_addr.View(), QStringLiteral("cu_ip_addr"));
    check(a.mask.View() == b.mask.View(), QStringLiteral("mask"));
    check(a.gateway.View() == b.gateway.View(), QStringLiteral("gateway"));
    check(a.dns.View() == b.dns.View(), QStringLiteral("dns"));
    check(a.dns2.View() == b.dns2.View(), QStringLiteral("dns2"));
    check(a.hostname.View() == b.hostname.View(), QStringLiteral("hostname"));
    check(a.location.View() == b.location.View(), QStringLiteral("location"));
    for (int i = 0; i < LuminaireCount; ++i)
        check(a.max_powers[i] == b.max_powers[i], QStringLiteral("max_powers[%1]").arg(i));
    check(a.active == b.active, QStringLiteral("active"));
    for (int j = 0; j < UnitTableSize; ++j)
        check(a.router_address[j] == b.router_address[j],
              QStringLiteral("router_address[%1]").arg(j));
    for (int s = 0; s < RouteSourceCount; ++s)
        check(a.router_routes[s] == b.router_routes[s], QStringLiteral("router_routes[%1]").arg(s));
    check(a.server_name.View() == b.server_name.View(), QStringLiteral("server_name"));
    check(a.server_enebled == b.server_enebled, QStringLiteral("server_enebled"));
    check(a.time_zone == b.time_zone, QStringLiteral("time_zone"));
    check(a.dst_dlt_change == b.dst_dlt_change, QStringLiteral("dst_dlt_change"));
    check(a.day_light_offset == b.day_light_offset, QStringLiteral("day_light_offset"));
    check(a.dlt_begin == b.dlt_begin, QStringLiteral("dlt_begin"));
    check(a.dlt_end == b.dlt_end, QStringLiteral("dlt_end"));
    check(a.clock_date == b.clock_date, QStringLiteral("clock_date"));
    check(a.clock_time == b.clock_time, QStringLiteral("clock_time"));
    return differ;
}

// Slot 0 as the window knew the unit before: every field unlike the simulated unit's.
void FillPreviousUnit(TControllersConfig &store, quint16 port)
{
    store.SetCurrentIndex(0);
    store.set_ip_address(u"127.0.0.1");
    store.set_ip_port(port);
    store.set_version_major(9);
    store.set_version_minor(9);
    store.set_dali_address(5);
    store.set_hostname(u"stara-jednotka");
    store.set_cu_ip_addr_plain(u"10.9.9.9");
    store.set_mask(u"255.0.0.0");
    store.set_gateway(u"10.9.9.1");
    store.set_dns(u"10.9.9.2");
    store.set_dns2(u"10.9.9.3");
    store.set_location(u"Predošlá jednotka – sklad");
    for (int i = 0; i < LuminaireCount; ++i)
        store.set_max_powers(i, quint16(500 + i));
    store.set_active(0);
    for (int j = 0; j < UnitTableSize; ++j)
        store.set_router_address(
            j, {PackedIp(u"10.8.0.1") + quint32(j), quint16(40000 + j), quint8(j + 1), quint8(7)});
    for (int s = 0; s < RouteSourceCount; ++s)
        store.set_router_routes(s, quint16(0x8000 | s));
    store.set_server_name(u"stary.ntp.sk");
    // NTP on: the date and time page then keeps the date and time it shows.
    store.set_server_enebled(1);
    store.set_time_zone(120);
    store.set_dst_dlt_change(0);
    store.set_day_light_offset(30);
    store.set_dlt_begin({2019, 1, 1, 1, 1, 1});
    store.set_dlt_end({2019, 2, 2, 2, 2, 2});
    store.set_clock_date(QDate(2019, 1, 2));
    store.set_clock_time(QTime(1, 2, 3));
}

// A port on which nothing listens.
quint16 ClosedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The error messages shown so far (questions have other captions).
QList<TErrorDlg::Question> Errors()
{
    QList<TErrorDlg::Question> errors;
    for (const TErrorDlg::Question &question : TErrorDlg::AnsweredQuestions()) {
        if (question.caption == QStringLiteral("Chyba"))
            errors.append(question);
    }
    return errors;
}

// Starts the job as a user does, from the page that belongs to it.
void StartJob(WindowDriver &w, int job)
{
    switch (job) {
    case JobReadAll:
        w.Click("ButtonRead");
        break;
    case JobEraseLog:
        TErrorDlg::SetNextAnswer(TErrorDlg::ResultOk); // the red confirmation
        w.Click("ButtonEraseLogData");
        break;
    default:
        w.Click("ButtonWrite");
        break;
    }
}

// Runs `action`, which starts one job, and serves the event loop until the job's end step has
// run: every step of the worker is served at once, so a read takes as long as its exchanges.
template <typename Action> bool RunJob(WindowDriver &w, Action action)
{
    QSignalSpy running(w.List(), &TControllersFrame::JobRunning);
    action();
    const auto ended = [&running] {
        for (const QList<QVariant> &signal : running) {
            if (!signal.at(0).toBool())
                return true;
        }
        return false;
    };
    while (!ended()) {
        if (!running.wait(60000))
            return false;
    }
    return true;
}

} // namespace

class TestFaultMatrix final : public QObject
{
    Q_OBJECT

    UnitSimulator *unit = nullptr;

    void AddRows(int job, Fault fault, const QList<int> &frameNumbers)
    {
        const QList<JobFrame> frames = FramesOf(job);
        static const char *const faultNames[] = {"dropped at", "silent", "late", "cut short",
                                                 "refused"};
        for (int number : frameNumbers) {
            const int k = number < 0 ? int(frames.size()) + 1 + number : number;
            QTest::addRow("%s, %s frame %d (%s)", JobName(job), faultNames[fault], k,
                          qPrintable(frames.at(k - 1).label))
                << job << int(fault) << k;
        }
    }

    // The controls a job locks are all back, and the connection is closed.
    static void CheckWindowIsBack(WindowDriver &w)
    {
        QVERIFY(!w.Busy());
        QVERIFY(w.Find<QTabWidget>("PageControl")->isEnabled());
        for (const char *button : {"ButtonAddRead", "ButtonRead", "ButtonWrite",
                                   "ButtonEraseLogData", "ButtonMoveDown", "ButtonDelete"})
            QVERIFY2(w.Find<QPushButton>(button)->isEnabled(), button);
        QVERIFY(!w.Find<QLabel>("LabelTableName")->isVisible());
        QVERIFY(!w.List()->Client()->IsConnected());
    }

    // What a read leaves in the record: the unit's value for every answered frame, the value
    // the record held before for every other one. The time read from the running clock is
    // taken from `actual` once it is found plausible.
    ControllerRecord ExpectedAfterRead(const ControllerRecord &before,
                                       const ControllerRecord &actual, const QList<bool> &answered)
    {
        ControllerRecord unitNow = unit->Record();
        unitNow.clock_date = UnitClock.date();
        const qint64 clockRan = UnitClock.time().secsTo(actual.clock_time);
        unitNow.clock_time = clockRan >= 0 && clockRan < 600 ? actual.clock_time : UnitClock.time();
        ControllerRecord expected = before;
        const QList<JobFrame> frames = FramesOf(JobReadAll);
        for (int i = 0; i < frames.size(); ++i) {
            if (answered.at(i))
                TakeReadItem(expected, unitNow, frames.at(i).kind);
        }
        return expected;
    }

private Q_SLOTS:
    void init()
    {
        unit = new UnitSimulator(this);
        QVERIFY(unit->Listen(QHostAddress::LocalHost, 0));
        const int exchangeMs = WindowDriver::TestTimeouts().ExchangeMs;
        QVERIFY(LateMs > exchangeMs && LateMs < 2 * exchangeMs);
        unit->SetClock(UnitClock);
        // Unlike the record the window starts from (NTP on there).
        unit->Unit().set_server_enebled(0);
    }
    void cleanup()
    {
        delete unit;
        unit = nullptr;
    }

    void faultEndsJobCleanly_data()
    {
        QTest::addColumn<int>("job");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("frame");

        // Read: the first and last frame, both sides of every section boundary, and a middle.
        AddRows(JobReadAll, Dropped, {1, 2, 14, 15, 30, 31, 100, 175, 176, 184, 185, 249});
        AddRows(JobReadAll, Silent, {1, 8, 22, 103, 180, 217});
        AddRows(JobReadAll, Late, {14});
        AddRows(JobReadAll, CutShort, {20});
        AddRows(JobReadAll, Refused, {1});

        // Writes: the opening frame, the first and the last item, the closing frame (negative
        // numbers count from the end); the routing write also across its two sections.
        AddRows(JobWriteAddresses, Dropped, {1, 2, 9, -2, -1});
        AddRows(JobWriteAddresses, Silent, {5});
        AddRows(JobWriteAddresses, Late, {4});
        AddRows(JobWriteAddresses, CutShort, {14});
        AddRows(JobWriteAddresses, Refused, {1});
        AddRows(JobWriteRouting, Dropped, {1, 2, 17, 18, -2, -1});
        AddRows(JobWriteRouting, Silent, {9, 90});
        AddRows(JobWriteRouting, Late, {17});
        AddRows(JobWriteRouting, CutShort, {18});
        AddRows(JobWriteRouting, Refused, {1});
        AddRows(JobWriteClock, Dropped, {1, 2, 10, -2, -1});
        AddRows(JobWriteClock, Silent, {-1});
        AddRows(JobWriteClock, Late, {2});
        AddRows(JobWriteClock, CutShort, {11});
        AddRows(JobWriteClock, Refused, {1});
        AddRows(JobWriteLogger, Dropped, {1, 2, -2, -1});
        AddRows(JobWriteLogger, Silent, {1, 34});
        AddRows(JobWriteLogger, Late, {-2});
        AddRows(JobWriteLogger, CutShort, {66});
        AddRows(JobWriteLogger, Refused, {1});
        AddRows(JobEraseLog, Dropped, {1});
        AddRows(JobEraseLog, Silent, {1});
        AddRows(JobEraseLog, Late, {1});
        AddRows(JobEraseLog, Refused, {1});
    }
    void faultEndsJobCleanly()
    {
        QFETCH(int, job);
        QFETCH(int, fault);
        QFETCH(int, frame);
        const QList<JobFrame> frames = FramesOf(job);
        const JobFrame &faulty = frames.at(frame - 1);
        const bool read = job == JobReadAll;

        WindowDriver w;
        QVERIFY(w.WaitShown());
        const quint16 port = fault == Refused ? ClosedPort() : unit->Port();
        FillPreviousUnit(w.Store(), port);
        w.SelectLine(0);
        ShowEditorPage(w, PageOf(job));
        const ControllerRecord before = w.Store().Record(0);
        const ControllerRecord unitBefore = unit->Record();

        switch (Fault(fault)) {
        case Dropped:
            unit->SetDisconnectAfter(frame);
            break;
        case Silent:
            unit->SetSilent({faulty.kind});
            break;
        case Late:
            unit->SetLate(LateMs, {faulty.kind});
            break;
        case CutShort:
            unit->SetShortReply({faulty.kind});
            break;
        case Refused:
            break;
        }

        if (fault == Refused) {
            StartJob(w, job); // the connection fails before any job starts
            QCOMPARE(w.JobsFinished(), 0);
        } else {
            QVERIFY(RunJob(w, [&] { StartJob(w, job); }));
        }

        // The user is told once, and what.
        QTRY_COMPARE(Errors().size(), 1);
        const QString told = Errors().constFirst().lines.join(u'\n');
        switch (Fault(fault)) {
        case Dropped:
            QVERIFY2(told.contains(QStringLiteral("sa prerušilo")), qPrintable(told));
            QVERIFY2(told.contains(QStringLiteral("Úloha nebola dokončená.")), qPrintable(told));
            if (faulty.item > 0)
                QVERIFY2(told.contains(QStringLiteral("v časti „%1“, položka %2")
                                           .arg(faulty.section)
                                           .arg(faulty.item)),
                         qPrintable(told));
            else
                QVERIFY2(!told.contains(QStringLiteral("položka")), qPrintable(told));
            break;
        case Silent:
        case Late:
        case CutShort:
            QVERIFY2(told.contains(read ? QStringLiteral("neodpovedala na 1 položku")
                                        : QStringLiteral("nepotvrdila 1 položku zápisu")),
                     qPrintable(told));
            break;
        case Refused:
            QVERIFY2(
                told.contains(QStringLiteral("Nepodarilo sa pripojiť k 127.0.0.1:%1").arg(port)),
                qPrintable(told));
            break;
        }

        CheckWindowIsBack(w);
        if (QTest::currentTestFailed())
            return;

        // The job sent nothing after a lost connection. A write first reads what the unit holds
        // for its history, over a connection of its own that the unit drops as well.
        const int priorRead =
            read ? 0 : std::min(frame, StepsOfJob(JobReadAll).Items(StepsOfJob(job).SectionBits()));
        if (fault == Dropped)
            QCOMPARE(unit->ReceivedFrames().size(), priorRead + frame);
        if (fault == Refused)
            QCOMPARE(unit->AcceptedConnections(), 0);

        const ControllerRecord &after = w.Store().Record(0);
        if (read) {
            // Dropped: everything before the frame was read. Otherwise only the frame went
            // unanswered.
            QList<bool> answered(frames.size(), true);
            for (int i = 0; i < frames.size(); ++i) {
                const int number = i + 1;
                if (fault == Refused || (fault == Dropped && number >= frame) ||
                    (fault != Dropped && number == frame))
                    answered[i] = false;
            }
            QCOMPARE(Differences(after, ExpectedAfterRead(before, after, answered)), QStringList());
        } else {
            // A write reads the record and changes nothing in it.
            QCOMPARE(Differences(after, before), QStringList());
            // A unit applies a write only once its closing frame has come after all items.
            const bool completed = fault != Dropped && fault != Refused;
            ControllerRecord unitExpected = unitBefore;
            if (completed)
                TakeWrittenSection(unitExpected, before, job);
            QCOMPARE(Differences(unit->Record(), unitExpected), QStringList());
            if (job == JobEraseLog) {
                QCOMPARE(unit->EraseCount(), completed ? 1 : 0);
            } else {
                QCOMPARE(unit->AppliedWrites(), completed ? 1 : 0);
                // The read that checks a completed write asks for the faulty item too (all
                // but the clock's write-only time): a unit that leaves it unanswered leaves the
                // write unverified.
                const bool readBackFails =
                    completed && faulty.kind.code < 0x80 &&
                    !(faulty.kind.code == SectionClock && faulty.kind.item == 9);
                if (readBackFails)
                    QVERIFY2(told.contains(QStringLiteral("sa nepodarilo overiť")),
                             qPrintable(told));
                // "Zapísať" keeps its red frame for a section the unit did not take.
                const bool unwritten = !completed || readBackFails;
                QCOMPARE(w.Site().IsUnwritten(0, SectionOf(job)), unwritten);
                if (fault != Refused) // shown again by the refresh at the job's end
                    QCOMPARE(w.Find<QWidget>("PanelWrite")->isVisible(), unwritten);
            }
        }

        // The next job against a healthy unit works.
        unit->SetDisconnectAfter(0);
        unit->SetSilent({});
        unit->SetLate(0);
        unit->SetShortReply({});
        if (fault == Refused)
            w.Type("EditPort", QString::number(unit->Port()));
        const ControllerRecord beforeNext = w.Store().Record(0);
        const ControllerRecord unitBeforeNext = unit->Record();
        const int erasedBefore = unit->EraseCount();
        int errorsBefore = 0;
        QVERIFY(RunJob(w, [&] {
            StartJob(w, job);
            errorsBefore = int(Errors().size());
        }));
        QCoreApplication::processEvents(); // a message would be shown now
        QCOMPARE(Errors().size(), errorsBefore);
        CheckWindowIsBack(w);
        if (read) {
            const ControllerRecord &now = w.Store().Record(0);
            QCOMPARE(Differences(
                         now, ExpectedAfterRead(beforeNext, now, QList<bool>(frames.size(), true))),
                     QStringList());
        } else if (job == JobEraseLog) {
            QCOMPARE(unit->EraseCount(), erasedBefore + 1);
        } else {
            ControllerRecord unitExpected = unitBeforeNext;
            TakeWrittenSection(unitExpected, beforeNext, job);
            QCOMPARE(Differences(unit->Record(), unitExpected), QStringList());
            QVERIFY(!w.Site().IsUnwritten(0, SectionOf(job)));
        }
    }
};

QTEST_MAIN(TestFaultMatrix)
#include "TestFaultMatrix.moc"
