/*
 * Runs one or more simulated control units in one process, set up from the command line. The unit
 * count, the listen address, the configuration file and the log are settled first; then each unit
 * in turn is created, given its configuration and behaviour, and set listening, and at last the
 * event loop serves them all. A value that fails a check, or an address that cannot be listened
 * on, ends the process through Fail. The units share the log file, while each holds its own copy
 * of the configuration.
 */
#include "ConfigurationFile.h"
#include "ControllersConfig.h"
#include "UnitPort.h"
#include "UnitSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QHostAddress>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Units of one process: consecutive addresses, each with its connections on the one thread.
constexpr int MaxUnits = 1024;

// Does not return, so the code after a failed check can rely on the condition. `std::exit` skips
// the destructors of main's local objects; exit code 2 marks the failure.
void Fail(const QString &text)
{
    std::fprintf(stderr, "lumivar-unit-sim: %s\n", qPrintable(text));
    std::exit(2);
}

int Number(const QString &text, const QString &option)
{
    bool ok = false;
    // Base 0 reads C-style prefixes: 0x80 gives 128, and a leading zero means octal, so 010 gives
    // 8. Empty text and numbers too large for an int clear `ok`, so a returned value is zero or
    // more.
    const int value = text.toInt(&ok, 0);
    if (!ok || value < 0)
        Fail(QStringLiteral("--%1: not a number: %2").arg(option, text));
    return value;
}

