#include "ConfigurationFile.h"

#include "CcfNumbers.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <ControllersConfig.h>
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace {

constexpr QStringView RootName = u"lumivarctrlconfig";

// ----------------------------------------------------------------------------------------------
// Writing

void WriteNumber(QXmlStreamWriter &xml, const QString &name, qint64 value)
{
    xml.writeTextElement(name, QString::number(value));
}

// XML 1.0 cannot carry most control characters or halves of surrogate pairs, not even as
// references; a unit's name that
// holds one must not make every later save fail, so such characters become U+FFFD.
QString XmlText(QStringView value)
{
    QString text = value.toString();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        } else if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE ||
                   u == 0xFFFF || c.isSurrogate()) {
            text[i] = QChar::ReplacementCharacter;
        }
    }
    return text;
}

void WriteText(QXmlStreamWriter &xml, const QString &name, QStringView value)
{
    if (value.isEmpty()) {
        xml.writeEmptyElement(name);
        return;
    }
    // A carriage return written as it is would come back as a line feed (XML readers normalise
    // line ends); as a character reference it comes back as it was.
    const QString text = XmlText(value);
    xml.writeStartElement(name);
    qsizetype from = 0;
    for (qsizetype cr = text.indexOf(u'\r'); cr >= 0; cr = text.indexOf(u'\r', from)) {
        xml.writeCharacters(text.mid(from, cr - from));
        xml.writeEntityReference(QStringLiteral("#13"));
        from = cr + 1;
    }
    xml.writeCharacters(text.mid(from));
    xml.writeEndElement();
}

void WriteRule(QXmlStreamWriter &xml, const QString &name, const TransitionRule &rule)
{
    xml.writeStartElement(name);
    WriteNumber(xml, QStringLiteral("year"), rule.year);
    WriteNumber(xml, QStringLiteral("month"), rule.month);
    WriteNumber(xml, QStringLiteral("day"), rule.day);
    WriteNumber(xml, QStringLiteral("weekday"), rule.weekday);
    WriteNumber(xml, QStringLiteral("hour"), rule.hour);
    WriteNumber(xml, QStringLiteral("minute"), rule.minute);
    xml.writeEndElement();
}

void WriteUnit(QXmlStreamWriter &xml, const ControllerRecord &record, int slot)
{
    const QString index = QStringLiteral("index");
    xml.writeStartElement(QStringLiteral("controller"));
    xml.writeAttribute(index, QString::number(slot));

    WriteNumber(xml, QStringLiteral("version_major"), record.version_major);
    WriteNumber(xml, QStringLiteral("version_minor"), record.version_minor);
    WriteText(xml, QStringLiteral("location"), record.location.View());
    WriteText(xml, QStringLiteral("cu_ip_addr"), record.cu_ip_addr.View());
    WriteText(xml, QStringLiteral("ip_address"), record.ip_address.View());
    WriteNumber(xml, QStringLiteral("ip_port"), record.ip_port);
    WriteText(xml, QStringLiteral("mask"), record.mask.View());
    WriteText(xml, QStringLiteral("gateway"), record.gateway.View());
    WriteText(xml, QStringLiteral("dns"), record.dns.View());
    WriteText(xml, QStringLiteral("dns2"), record.dns2.View());
    WriteText(xml, QStringLiteral("hostname"), record.hostname.View());
    // The units are always addressed as 63; the stored byte is never saved.
    WriteNumber(xml, QStringLiteral("dali_address"), TControllersConfig::FixedDaliAddress);

    xml.writeStartElement(QStringLiteral("router_address"));
    for (int k = 0; k < UnitTableSize; ++k) {
        const UnitTableEntry &entry = record.router_address[k];
        xml.writeStartElement(QStringLiteral("address_record"));
        xml.writeAttribute(index, QString::number(k));
        WriteNumber(xml, QStringLiteral("address"), entry.address);
        WriteNumber(xml, QStringLiteral("port"), entry.port);
        WriteNumber(xml, index, entry.index);
        xml.writeEndElement();
    }
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("router_routes"));
    for (int s = 0; s < RouteSourceCount; ++s) {
        xml.writeStartElement(QStringLiteral("destination"));
        xml.writeAttribute(index, QString::number(s));
        xml.writeCharacters(QString::number(record.router_routes[s]));
        xml.writeEndElement();
    }
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("date_time"));
    WriteNumber(xml, QStringLiteral("server_enebled"), record.server_enebled);
    WriteText(xml, QStringLiteral("server_name"), record.server_name.View());
    WriteNumber(xml, QStringLiteral("time_zone"), record.time_zone);
    WriteNumber(xml, QStringLiteral("dst_dlt_change"), record.dst_dlt_change);
    WriteNumber(xml, QStringLiteral("day_light_offset"), record.day_light_offset);
    WriteRule(xml, QStringLiteral("dlt_begin"), record.dlt_begin);
    WriteRule(xml, QStringLiteral("dlt_end"), record.dlt_end);
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("logger"));
    WriteNumber(xml, QStringLiteral("active"), record.active);
    xml.writeStartElement(QStringLiteral("max_powers"));
    for (int i = 0; i < LuminaireCount; ++i) {
        xml.writeStartElement(QStringLiteral("power"));
        xml.writeAttribute(index, QString::number(i));
        xml.writeCharacters(QString::number(record.max_powers[i]));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();

    xml.writeEndElement();
}

