#include "CcfElements.h"
#include "CcfNumbers.h"
#include "ConfigurationFile.h"
#include "QuotedValue.h"
#include "ScopedCurrentSlot.h"
#include "SiteFileContents.h"

#include <QCryptographicHash>
#include <QDir>
#include <QUuid>
#include <QXmlStreamReader>

#include <optional>
#include <vector>

namespace {

// ----------------------------------------------------------------------------------------------
// First stage: the document is parsed completely into the values of at most 64 units, so that a
// file that turns out broken at its end changes nothing in the store.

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

struct ParsedUnit
{
    explicit ParsedUnit(std::size_t rows) : values(rows), opened(rows), items(rows) {}

    // Value rows outside tables.
    std::vector<Value> values;
    // Group and table rows: the first element of that name has been seen.
    std::vector<bool> opened;
    // Table rows: their elements in order; in a record table each element takes one value for
    // each of the rows under the table, in their order.
    std::vector<std::vector<Value>> items;
    Value identity;
};

// The row under `row` (-1: under the `controller` element) with that name, or -1.
int ChildNamed(const CcfTable &table, int row, QStringView name)
{
    for (const int child : CcfChildren{row, &table}) {
        if (QStringView(table.rows[std::size_t(child)].Name()) == name)
            return child;
    }
    return -1;
}

class DocumentParser
{
public:
    DocumentParser(const QByteArray &data, const CcfTable &table)
        : table(table), xml(data),
          contentKey(QCryptographicHash::hash(data, QCryptographicHash::Sha1))
    {}

    // False when the document is not well-formed XML or is refused.
    bool Parse();
    QString ErrorText() const;

    bool rootMatched = false;
    std::vector<ParsedUnit> units;

private:
    void ParseRoot();
    // The elements under a group (-1: the `controller` element), each found by its name.
    void ParseGroup(ParsedUnit &unit, int row);
    void ParseRecords(std::vector<Value> &items, int row);
    void ParseNumbers(std::vector<Value> &items, int row);
    // Reads the first element of a name; later ones of the same name are skipped.
    void TakeFirst(Value &value);
    bool OpenContainer(ParsedUnit &unit, int row);
    void ReadValue(Value &value);
    const CcfElement &Row(int row) const { return table.rows[std::size_t(row)]; }

    const CcfTable &table;
    QXmlStreamReader xml;

public:
    // Names the document's contents: the identities of units that have none come from it.
    const QByteArray contentKey;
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
        rootMatched = xml.name() == ConfigurationRootName;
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
            ParseGroup(units.emplace_back(table.rows.size()), -1);
        else
            xml.skipCurrentElement();
    }
}

void DocumentParser::ParseGroup(ParsedUnit &unit, int row)
{
    while (xml.readNextStartElement()) {
        if (row < 0 && xml.name() == CcfIdentityElement) {
            TakeFirst(unit.identity);
            continue;
        }
        const int child = ChildNamed(table, row, xml.name());
        if (child < 0) {
            xml.skipCurrentElement();
            continue;
        }
        const std::size_t at = std::size_t(child);
        switch (Row(child).kind) {
        case CcfKind::Group:
            if (OpenContainer(unit, child))
                ParseGroup(unit, child);
            break;
        case CcfKind::RecordTable:
            if (OpenContainer(unit, child))
                ParseRecords(unit.items[at], child);
            break;
        case CcfKind::NumberTable:
            if (OpenContainer(unit, child))
                ParseNumbers(unit.items[at], child);
            break;
        case CcfKind::Integer:
        case CcfKind::Address:
        case CcfKind::Text:
            TakeFirst(unit.values[at]);
            break;
        }
    }
}

void DocumentParser::ParseRecords(std::vector<Value> &items, int row)
{
    const std::size_t count = std::size_t(Row(row).count);
    const std::size_t fields = std::size_t(table.SubtreeEnd(row) - row - 1);
    items.reserve(count * fields);
    while (xml.readNextStartElement()) {
        if (items.size() >= count * fields) {
            xml.skipCurrentElement();
            continue;
        }
        items.resize(items.size() + fields);
        Value *record = items.data() + items.size() - fields;
        while (xml.readNextStartElement()) {
            const int field = ChildNamed(table, row, xml.name());
            if (field >= 0)
                TakeFirst(record[field - row - 1]);
            else
                xml.skipCurrentElement();
        }
    }
}