// "S:I[,S:I...]"; S may be a command code such as 0x80, whose item is 0.
QSet<UnitSimulator::FrameKind> FrameKinds(const QString &text, const QString &option)
{
    QSet<UnitSimulator::FrameKind> kinds;
    // Empty parts are skipped, so an empty text gives an empty set, which --late depends on when
    // --late-items is missing.
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList codeItem = part.split(QLatin1Char(':'));
        if (codeItem.size() > 2)
            Fail(QStringLiteral("--%1: expected SECTION:ITEM, got %2").arg(option, part));
        // "1:8,0x80" gives the kinds {1, 8} and {128, 0}; a kind named twice is held once.
        const int code = Number(codeItem[0], option);
        const int item = codeItem.size() == 2 ? Number(codeItem[1], option) : 0;
        // Code and item are one byte each in a frame, so a larger number could never match one.
        if (code > 0xFF || item > 0xFF)
            Fail(QStringLiteral("--%1: out of range: %2").arg(option, part));
        kinds.insert({code, item});
    }
    return kinds;
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt's own event dispatcher rather than GLib's: GLib wakes its loop through an extra write
    // whenever a socket's notifier is switched on or off, as happens with every reply sent, which
    // at many units answering at once costs more than the replies themselves.
    qputenv("QT_NO_GLIB", "1");
    // Created after the variable is set, because Qt chooses its event dispatcher when the
    // application object is made.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lumivar-unit-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A simulated Lumivar control unit: answers the 37-byte frames over TCP."));
    parser.addHelpOption();
    const QString defaultListen = QStringLiteral("127.0.0.1:%1").arg(DefaultUnitPort);
    const QCommandLineOption listen(
        QStringLiteral("listen"),
        QStringLiteral("Address and port (default %1; port 0 takes a free one).")
            .arg(defaultListen),
        QStringLiteral("ADDR:PORT"), defaultListen);
    const QCommandLineOption latency(QStringLiteral("latency"),
                                     QStringLiteral("Wait MS before every reply."),
                                     QStringLiteral("MS"));
    const QCommandLineOption silent(QStringLiteral("silent"),
                                    QStringLiteral("No reply to these items (S may be a command "
                                                   "code like 0x80)."),
                                    QStringLiteral("S:I[,S:I...]"));
    const QCommandLineOption late(QStringLiteral("late"), QStringLiteral("Replies come MS late."),
                                  QStringLiteral("MS"));
    const QCommandLineOption lateItems(QStringLiteral("late-items"),
                                       QStringLiteral("Only these items' replies come late."),
                                       QStringLiteral("S:I[,S:I...]"));
    const QCommandLineOption shortReply(QStringLiteral("short-reply"),
                                        QStringLiteral("Replies to these items stop after 20 "
                                                       "bytes."),
                                        QStringLiteral("S:I[,S:I...]"));
    const QCommandLineOption disconnectAfter(
        QStringLiteral("disconnect-after"),
        QStringLiteral("Drop a connection when its N-th frame arrives."), QStringLiteral("N"));
    const QCommandLineOption logFile(QStringLiteral("log"),
                                     QStringLiteral("Write every frame and reply in hex to FILE."),
                                     QStringLiteral("FILE"));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Firmware version the unit reports."),
                                     QStringLiteral("MAJOR.MINOR"));
    const QCommandLineOption config(
        QStringLiteral("config"),
        QStringLiteral("Start with the configuration of one slot of a .ccf file (see --slot)."),
        QStringLiteral("FILE.ccf"));
    // The default lets the value be read as a number without the option, while `isSet` still tells
    // whether it was given.
    const QCommandLineOption slot(QStringLiteral("slot"),
                                  QStringLiteral("Slot of --config to start with (default 0)."),
                                  QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption count(
        QStringLiteral("count"),
        QStringLiteral("Start N units on consecutive addresses from ADDR on, all at PORT (default "
                       "1); with --config, unit i starts with slot --slot + i of the file when it "
                       "holds a unit (an address), otherwise as the sample unit named "
                       "\"Jednotka i+1\" with its listen address as its own."),
        QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption ignoreWrites(
        QStringLiteral("ignore-writes"),
        QStringLiteral("Answer every write item but keep nothing of a write."));
    const QCommandLineOption ignoreItems(
        QStringLiteral("ignore-items"),
        QStringLiteral("Keep writes except these items (S:I, section and item)."),
        QStringLiteral("S:I[,S:I...]"));
    const QCommandLineOption moveOnAddressChange(
        QStringLiteral("move-on-address-change"),
        QStringLiteral("Stop listening once an address write changes the unit's own address, "
                       "as a real unit moves to its new address."));
    parser.addOptions({listen, latency, silent, late, lateItems, shortReply, disconnectAfter,
                       logFile, version, config, slot, count, ignoreWrites, ignoreItems,
                       moveOnAddressChange});
    // Ends the program itself on --help and on unknown options, so the code below sees only
    // options declared above.
    parser.process(app);

    const int units = Number(parser.value(count), QStringLiteral("count"));
    if (units < 1 || units > MaxUnits)
        Fail(QStringLiteral("--count: 1 to %1 units").arg(MaxUnits));

    const QString where = parser.value(listen);
    // The last colon separates the port, since an IPv6 address has colons of its own: "::1:5000"
    // splits into "::1" and 5000.
    const qsizetype colon = where.lastIndexOf(QLatin1Char(':'));
    const QHostAddress address(where.left(colon));
    // A missing colon gives -1, so an address without a port is refused below.
    const int port = colon < 0 ? -1 : Number(where.mid(colon + 1), QStringLiteral("listen"));
    if (address.isNull() || port < 0 || port > 65535)
        Fail(QStringLiteral("--listen: expected ADDR:PORT, got %1").arg(where));
    bool isIpv4 = false;
    const quint32 firstAddress = address.toIPv4Address(&isIpv4);
    if (units > 1 && (!isIpv4 || quint64(firstAddress) + quint64(units - 1) > 0xFFFFFFFFu))
        Fail(QStringLiteral("--count: needs an IPv4 address with room for %1 after it").arg(units));

    // The default slot does not count as set, so only a --slot actually given asks for --config.
    if (parser.isSet(slot) && !parser.isSet(config))
        Fail(QStringLiteral("--slot: needs --config"));
    // The file is read once; each unit takes its own slot of it.
    auto file = std::make_unique<TControllersConfig>();
    // Without --config both numbers stay 0 and no unit takes anything from `file`.
    int firstSlot = 0;
    int slotsRead = 0;
    if (parser.isSet(config)) {
        firstSlot = Number(parser.value(slot), QStringLiteral("slot"));
        // Checked against the store's size before the file is read; what the file really holds is
        // checked after it.
        if (firstSlot >= TControllersConfig::SlotCount) {
            Fail(
                QStringLiteral("--slot: slots are 0 to %1").arg(TControllersConfig::SlotCount - 1));
        }
        const ReadConfigurationResult read = ReadConfiguration(*file, parser.value(config));
        if (!read.ok)
            Fail(QStringLiteral("--config: %1").arg(read.error));
        // Only the first slot has to be in the file. Later units that run past its end start from
        // the sample instead.
        if (firstSlot >= read.slotsRead) {
            Fail(QStringLiteral("--config: %1 holds no slot %2")
                     .arg(parser.value(config))
                     .arg(firstSlot));
        }
        slotsRead = read.slotsRead;
    }

    // Declared before the simulators and so destroyed after them, as they keep a plain pointer to
    // it.
    QFile log;
    if (parser.isSet(logFile)) {
        log.setFileName(parser.value(logFile));
        // Append keeps the lines of earlier runs. All units write to this one file.
        if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            Fail(QStringLiteral("--log: %1: %2").arg(log.fileName(), log.errorString()));
    }

    // Held by pointer because a simulator can be neither copied nor moved, which a growing vector
    // would otherwise need.
    std::vector<std::unique_ptr<UnitSimulator>> simulators;
    for (int i = 0; i < units; ++i) {
        const QHostAddress unitAddress =
            units > 1 ? QHostAddress(firstAddress + quint32(i)) : address;
        simulators.push_back(std::make_unique<UnitSimulator>());
        UnitSimulator &unit = *simulators.back();
        // Nothing here reads the received frames, and keeping them would let memory grow for as
        // long as the process runs.
        unit.SetKeepFrames(false);
        // Several units tell their lines apart by the address they listen at.
        const QString prefix =
            units > 1 ? QStringLiteral("[%1] ").arg(unitAddress.toString()) : QString();
        // The prefix is captured by value, because the handler outlives this pass of the loop.
        QObject::connect(&unit, &UnitSimulator::Message, [prefix](const QString &line) {
            std::fprintf(stderr, "%s%s\n", qPrintable(prefix), qPrintable(line));
        });

        // The slot --slot names is taken as it is; those after it only when they describe a
        // unit: one the site reaches, or one given its own address but no address to reach it
        // at yet, which a simulated unit can still play.
        const int unitSlot = firstSlot + i;
        // The slot is compared with `slotsRead` before Record is asked for it. With --slot 4 and a
        // file of 6 slots, units 0 and 1 look at slots 4 and 5, and unit 2 falls back to the
        // sample.
        const bool fromFile = parser.isSet(config) && unitSlot < slotsRead &&
                              (i == 0 || file->Record(unitSlot).HoldsUnit() ||
                               !file->Record(unitSlot).cu_ip_addr.IsEmpty());
        if (fromFile) {
            // The unit answers from the store's current record, so the whole file goes into the
            // unit's store and the slot becomes current; its clock keeps running from the host's.
            TControllersConfig &store = unit.Unit();
            store.AssignRecords(*file);
            store.SetCurrentIndex(unitSlot);
            // Comes after the slot is made current, because SetClock also writes the date and time
            // into the unit's configuration, which still holds those of the file.
            unit.SetClock(QDateTime::currentDateTime());
        } else if (units > 1) {
            // Tells the sample units apart: the one at index 2 becomes "Jednotka 3". A single unit
            // without a file keeps the sample's own address and location.
            unit.Unit().set_cu_ip_addr_plain(unitAddress.toString());
            unit.Unit().set_location(QStringLiteral("Jednotka %1").arg(i + 1));
        }
        // The behaviour options are read again for each unit, all with the same result, so a bad
        // value already stops the program at the first unit, before it listens.
        if (parser.isSet(latency))
            unit.SetLatency(Number(parser.value(latency), QStringLiteral("latency")));
        if (parser.isSet(silent))
            unit.SetSilent(FrameKinds(parser.value(silent), QStringLiteral("silent")));
        // --late-items is looked at only together with --late. Left out, it gives an empty set,
        // and SetLate then delays the replies to every frame.
        if (parser.isSet(late)) {
            unit.SetLate(Number(parser.value(late), QStringLiteral("late")),
                         FrameKinds(parser.value(lateItems), QStringLiteral("late-items")));
        }
        if (parser.isSet(shortReply))
            unit.SetShortReply(FrameKinds(parser.value(shortReply), QStringLiteral("short-reply")));
        unit.SetIgnoreWrites(parser.isSet(ignoreWrites));
        if (parser.isSet(ignoreItems)) {
            unit.SetIgnoredItems(
                FrameKinds(parser.value(ignoreItems), QStringLiteral("ignore-items")));
        }
        unit.SetMoveOnAddressChange(parser.isSet(moveOnAddressChange));
        // A value of 0 is accepted and means the connection is never dropped.
        if (parser.isSet(disconnectAfter)) {
            unit.SetDisconnectAfter(
                Number(parser.value(disconnectAfter), QStringLiteral("disconnect-after")));
        }
        if (parser.isSet(version)) {
            // "2.7" gives 2 and 7, while "2" and "2.7.1" are refused. Set after the configuration,
            // so the option wins over the version from the file or the sample.
            const QStringList parts = parser.value(version).split(QLatin1Char('.'));
            if (parts.size() != 2)
                Fail(QStringLiteral("--version: expected MAJOR.MINOR"));
            const int major = Number(parts[0], QStringLiteral("version"));
            const int minor = Number(parts[1], QStringLiteral("version"));
            if (major > 255 || minor > 255)
                Fail(QStringLiteral("--version: parts go up to 255"));
            unit.SetVersion(quint8(major), quint8(minor));
        }
        // The file is open only with --log; otherwise the unit keeps its null log and writes
        // nothing.
        if (log.isOpen())
            unit.SetLog(&log);

        // Comes after all settings, so the first client already meets the unit as configured. One
        // failure ends the whole process, including the units already listening.
        if (!unit.Listen(unitAddress, quint16(port))) {
            Fail(QStringLiteral("cannot listen on %1:%2: %3")
                     .arg(unitAddress.toString())
                     .arg(port)
                     .arg(unit.ErrorText()));
        }
        // Asks the unit for its port instead of printing the option, as the two differ when port 0
        // was given.
        std::fprintf(stderr, "listening on %s:%u\n", qPrintable(unit.Address().toString()),
                     unsigned(unit.Port()));
    }
    // Connections are taken up and answered only from here on, since the sockets need the running
    // event loop.
    return app.exec();
}