// ----------------------------------------------------------------------------------------------
// Reading, first stage: the document is parsed completely into the values of at most 64 units,
// so that a file that turns out broken at its end changes nothing in the store.

// Values the reader looks up by name, in the order they are stored.
enum Leaf : int
{
    VersionMajor,
    VersionMinor,
    Location,
    CuIpAddr,
    IpAddress,
    IpPort,
    Mask,
    Gateway,
    Dns,
    Dns2,
    Hostname,
    DaliAddress,
    ServerEnebled,
    ServerName,
    TimeZone,
    DstDltChange,
    DayLightOffset,
    BeginRule,               // year, month, day, weekday, hour, minute of dlt_begin
    EndRule = BeginRule + 6, // the same of dlt_end
    Active = EndRule + 6,
    LeafCount
};

enum Container : int
{
    RouterAddress,
    RouterRoutes,
    DateTime,
    DltBegin,
    DltEnd,
    Logger,
    MaxPowers,
    ContainerCount
};

constexpr std::array<QStringView, 6> RuleParts = {u"year",    u"month", u"day",
                                                  u"weekday", u"hour",  u"minute"};

// Element paths for messages.
QString LeafPath(int leaf)
{
    static constexpr std::array<const char *, DayLightOffset + 1> paths = {
        "version_major",
        "version_minor",
        "location",
        "cu_ip_addr",
        "ip_address",
        "ip_port",
        "mask",
        "gateway",
        "dns",
        "dns2",
        "hostname",
        "dali_address",
        "date_time/server_enebled",
        "date_time/server_name",
        "date_time/time_zone",
        "date_time/dst_dlt_change",
        "date_time/day_light_offset"};
    if (leaf < BeginRule)
        return QString::fromLatin1(paths[leaf]);
    if (leaf < EndRule)
        return QStringLiteral("date_time/dlt_begin/") + RuleParts[leaf - BeginRule].toString();
    if (leaf < Active)
        return QStringLiteral("date_time/dlt_end/") + RuleParts[leaf - EndRule].toString();
    return QStringLiteral("logger/active");
}

QString ContainerPath(Container container)
{
    static constexpr std::array<const char *, ContainerCount> paths = {
        "router_address",    "router_routes", "date_time",        "date_time/dlt_begin",
        "date_time/dlt_end", "logger",        "logger/max_powers"};
    return QString::fromLatin1(paths[container]);
}

// Longer texts fit no field and no number; keeping them whole would only let a hostile file
// take memory.
constexpr qsizetype MaxValueLength = 1024;

struct Value
{
    enum State : quint8
    {
        Missing,
        Present,
        Nested
    };
    State state = Missing;
    bool cut = false;
    QString text;
};

struct EntryValues
{
    Value address;
    Value port;
    Value index;
};

struct ParsedUnit
{
    std::array<Value, LeafCount> leaves;
    std::array<bool, ContainerCount> containers{};
    std::vector<EntryValues> entries;
    std::vector<Value> routes;
    std::vector<Value> powers;
};

class DocumentParser
{
public:
    explicit DocumentParser(QIODevice *device) : xml(device) {}
    explicit DocumentParser(const QByteArray &data) : xml(data) {}

    // False when the document is not well-formed XML or is refused.
    bool Parse();
    QString ErrorText() const;