void DocumentParser::ParseNumbers(std::vector<Value> &items, int row)
{
    const std::size_t count = std::size_t(Row(row).count);
    items.reserve(count);
    while (xml.readNextStartElement()) {
        if (items.size() < count)
            ReadValue(items.emplace_back());
        else
            xml.skipCurrentElement();
    }
}

void DocumentParser::TakeFirst(Value &value)
{
    if (value.state == Value::Missing)
        ReadValue(value);
    else
        xml.skipCurrentElement();
}

bool DocumentParser::OpenContainer(ParsedUnit &unit, int row)
{
    if (unit.opened[std::size_t(row)]) {
        xml.skipCurrentElement();
        return false;
    }
    unit.opened[std::size_t(row)] = true;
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
// Second stage: the parsed values go into the store in the order of the element table; the
// first value that cannot be stored ends the reading.

class UnitReader
{
public:
    UnitReader(TControllersConfig &store, const ParsedUnit &unit, int slot, const CcfTable &table)
        : store(store), unit(unit), slot(slot), table(table)
    {}

    // False with Error() set when a value is missing or bad.
    bool Read() { return ReadChildren(-1); }
    const QString &Error() const { return error; }

private:
    bool ReadChildren(int row);
    bool ReadTable(int row);
    // Stores the value of row `row`; inside table row `tableRow` (-1: none) for its element
    // `item`.
    bool Store(const Value &value, int row, int tableRow, int item);
    // False with the error set when the group or table of row `row` is not in the unit.
    bool Has(int row);
    QString MissingText(const QString &path) const;
    // The element's path for messages; an element of a table shows its position.
    QString MessagePath(int row, int tableRow, int item) const;
    const CcfElement &Row(int row) const { return table.rows[std::size_t(row)]; }

    TControllersConfig &store;
    const ParsedUnit &unit;
    int slot;
    const CcfTable &table;
    QString error;
};

QString UnitReader::MessagePath(int row, int tableRow, int item) const
{
    const QString path = QStringView(Row(row).path).toString();
    if (tableRow < 0)
        return path;
    const qsizetype at = qsizetype(Row(tableRow).path.size());
    return path.left(at) + QStringLiteral("[%1]").arg(item) + path.mid(at);
}

bool UnitReader::ReadChildren(int row)
{
    for (const int child : CcfChildren{row, &table}) {
        bool ok = false;
        switch (Row(child).kind) {
        case CcfKind::Group:
            ok = Has(child) && ReadChildren(child);
            break;
        case CcfKind::RecordTable:
        case CcfKind::NumberTable:
            ok = Has(child) && ReadTable(child);
            break;
        case CcfKind::Integer:
        case CcfKind::Address:
        case CcfKind::Text:
            ok = Store(unit.values[std::size_t(child)], child, -1, 0);
            break;
        }
        if (!ok)
            return false;
    }
    return true;
}

bool UnitReader::ReadTable(int row)
{
    const std::vector<Value> &items = unit.items[std::size_t(row)];
    if (Row(row).kind == CcfKind::NumberTable) {
        for (std::size_t k = 0; k < items.size(); ++k) {
            if (!Store(items[k], row, row, int(k)))
                return false;
        }
        return true;
    }
    const std::size_t fields = std::size_t(table.SubtreeEnd(row) - row - 1);
    for (std::size_t at = 0; at < items.size(); ++at) {
        if (!Store(items[at], row + 1 + int(at % fields), row, int(at / fields)))
            return false;
    }
    return true;
}

bool UnitReader::Store(const Value &value, int row, int tableRow, int item)
{
    const CcfElement &e = Row(row);
    if (value.state == Value::Missing && e.optional) {
        // A file saved before the field existed.
        if (e.kind == CcfKind::Text)
            e.setText(store, QStringView(e.missingText));
        else
            e.setNumber(store, item, quint32(e.missingNumber));
        return true;
    }
    if (value.state == Value::Missing) {
        error = MissingText(MessagePath(row, tableRow, item));
        return false;
    }
    if (value.state == Value::Nested) {
        error = QStringLiteral("Prvok %1 obsahuje namiesto hodnoty ďalšie prvky (riadiaca jednotka "
                               "v pozícii %2).")
                    .arg(MessagePath(row, tableRow, item))
                    .arg(slot);
        return false;
    }
    switch (e.kind) {
    case CcfKind::Text:
        e.setText(store, value.text);
        return true;
    case CcfKind::Address:
        e.setNumber(store, item, ParseWrapAroundAddress(value.text));
        return true;
    default:
        break;
    }
    const std::optional<quint32> parsed = value.cut ? std::nullopt : ParseCcfInteger(value.text);
    if (!parsed) {
        error = QStringLiteral("%1 nie je platné celé číslo (prvok %2, riadiaca jednotka v "
                               "pozícii %3).")
                    .arg(QuotedValue(value.text), MessagePath(row, tableRow, item))
                    .arg(slot);
        return false;
    }
    e.setNumber(store, item, *parsed);
    return true;
}

bool UnitReader::Has(int row)
{
    if (unit.opened[std::size_t(row)])
        return true;
    error = MissingText(QStringView(Row(row).path).toString());
    return false;
}

QString UnitReader::MissingText(const QString &path) const
{
    return QStringLiteral("Chýba prvok %1 (riadiaca jednotka v pozícii %2).").arg(path).arg(slot);
}

// The unit's identity from its element; a unit of a file saved without one gets one named by the
// file's contents and its position, an empty slot none.
void TakeIdentity(TControllersConfig &store, const ParsedUnit &unit, const QByteArray &contentKey,
                  int slot)
{
    static const QUuid FileUnits(QStringLiteral("{8f4f2c2e-93a1-4f0b-b6a5-5d7c0e1a9b31}"));
    QUuid identity;
    if (unit.identity.state == Value::Present && !unit.identity.cut)
        identity = QUuid::fromString(unit.identity.text.trimmed());
    if (identity.isNull() && store.Record(slot).HoldsUnit())
        identity = QUuid::createUuidV5(FileUnits, contentKey + QByteArray::number(slot));
    store.set_identity(identity);
}

ReadConfigurationResult ReadParsed(TControllersConfig &store, DocumentParser &parser,
                                   const QString &errorPrefix, const CcfTable &table)
{
    ReadConfigurationResult result;
    if (!parser.Parse()) {
        result.ok = false;
        result.error = errorPrefix + parser.ErrorText();
        return result;
    }
    result.rootMatched = parser.rootMatched;
    for (std::size_t i = 0; i < parser.units.size(); ++i) {
        const ScopedCurrentSlot unitSlot(store, int(i));
        result.slotsRead = int(i) + 1;
        UnitReader reader(store, parser.units[i], int(i), table);
        const bool read = reader.Read();
        TakeIdentity(store, parser.units[i], parser.contentKey, int(i));
        if (!read) {
            result.ok = false;
            result.error = errorPrefix + reader.Error();
            break;
        }
    }
    return result;
}

} // namespace

ReadConfigurationResult ReadConfiguration(TControllersConfig &store, const QString &path)
{
    const QString prefix =
        QStringLiteral("Súbor „%1“ sa nepodarilo načítať: ").arg(QDir::toNativeSeparators(path));
    const SiteFileContents file = ReadSiteFile(path);
    if (!file.ok) {
        ReadConfigurationResult result;
        result.ok = false;
        result.error = prefix + file.error + u'.';
        return result;
    }
    DocumentParser parser(file.bytes, CcfUnitTable);
    return ReadParsed(store, parser, prefix, CcfUnitTable);
}

ReadConfigurationResult ReadConfiguration(TControllersConfig &store, const QByteArray &document)
{
    return ReadConfiguration(store, document, CcfUnitTable);
}

ReadConfigurationResult ReadConfiguration(TControllersConfig &store, const QByteArray &document,
                                          const CcfTable &elements)
{
    DocumentParser parser(document, elements);
    return ReadParsed(store, parser, QStringLiteral("Konfiguráciu sa nepodarilo načítať: "),
                      elements);
}
