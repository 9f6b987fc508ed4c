/*
 * Tries a range of IPv4 addresses on one port in parallel and collects the hosts that answer three
 * small reads. Start launches the workers, which draw offsets from a shared atomic counter, probe
 * one address at a time and record the results under a mutex. A timer on the owner's thread polls
 * for progress and for the workers' end, then Finish joins them and emits the last signals. Stop
 * and the destructor set one cancel flag, which the worker loop checks and each link client is
 * given. RunUnitScan wraps the same object in a local event loop for a caller that wants to wait.
 */
#include "UnitScan.h"

#include "ControllersConfig.h"
#include "FirmwareVersion.h"
#include "LinkCatalogue.h"
#include "LinkClient.h"
#include "LinkFrame.h"
#include "WorkerThreads.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <vector>

QString FoundUnit::VersionText() const
{
    return FirmwareVersionText(versionMajor, versionMinor);
}

namespace {

// A dotted address as the --host option takes it, as a number in the order addresses count.
std::optional<quint32> AddressNumber(const QString &text)
{
    // The format must be settled here: the loop below checks nothing, and toUInt gives 0 for a
    // group that is no number.
    if (text.isEmpty() || !TControllersConfig::IsValidIpText(text))
        return std::nullopt;
    quint32 number = 0;
    for (const QStringView group : QStringView(text).split(u'.'))
        number = number << 8 | group.toUInt();
    return number;
}

QString AddressText(quint32 number)
{
    return QHostAddress(number).toString();
}

// How often a running scan tells its progress at most, and how often the owner's thread looks
// whether the workers are done.
constexpr int ProgressMs = 100;
constexpr int EndPollMs = 5;

// The three items that tell a unit and name it, each asked for on its own as a read does.
struct ScanItem
{
    LinkSection section;
    quint8 item;
};
constexpr ScanItem ScanItems[] = {
    {SectionVersion, 0},   // version
    {SectionAddresses, 1}, // cu_ip_addr
    {SectionAddresses, 12} // location
};

} // namespace

std::optional<ScanRange> ScanRangeOf(const QString &from, const QString &to)
{
    const std::optional<quint32> first = AddressNumber(from);
    const std::optional<quint32> last = AddressNumber(to);
    if (!first || !last || *first > *last)
        return std::nullopt;
    return ScanRange{*first, *last};
}

std::optional<ScanRange> ParseScanRange(const QString &text)
{
    const qsizetype dash = text.indexOf(u'-');
    if (dash < 0)
        return ScanRangeOf(text, text);
    return ScanRangeOf(text.left(dash), text.mid(dash + 1));
}

class UnitScan::Private
{
public:
    Private(UnitScan *q, const ScanRange &range, quint16 port, const ScanOptions &options)
        : q(q), range(range), port(port), options(options)
    {}

    void WorkerLoop();
    // Whether a unit answers at the address; fills `unit` when it does.
    bool Probe(const QString &host, TControllersConfig &scratch, FoundUnit &unit);
    void Poll();
    void Finish();

    UnitScan *q;
    const ScanRange range;
    const quint16 port;
    const ScanOptions options;

    mutable std::mutex mutex;
    std::map<qint64, FoundUnit> found; // by address, guarded by mutex
    int done = 0;                      // guarded by mutex
    bool changed = false;              // guarded by mutex
    std::atomic<bool> cancel{false};
    // Next offset from range.from to hand out, not an address. It is wider than an address because
    // every worker steps it once more when it finds nothing left.
    std::atomic<qint64> next{0};

    WorkerThreads workers;
    QTimer poll;
    QDeadlineTimer nextProgress;
    // Never reset, so one object scans once; `running` goes back to false in Finish.
    bool started = false;
    bool running = false;
};

// Runs on a worker thread with a client of its own. The replies gather in record 0 of `scratch`,
// and `unit` is filled only after all three were received; a host that answers just one or two of
// them does not count.
bool UnitScan::Private::Probe(const QString &host, TControllersConfig &scratch, FoundUnit &unit)
{
    LinkTimeouts timeouts;
    timeouts.ConnectMs = options.connectMs;
    timeouts.ExchangeMs = options.replyMs;
    timeouts.ReplyRestMs = options.replyMs;
    LinkClient client(timeouts);
    client.SetCancel(&cancel);
    if (!client.Connect(host, port))
        return false;
    // The scratch store is reused for address after address, so values of the previous unit must
    // not stay in it.
    scratch.ClearRecord(0);
    scratch.SetCurrentIndex(0);
    LinkFrame frame;
    for (const ScanItem &item : ScanItems) {
        if (cancel.load())
            return false;
        frame.SetReadRequest(item.section, item.item);
        if (client.Exchange(frame) != ExchangeResult::Replied)
            return false;
        StoreReadReply(frame, scratch, item.section, item.item);
    }
    client.Disconnect();
    const ControllerRecord &record = scratch.Record(0);
    unit.host = host;
    unit.port = port;
    unit.ownAddress = record.cu_ip_addr.Text();
    unit.versionMajor = record.version_major;
    unit.versionMinor = record.version_minor;
    unit.name = record.location.Text();
    return true;
}