    bool rootMatched = false;
    std::vector<ParsedUnit> units;

private:
    void ParseRoot();
    void ParseController(ParsedUnit &unit);
    void ParseEntries(std::vector<EntryValues> &entries);
    void ParseList(std::vector<Value> &values, std::size_t capacity);
    void ParseDateTime(ParsedUnit &unit);
    void ParseRule(ParsedUnit &unit, int firstLeaf);
    void ParseLogger(ParsedUnit &unit);
    // Reads the first element of a name; later ones of the same name are skipped.
    void TakeFirst(Value &value);
    bool OpenContainer(ParsedUnit &unit, Container container);
    void ReadValue(Value &value);

    QXmlStreamReader xml;
};

bool DocumentParser::Parse()
{
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD && !xml.entityDeclarations().isEmpty()) {
            // Entity expansion is how a few bytes of XML ask for gigabytes; a configuration file
            // never declares entities.
            xml.raiseError(QStringLiteral("dokument deklaruje entity, ktoré sa nenačítavajú"));
        } else if (token == QXmlStreamReader::StartElement) {
            break;
        }
    }
    if (xml.tokenType() == QXmlStreamReader::StartElement && !xml.hasError()) {
        rootMatched = xml.name() == RootName;
        if (rootMatched)
            ParseRoot();
        else
            xml.skipCurrentElement();
    }
    while (!xml.atEnd())
        xml.readNext();
    return !xml.hasError();
}

QString DocumentParser::ErrorText() const
{
    QString reason;
    switch (xml.error()) {
    case QXmlStreamReader::CustomError:
        reason = xml.errorString();
        break;
    case QXmlStreamReader::PrematureEndOfDocumentError:
        reason = QStringLiteral("dokument je neúplný");
        break;
    default:
        reason = QStringLiteral("chybný zápis XML (%1)").arg(xml.errorString());
        break;
    }
    return QStringLiteral("%1, riadok %2, stĺpec %3.")
        .arg(reason)
        .arg(xml.lineNumber())
        .arg(xml.columnNumber());
}

void DocumentParser::ParseRoot()
{
    units.reserve(TControllersConfig::SlotCount);
    while (xml.readNextStartElement()) {
        if (units.size() < std::size_t(TControllersConfig::SlotCount))
            ParseController(units.emplace_back());
        else
            xml.skipCurrentElement();
    }
}

void DocumentParser::ParseController(ParsedUnit &unit)
{
    static constexpr std::array<QStringView, DaliAddress + 1> names = {
        u"version_major", u"version_minor", u"location", u"cu_ip_addr",
        u"ip_address",    u"ip_port",       u"mask",     u"gateway",
        u"dns",           u"dns2",          u"hostname", u"dali_address"};
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        const auto leaf = std::find(names.begin(), names.end(), name);
        if (leaf != names.end()) {
            TakeFirst(unit.leaves[leaf - names.begin()]);
        } else if (name == u"router_address") {
            if (OpenContainer(unit, RouterAddress))
                ParseEntries(unit.entries);
        } else if (name == u"router_routes") {
            if (OpenContainer(unit, RouterRoutes))
                ParseList(unit.routes, RouteSourceCount);
        } else if (name == u"date_time") {
            if (OpenContainer(unit, DateTime))
                ParseDateTime(unit);
        } else if (name == u"logger") {
            if (OpenContainer(unit, Logger))
                ParseLogger(unit);
        } else {
            xml.skipCurrentElement();
        }
    }
}

void DocumentParser::ParseEntries(std::vector<EntryValues> &entries)
{
    entries.reserve(UnitTableSize);
    while (xml.readNextStartElement()) {
        if (entries.size() >= std::size_t(UnitTableSize)) {
            xml.skipCurrentElement();
            continue;
        }
        EntryValues &entry = entries.emplace_back();
        while (xml.readNextStartElement()) {
            const QStringView name = xml.name();
            if (name == u"address")
                TakeFirst(entry.address);
            else if (name == u"port")
                TakeFirst(entry.port);
            else if (name == u"index")
                TakeFirst(entry.index);
            else
                xml.skipCurrentElement();
        }
    }
}

void DocumentParser::ParseList(std::vector<Value> &values, std::size_t capacity)
{
    values.reserve(capacity);
    while (xml.readNextStartElement()) {
        if (values.size() < capacity)
            ReadValue(values.emplace_back());
        else
            xml.skipCurrentElement();
    }
}

