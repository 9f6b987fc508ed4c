#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// A control unit found by a scan.
struct FoundUnit
{
    QString host; // the address it answered at
    quint16 port = 0;
    QString ownAddress; // cu_ip_addr, as the unit gives it
    quint8 versionMajor = 0;
    quint8 versionMinor = 0;
    QString name; // location
    // As lines of text give it: "3.007".
    QString VersionText() const;
};

// A range of IPv4 addresses, both ends included, packed as numbers.
struct ScanRange
{
    quint32 from = 0;
    quint32 to = 0;
    qint64 Count() const { return qint64(to) - qint64(from) + 1; }
};

inline constexpr qint64 MaxScanAddresses = 1024;

// "FROM" or "FROM-TO" with dotted addresses (four numbers 0 to 255, as a unit's address is
// written), FROM <= TO; nullopt otherwise. The count limit is the caller's to check.
std::optional<ScanRange> ParseScanRange(const QString &text);
std::optional<ScanRange> ScanRangeOf(const QString &from, const QString &to);

struct ScanOptions
{
    // Not a configuration job: a host that does not take the connection or answer each
    // request within these is no unit.
    int connectMs = 1000;
    int replyMs = 1000;
    int maxParallel = 128;
};

// Looks for units on every address of a range at one port, many at a time, on worker threads;
// the owner's thread never blocks. Reads only what tells a unit and names it: the version, the
// unit's own address and its name.
class UnitScan final : public QObject
{
    Q_OBJECT

public:
    UnitScan(const ScanRange &range, quint16 port, const ScanOptions &options = {},
             QObject *parent = nullptr);
    ~UnitScan() override; // stops and waits
    Q_DISABLE_COPY_MOVE(UnitScan)

    void Start();
    // No further address is tried; Finished follows when the addresses being tried are done.
    void Stop();
    bool IsRunning() const;

    int AddressesDone() const;
    int AddressesTotal() const;
    // The units found so far, in address order.
    QList<FoundUnit> Found() const;

Q_SIGNALS:
    void Progress();
    void Finished();

private:
    class Private;
    std::unique_ptr<Private> d;
};

// Scans to the end on the calling thread's event loop (lumivar-cli). `progress` is called as
// addresses are done (at most every 100 ms) and once at the end.
QList<FoundUnit> RunUnitScan(const ScanRange &range, quint16 port, const ScanOptions &options = {},
                             const std::function<void(int done, int total)> &progress = {});