void UnitScan::Private::WorkerLoop()
{
    auto scratch = std::make_unique<TControllersConfig>();
    const qint64 count = range.Count();
    // fetch_add gives each offset to one worker only. With three addresses the workers get 0, 1
    // and 2, and whoever draws 3 or more leaves the loop.
    for (qint64 i = next.fetch_add(1); i < count && !cancel.load(); i = next.fetch_add(1)) {
        FoundUnit unit;
        // Probed without the lock, so a slow host does not hold up the other workers or the
        // owner's getters.
        const bool answered = Probe(AddressText(range.from + quint32(i)), *scratch, unit);
        const std::lock_guard lock(mutex);
        if (answered)
            found.emplace(i, unit);
        // Counts silent hosts and probes cut short by a cancel as well, so without a stop it ends
        // equal to the number of addresses.
        ++done;
        changed = true;
    }
}

void UnitScan::Private::Poll()
{
    if (!running)
        return;
    // The workers' end is seen through the count, not through a queued call: what they found
    // is then visibly theirs to hand over, to thread checkers too.
    if (workers.AllEnded()) {
        Finish();
        return;
    }
    // Only the signal is held back: `changed` stays set until the interval has passed.
    if (!nextProgress.hasExpired())
        return;
    nextProgress.setRemainingTime(ProgressMs);
    bool emitProgress = false;
    {
        const std::lock_guard lock(mutex);
        emitProgress = changed;
        changed = false;
    }
    // Emitted after the lock is released, because a slot may call AddressesDone or Found, which
    // take the same non-recursive mutex.
    if (emitProgress)
        Q_EMIT q->Progress();
}

void UnitScan::Private::Finish()
{
    if (!running)
        return;
    poll.stop();
    workers.Join();
    // Cleared before the signals, so their slots see the scan as ended. The last Progress is sent
    // without looking at `changed`, as addresses done since the previous interval may not have
    // been told yet.
    running = false;
    Q_EMIT q->Progress();
    Q_EMIT q->Finished();
}

UnitScan::UnitScan(const ScanRange &range, quint16 port, const ScanOptions &options,
                   QObject *parent)
    : QObject(parent), d(std::make_unique<Private>(this, range, port, options))
{}

UnitScan::~UnitScan()
{
    // The flag goes first so that Join waits only for the probes in hand. The workers use `d`, so
    // they must be gone before it is freed; no Finished is emitted on this way out.
    d->cancel.store(true);
    d->poll.stop();
    d->workers.Join();
}

void UnitScan::Start()
{
    if (d->started)
        return;
    d->started = true;
    d->running = true;
    // At least one thread, but no more than there are addresses: 10 addresses with a limit of 128
    // give 10 threads, a limit of 0 gives one, and an empty range gives none.
    const qint64 threadCount = std::min<qint64>(std::max(d->options.maxParallel, 1),
                                                std::max<qint64>(d->range.Count(), 0));
    // Even an empty scan ends through the event loop, so Finished comes after Start has returned,
    // as it does with workers.
    if (threadCount == 0) {
        QMetaObject::invokeMethod(
            this, [this] { d->Finish(); }, Qt::QueuedConnection);
        return;
    }
    connect(&d->poll, &QTimer::timeout, this, [this] { d->Poll(); });
    d->nextProgress.setRemainingTime(ProgressMs);
    // Poll cannot run before control is back in the event loop, so it does not meet the still
    // empty worker list, which would count as ended.
    d->poll.start(EndPollMs);
    d->workers.Start(int(threadCount), [this] { d->WorkerLoop(); });
}

void UnitScan::Stop()
{
    // Only asks: IsRunning stays true until Poll has seen the workers end.
    d->cancel.store(true);
}

bool UnitScan::IsRunning() const
{
    return d->running;
}

int UnitScan::AddressesDone() const
{
    const std::lock_guard lock(d->mutex);
    return d->done;
}

int UnitScan::AddressesTotal() const
{
    return int(d->range.Count());
}

QList<FoundUnit> UnitScan::Found() const
{
    const std::lock_guard lock(d->mutex);
    QList<FoundUnit> units;
    // The map is sorted by offset, so the order does not depend on which worker finished first.
    for (const auto &[offset, unit] : d->found)
        units.append(unit);
    return units;
}

QList<FoundUnit> RunUnitScan(const ScanRange &range, quint16 port, const ScanOptions &options,
                             const std::function<void(int done, int total)> &progress)
{
    UnitScan scan(range, port, options);
    QEventLoop loop;
    QObject::connect(&scan, &UnitScan::Progress, &loop, [&] {
        if (progress)
            progress(scan.AddressesDone(), scan.AddressesTotal());
    });
    QObject::connect(&scan, &UnitScan::Finished, &loop, &QEventLoop::quit);
    scan.Start();
    // Start leaves Finished to the event loop, so quit cannot come before exec and be lost.
    if (scan.IsRunning())
        loop.exec();
    return scan.Found();
}