void DocumentParser::ParseDateTime(ParsedUnit &unit)
{
    static constexpr std::array<QStringView, DayLightOffset - ServerEnebled + 1> names = {
        u"server_enebled", u"server_name", u"time_zone", u"dst_dlt_change", u"day_light_offset"};
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        const auto leaf = std::find(names.begin(), names.end(), name);
        if (leaf != names.end()) {
            TakeFirst(unit.leaves[ServerEnebled + (leaf - names.begin())]);
        } else if (name == u"dlt_begin") {
            if (OpenContainer(unit, DltBegin))
                ParseRule(unit, BeginRule);
        } else if (name == u"dlt_end") {
            if (OpenContainer(unit, DltEnd))
                ParseRule(unit, EndRule);
        } else {
            xml.skipCurrentElement();
        }
    }
}

void DocumentParser::ParseRule(ParsedUnit &unit, int firstLeaf)
{
    while (xml.readNextStartElement()) {
        const auto part = std::find(RuleParts.begin(), RuleParts.end(), xml.name());
        if (part != RuleParts.end())
            TakeFirst(unit.leaves[firstLeaf + (part - RuleParts.begin())]);
        else
            xml.skipCurrentElement();
    }
}

void DocumentParser::ParseLogger(ParsedUnit &unit)
{
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        if (name == u"active") {
            TakeFirst(unit.leaves[Active]);
        } else if (name == u"max_powers") {
            if (OpenContainer(unit, MaxPowers))
                ParseList(unit.powers, LuminaireCount);
        } else {
            xml.skipCurrentElement();
        }
    }
}

void DocumentParser::TakeFirst(Value &value)
{
    if (value.state == Value::Missing)
        ReadValue(value);
    else
        xml.skipCurrentElement();
}

bool DocumentParser::OpenContainer(ParsedUnit &unit, Container container)
{
    if (unit.containers[container]) {
        xml.skipCurrentElement();
        return false;
    }
    unit.containers[container] = true;
    return true;
}

void DocumentParser::ReadValue(Value &value)
{
    value.state = Value::Present;
    int depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::Characters:
            if (depth == 0) {
                const QStringView text = xml.text();
                const qsizetype room = MaxValueLength - value.text.size();
                if (text.size() > room)
                    value.cut = true;
                value.text += text.left(room);
            }
            break;
        case QXmlStreamReader::StartElement:
            ++depth;
            value.state = Value::Nested;
            break;
        case QXmlStreamReader::EndElement:
            if (depth == 0)
                return;
            --depth;
            break;
        default:
            break;
        }
    }
}

// ----------------------------------------------------------------------------------------------
// Reading, second stage: the parsed values go into the store in a fixed order; the first value
// that cannot be stored ends the reading.

class UnitReader
{
public:
    UnitReader(TControllersConfig &store, const ParsedUnit &unit, int slot)
        : store(store), unit(unit), slot(slot)
    {}

    // False with Error() set when a value is missing or bad.
    bool Read();
    const QString &Error() const { return error; }

private:
    bool Integer(const Value &value, const QString &path, quint32 &number);
    bool Integer(int leaf, quint32 &number)
    {
        return Integer(unit.leaves[leaf], LeafPath(leaf), number);
    }
    bool Text(int leaf, QString &text);
    bool Present(const Value &value, const QString &path);
    bool Has(Container container);
    bool ReadAddresses();
    bool ReadRouting();
    bool ReadClock();
    bool ReadRule(int firstLeaf, TControllersConfig::Rule rule);
    bool ReadLogger();

    TControllersConfig &store;
    const ParsedUnit &unit;
    int slot;
    QString error;
};

bool UnitReader::Read()
{
    return ReadAddresses() && ReadRouting() && ReadClock() && ReadLogger();
}

bool UnitReader::Present(const Value &value, const QString &path)
{
    if (value.state == Value::Missing) {
        error =
            QStringLiteral("Chýba prvok %1 (riadiaca jednotka v pozícii %2).").arg(path).arg(slot);
        return false;
    }
    if (value.state == Value::Nested) {
        error = QStringLiteral("Prvok %1 obsahuje namiesto hodnoty ďalšie prvky (riadiaca jednotka "
                               "v pozícii %2).")
                    .arg(path)
                    .arg(slot);
        return false;
    }
    return true;
}

