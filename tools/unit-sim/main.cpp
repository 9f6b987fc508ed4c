#include "ConfigurationFile.h"
#include "ControllersConfig.h"
#include "UnitSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QHostAddress>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace {

void Fail(const QString &text)
{
    std::fprintf(stderr, "lumivar-unit-sim: %s\n", qPrintable(text));
    std::exit(2);
}

int Number(const QString &text, const QString &option)
{
    bool ok = false;
    const int value = text.toInt(&ok, 0);
    if (!ok || value < 0)
        Fail(QStringLiteral("--%1: not a number: %2").arg(option, text));
    return value;
}

// "S:I[,S:I...]"; S may be a command code such as 0x80, whose item is 0.
QSet<UnitSimulator::FrameKind> FrameKinds(const QString &text, const QString &option)
{
    QSet<UnitSimulator::FrameKind> kinds;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList codeItem = part.split(QLatin1Char(':'));
        if (codeItem.size() > 2)
            Fail(QStringLiteral("--%1: expected SECTION:ITEM, got %2").arg(option, part));
        const int code = Number(codeItem[0], option);
        const int item = codeItem.size() == 2 ? Number(codeItem[1], option) : 0;
        if (code > 0xFF || item > 0xFF)
            Fail(QStringLiteral("--%1: out of range: %2").arg(option, part));
        kinds.insert({code, item});
    }
    return kinds;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lumivar-unit-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A simulated Lumivar control unit: answers the 37-byte frames over TCP."));
    parser.addHelpOption();
    const QCommandLineOption listen(QStringLiteral("listen"),
                                    QStringLiteral("Address and port (default 127.0.0.1:50000)."),
                                    QStringLiteral("ADDR:PORT"), QStringLiteral("127.0.0.1:50000"));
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
    const QCommandLineOption slot(QStringLiteral("slot"),
                                  QStringLiteral("Slot of --config to start with (default 0)."),
                                  QStringLiteral("N"), QStringLiteral("0"));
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
                       logFile, version, config, slot, ignoreWrites, ignoreItems,
                       moveOnAddressChange});
    parser.process(app);

    UnitSimulator unit;
    unit.SetKeepFrames(false);
    QObject::connect(&unit, &UnitSimulator::Message,
                     [](const QString &line) { std::fprintf(stderr, "%s\n", qPrintable(line)); });

    if (parser.isSet(slot) && !parser.isSet(config))
        Fail(QStringLiteral("--slot: needs --config"));
    if (parser.isSet(config)) {
        const int n = Number(parser.value(slot), QStringLiteral("slot"));
        if (n >= TControllersConfig::SlotCount) {
            Fail(
                QStringLiteral("--slot: slots are 0 to %1").arg(TControllersConfig::SlotCount - 1));
        }
        // The unit answers from the store's current record, so the whole file goes into the
        // unit's store and the slot becomes current; its clock keeps running from the host's.
        TControllersConfig &store = unit.Unit();
        const ReadConfigurationResult read = ReadConfiguration(store, parser.value(config));
        if (!read.ok)
            Fail(QStringLiteral("--config: %1").arg(read.error));
        if (n >= read.slotsRead)
            Fail(QStringLiteral("--config: %1 holds no slot %2").arg(parser.value(config)).arg(n));
        store.SetCurrentIndex(n);
        unit.SetClock(QDateTime::currentDateTime());
    }
    if (parser.isSet(latency))
        unit.SetLatency(Number(parser.value(latency), QStringLiteral("latency")));
    if (parser.isSet(silent))
        unit.SetSilent(FrameKinds(parser.value(silent), QStringLiteral("silent")));
    if (parser.isSet(late)) {
        unit.SetLate(Number(parser.value(late), QStringLiteral("late")),
                     FrameKinds(parser.value(lateItems), QStringLiteral("late-items")));
    }
    if (parser.isSet(shortReply))
        unit.SetShortReply(FrameKinds(parser.value(shortReply), QStringLiteral("short-reply")));
    unit.SetIgnoreWrites(parser.isSet(ignoreWrites));
    if (parser.isSet(ignoreItems))
        unit.SetIgnoredItems(FrameKinds(parser.value(ignoreItems), QStringLiteral("ignore-items")));
    unit.SetMoveOnAddressChange(parser.isSet(moveOnAddressChange));
    if (parser.isSet(disconnectAfter)) {
        unit.SetDisconnectAfter(
            Number(parser.value(disconnectAfter), QStringLiteral("disconnect-after")));
    }
    if (parser.isSet(version)) {
        const QStringList parts = parser.value(version).split(QLatin1Char('.'));
        if (parts.size() != 2)
            Fail(QStringLiteral("--version: expected MAJOR.MINOR"));
        const int major = Number(parts[0], QStringLiteral("version"));
        const int minor = Number(parts[1], QStringLiteral("version"));
        if (major > 255 || minor > 255)
            Fail(QStringLiteral("--version: parts go up to 255"));
        unit.SetVersion(quint8(major), quint8(minor));
    }
    QFile log;
    if (parser.isSet(logFile)) {
        log.setFileName(parser.value(logFile));
        if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            Fail(QStringLiteral("--log: %1: %2").arg(log.fileName(), log.errorString()));
        unit.SetLog(&log);
    }

    const QString where = parser.value(listen);
    const qsizetype colon = where.lastIndexOf(QLatin1Char(':'));
    const QHostAddress address(where.left(colon));
    const int port = colon < 0 ? -1 : Number(where.mid(colon + 1), QStringLiteral("listen"));
    if (address.isNull() || port < 0 || port > 65535)
        Fail(QStringLiteral("--listen: expected ADDR:PORT, got %1").arg(where));
    if (!unit.Listen(address, quint16(port)))
        Fail(QStringLiteral("cannot listen on %1: %2").arg(where, unit.ErrorText()));
    std::fprintf(stderr, "listening on %s:%u\n", qPrintable(unit.Address().toString()),
                 unsigned(unit.Port()));
    return app.exec();
}