bool UnitReader::Integer(const Value &value, const QString &path, quint32 &number)
{
    if (!Present(value, path))
        return false;
    const std::optional<quint32> parsed = value.cut ? std::nullopt : ParseCcfInteger(value.text);
    if (!parsed) {
        constexpr qsizetype Shown = 40;
        const QString shown =
            value.text.size() > Shown ? value.text.left(Shown) + u'…' : value.text;
        error = QStringLiteral("„%1“ nie je platné celé číslo (prvok %2, riadiaca jednotka v "
                               "pozícii %3).")
                    .arg(shown, path)
                    .arg(slot);
        return false;
    }
    number = *parsed;
    return true;
}

bool UnitReader::Text(int leaf, QString &text)
{
    if (!Present(unit.leaves[leaf], LeafPath(leaf)))
        return false;
    text = unit.leaves[leaf].text;
    return true;
}

bool UnitReader::Has(Container container)
{
    if (unit.containers[container])
        return true;
    error = QStringLiteral("Chýba prvok %1 (riadiaca jednotka v pozícii %2).")
                .arg(ContainerPath(container))
                .arg(slot);
    return false;
}

bool UnitReader::ReadAddresses()
{
    quint32 n = 0;
    QString text;
    if (!Integer(VersionMajor, n))
        return false;
    store.set_version_major(quint8(n));
    if (!Integer(VersionMinor, n))
        return false;
    store.set_version_minor(quint8(n));
    if (!Text(Location, text))
        return false;
    store.set_location(text);
    // Stored plainly: loading a file renames no references in other units' tables.
    if (!Text(CuIpAddr, text))
        return false;
    store.set_cu_ip_addr_plain(text);
    if (!Text(IpAddress, text))
        return false;
    store.set_ip_address(text);
    if (!Integer(IpPort, n))
        return false;
    store.set_ip_port(quint16(n));
    if (!Text(Mask, text))
        return false;
    store.set_mask(text);
    if (!Text(Gateway, text))
        return false;
    store.set_gateway(text);
    if (!Text(Dns, text))
        return false;
    store.set_dns(text);
    if (!Text(Dns2, text))
        return false;
    store.set_dns2(text);
    if (!Text(Hostname, text))
        return false;
    store.set_hostname(text);
    if (!Integer(DaliAddress, n))
        return false;
    store.set_dali_address(quint8(n));
    return true;
}

bool UnitReader::ReadRouting()
{
    if (!Has(RouterAddress))
        return false;
    for (std::size_t i = 0; i < unit.entries.size(); ++i) {
        const EntryValues &entry = unit.entries[i];
        const int k = int(i);
        const auto path = [k](const char *part) {
            return QStringLiteral("router_address[%1]/%2").arg(k).arg(QLatin1String(part));
        };
        if (!Present(entry.address, path("address")))
            return false;
        store.set_router_address_address(k, ParseWrapAroundAddress(entry.address.text));
        quint32 n = 0;
        if (!Integer(entry.port, path("port"), n))
            return false;
        store.set_router_address_port(k, quint16(n));
        if (!Integer(entry.index, path("index"), n))
            return false;
        store.set_router_address_index(k, quint8(n));
    }
    if (!Has(RouterRoutes))
        return false;
    for (std::size_t s = 0; s < unit.routes.size(); ++s) {
        quint32 n = 0;
        if (!Integer(unit.routes[s], QStringLiteral("router_routes[%1]").arg(s), n))
            return false;
        store.set_router_routes(int(s), quint16(n));
    }
    return true;
}

bool UnitReader::ReadClock()
{
    if (!Has(DateTime))
        return false;
    quint32 n = 0;
    QString text;
    if (!Integer(ServerEnebled, n))
        return false;
    store.set_server_enebled(n);
    if (!Text(ServerName, text))
        return false;
    store.set_server_name(text);
    if (!Integer(TimeZone, n))
        return false;
    store.set_time_zone(qint32(n));
    if (!Integer(DstDltChange, n))
        return false;
    store.set_dst_dlt_change(n);
    if (!Integer(DayLightOffset, n))
        return false;
    store.set_day_light_offset(qint32(n));
    return Has(DltBegin) && ReadRule(BeginRule, TControllersConfig::Rule::Begin) && Has(DltEnd) &&
           ReadRule(EndRule, TControllersConfig::Rule::End);
}

bool UnitReader::ReadRule(int firstLeaf, TControllersConfig::Rule rule)
{
    using Setter = void (TControllersConfig::*)(TControllersConfig::Rule, quint16);
    // In the order of RuleParts.
    static constexpr std::array<Setter, 6> setters = {
        &TControllersConfig::set_rule_year, &TControllersConfig::set_rule_month,
        &TControllersConfig::set_rule_day,  &TControllersConfig::set_rule_weekday,
        &TControllersConfig::set_rule_hour, &TControllersConfig::set_rule_minute};
    for (std::size_t part = 0; part < setters.size(); ++part) {
        quint32 n = 0;
        if (!Integer(firstLeaf + int(part), n))
            return false;
        (store.*setters[part])(rule, quint16(n));
    }
    return true;
}

bool UnitReader::ReadLogger()
{
    if (!Has(Logger))
        return false;
    quint32 n = 0;
    if (!Integer(Active, n))
        return false;
    store.set_active(quint16(n));
    if (!Has(MaxPowers))
        return false;
    for (std::size_t i = 0; i < unit.powers.size(); ++i) {
        if (!Integer(unit.powers[i], QStringLiteral("logger/max_powers[%1]").arg(i), n))
            return false;
        store.set_max_powers(int(i), quint16(n));
    }
    return true;
}

ReadConfigurationResult ReadParsed(TControllersConfig &store, DocumentParser &parser,
                                   const QString &errorPrefix)
{
    ReadConfigurationResult result;
    if (!parser.Parse()) {
        result.ok = false;
        result.error = errorPrefix + parser.ErrorText();
        return result;
    }
    result.rootMatched = parser.rootMatched;
    const int remembered = store.CurrentIndex();
    for (std::size_t i = 0; i < parser.units.size(); ++i) {
        store.SetCurrentIndex(int(i));
        result.slotsRead = int(i) + 1;
        UnitReader reader(store, parser.units[i], int(i));
        if (!reader.Read()) {
            result.ok = false;
            result.error = errorPrefix + reader.Error();
            break;
        }
    }
    store.SetCurrentIndex(remembered);
    return result;
}

} // namespace

FileResult WriteConfiguration(const TControllersConfig &store, QIODevice &device,
                              const QString &versionText, const QDateTime &created)
{
    QXmlStreamWriter xml(&device);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(RootName.toString());
    xml.writeAttribute(QStringLiteral("version"), versionText);
    const QDate date = created.date();
    const QTime time = created.time();
    xml.writeAttribute(QStringLiteral("created"),
                       QString::asprintf("%2d.%2d.%4d  %02d:%02d:%02d", date.day(), date.month(),
                                         date.year(), time.hour(), time.minute(), time.second()));
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot)
        WriteUnit(xml, store.Record(slot), slot);
    xml.writeEndDocument();

    FileResult result;
    if (xml.hasError()) {
        result.ok = false;
        result.error =
            QStringLiteral("Konfiguráciu sa nepodarilo zapísať: %1.").arg(device.errorString());
    }
    return result;
}

FileResult WriteConfiguration(const TControllersConfig &store, const QString &path,
                              const QString &versionText, const QDateTime &created)
{
    const auto failed = [&path](const QString &reason) {
        return FileResult{false, QStringLiteral("Súbor „%1“ sa nepodarilo uložiť: %2.")
                                     .arg(QDir::toNativeSeparators(path), reason)};
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    const FileResult written = WriteConfiguration(store, file, versionText, created);
    if (!written.ok) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failed(reason);
    }
    if (!file.commit())
        return failed(file.errorString());
    return {};
}

ReadConfigurationResult ReadConfiguration(TControllersConfig &store, const QString &path)
{
    const QString prefix =
        QStringLiteral("Súbor „%1“ sa nepodarilo načítať: ").arg(QDir::toNativeSeparators(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ReadConfigurationResult result;
        result.ok = false;
        result.error = prefix + file.errorString() + u'.';
        return result;
    }
    DocumentParser parser(&file);
    return ReadParsed(store, parser, prefix);
}

ReadConfigurationResult ReadConfiguration(TControllersConfig &store, const QByteArray &document)
{
    DocumentParser parser(document);
    return ReadParsed(store, parser, QStringLiteral("Konfiguráciu sa nepodarilo načítať: "));
}
