#include "UnitFields.h"

#include "CcfElements.h"
#include "ControllersConfig.h"
#include "Cp1250.h"
#include "FieldLimits.h"
#include "IpAddressText.h"
#include "LinkCatalogue.h"
#include "QuotedValue.h"
#include "RouteSource.h"
#include "ScopedCurrentSlot.h"
#include "TimeZoneText.h"
#include "UnitPort.h"
#include "WireSections.h"

#include <QHash>
#include <QSet>

#include <limits>
#include <memory>

namespace {

// What a field takes, as the page that shows it lets a user enter it.
enum class ValueRule : quint8
{
    Fixed,       // no control sets it: only the value it has
    Text,        // any text the unit keeps whole
    Address,     // an address text, or empty
    UnitAddress, // the address the unit is reached at: an address text, never empty
    Port,        // the port the unit is reached at
    YesNo,       // a check box
    TimeZone,    // the time zone's three boxes
    Number,      // a number from `least` to `most` in steps of `step`
    RuleYear,    // the summer time's year: every year (0) or one from `least` to `most`
    Route,       // the destination boxes of a message source
};

struct FieldRule
{
    int row; // of CcfUnitElements
    ValueRule rule;
    quint32 least = 0;
    quint32 most = 0;
    quint32 step = 1;
    // Number and RuleYear: what the value is, for the refusal ("mesiac").
    QStringView what = {};
};

using FieldLimits::FirstRuleYear;
using FieldLimits::HighestPower;
using FieldLimits::LastRuleYear;
constexpr quint32 RuleMinuteStep = FieldLimits::MinuteStep;

constexpr FieldRule NumberRule(int row, quint32 least, quint32 most, QStringView what,
                               quint32 step = 1)
{
    return {row, ValueRule::Number, least, most, step, what};
}

// One row for every row of the field table that holds a value.
constexpr FieldRule FieldRules[] = {
    {CcfRowOf(u"version_major"), ValueRule::Fixed},
    {CcfRowOf(u"version_minor"), ValueRule::Fixed},
    {CcfRowOf(u"location"), ValueRule::Text},
    {CcfRowOf(u"cu_ip_addr"), ValueRule::Address},
    {CcfRowOf(u"ip_address"), ValueRule::UnitAddress},
    {CcfRowOf(u"ip_port"), ValueRule::Port},
    {CcfRowOf(u"mask"), ValueRule::Address},
    {CcfRowOf(u"gateway"), ValueRule::Address},
    {CcfRowOf(u"dns"), ValueRule::Address},
    {CcfRowOf(u"dns2"), ValueRule::Address},
    {CcfRowOf(u"hostname"), ValueRule::Fixed},
    {CcfRowOf(u"dali_address"), ValueRule::Fixed},
    // The routing page sets an entry whole, by choosing the unit it sends to.
    {CcfRowOf(u"router_address/address"), ValueRule::Fixed},
    {CcfRowOf(u"router_address/port"), ValueRule::Fixed},
    {CcfRowOf(u"router_address/index"), ValueRule::Fixed},
    {CcfRowOf(u"router_routes"), ValueRule::Route},
    {CcfRowOf(u"date_time/server_enebled"), ValueRule::YesNo},
    {CcfRowOf(u"date_time/server_name"), ValueRule::Text},
    {CcfRowOf(u"date_time/time_zone"), ValueRule::TimeZone},
    {CcfRowOf(u"date_time/dst_dlt_change"), ValueRule::YesNo},
    {CcfRowOf(u"date_time/day_light_offset"), ValueRule::Fixed},
    {CcfRowOf(u"date_time/dlt_begin/year"), ValueRule::RuleYear, FirstRuleYear, LastRuleYear},
    NumberRule(CcfRowOf(u"date_time/dlt_begin/month"), 1, 12, u"mesiac"),
    NumberRule(CcfRowOf(u"date_time/dlt_begin/day"), 1, 5, u"poradie dňa v mesiaci"),
    NumberRule(CcfRowOf(u"date_time/dlt_begin/weekday"), 0, 6,
               u"deň v týždni (0 nedeľa až 6 sobota)"),
    NumberRule(CcfRowOf(u"date_time/dlt_begin/hour"), 0, 23, u"hodina"),
    NumberRule(CcfRowOf(u"date_time/dlt_begin/minute"), 0, 55, u"minúta", RuleMinuteStep),
    {CcfRowOf(u"date_time/dlt_end/year"), ValueRule::RuleYear, FirstRuleYear, LastRuleYear},
    NumberRule(CcfRowOf(u"date_time/dlt_end/month"), 1, 12, u"mesiac"),
    NumberRule(CcfRowOf(u"date_time/dlt_end/day"), 1, 5, u"poradie dňa v mesiaci"),
    NumberRule(CcfRowOf(u"date_time/dlt_end/weekday"), 0, 6,
               u"deň v týždni (0 nedeľa až 6 sobota)"),
    NumberRule(CcfRowOf(u"date_time/dlt_end/hour"), 0, 23, u"hodina"),
    NumberRule(CcfRowOf(u"date_time/dlt_end/minute"), 0, 55, u"minúta", RuleMinuteStep),
    {CcfRowOf(u"logger/active"), ValueRule::YesNo},
    NumberRule(CcfRowOf(u"logger/max_powers"), 0, HighestPower, u"príkon"),
};

constexpr bool HoldsValue(const CcfElement &e)
{
    return e.IsValue() || e.kind == CcfKind::NumberTable;
}

// Each row that holds a value has its rule, once; texts and numbers have rules of their kind.
constexpr bool RulesCoverTheTable()
{
    for (int row = 0; row < CcfRowCount; ++row) {
        int rules = 0;
        for (const FieldRule &rule : FieldRules)
            rules += rule.row == row ? 1 : 0;
        if (rules != (HoldsValue(CcfUnitElements[row]) ? 1 : 0))
            return false;
    }
    for (const FieldRule &rule : FieldRules) {
        const bool text = CcfUnitElements[rule.row].kind == CcfKind::Text;
        const bool textRule = rule.rule == ValueRule::Text || rule.rule == ValueRule::Address ||
                              rule.rule == ValueRule::UnitAddress;
        if (rule.rule != ValueRule::Fixed && text != textRule)
            return false;
        // A text that may be set goes to the unit, whose field says how long it may be.
        if (rule.rule == ValueRule::Text && !CcfUnitElements[rule.row].OnWire())
            return false;
    }
    return true;
}
static_assert(RulesCoverTheTable(), "every field of the table needs its rule in FieldRules");
// A text the unit keeps whole fits the record too.
static_assert(LongTextField - 1 <= LocationCapacity && LongTextField - 1 <= ServerNameCapacity);

const FieldRule &RuleOf(const UnitField &field)
{
    for (const FieldRule &rule : FieldRules) {
        if (rule.row == field.row)
            return rule;
    }
    Q_UNREACHABLE();
}

QString ElementName(std::u16string_view name)
{
    return QString(reinterpret_cast<const QChar *>(name.data()), qsizetype(name.size()));
}

// Walks the field table as the file nests it, naming each field.
void AddFields(QList<UnitField> &fields, int parent, int item, const QString &prefix,
               const QString &caption)
{
    for (const int row : CcfChildren{parent}) {
        const CcfElement &e = CcfUnitElements[row];
        const QString name = prefix + ElementName(e.Name());
        switch (e.kind) {
        case CcfKind::Integer:
        case CcfKind::Address:
        case CcfKind::Text:
            fields.append({row, item, name, CcfCaptionJoin(caption, e.caption), CcfSectionOf(row)});
            break;
        case CcfKind::Group:
            // The top-level groups (date_time, logger) do not name their fields.
            AddFields(fields, row, item, parent < 0 ? QString() : name + u'.',
                      CcfCaptionJoin(caption, e.caption));
            break;
        case CcfKind::RecordTable:
            for (int k = 0; k < e.count; ++k) {
                AddFields(fields, row, k, QStringLiteral("%1[%2].").arg(name).arg(k),
                          CcfCaptionJoin(caption, e.caption, k));
            }
            break;
        case CcfKind::NumberTable:
            for (int k = 0; k < e.count; ++k) {
                fields.append({row, k, QStringLiteral("%1[%2]").arg(name).arg(k),
                               CcfCaptionJoin(caption, e.caption, k), CcfSectionOf(row)});
            }
            break;
        }
    }
}

struct FieldCatalogue
{
    QList<UnitField> fields;
    QHash<QString, int> byName;
    QHash<std::pair<int, int>, int> byRow; // row and item

    FieldCatalogue()
    {
        AddFields(fields, -1, 0, QString(), QString());
        for (int i = 0; i < fields.size(); ++i) {
            byName.insert(fields[i].name, i);
            byRow.insert({fields[i].row, fields[i].item}, i);
        }
    }
};

const FieldCatalogue &Catalogue()
{
    static const FieldCatalogue catalogue;
    return catalogue;
}

// Decimal digits, blanks around them; a minus before them when `signAllowed`. No plus:
// "+120" would read as UTC + 2:00, which is stored as -120.
std::optional<qint64> DecimalValue(const QString &value, bool signAllowed)
{
    const QString text = value.trimmed();
    const bool negative = signAllowed && text.startsWith(u'-');
    const qsizetype first = negative ? 1 : 0;
    if (first >= text.size() || text.size() - first > 10)
        return std::nullopt;
    qint64 number = 0;
    for (qsizetype i = first; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
        number = number * 10 + (text[i].unicode() - u'0');
    }
    return negative ? -number : number;
}

QString Quoted(const QString &value)
{
    return QuotedValue(value);
}

FieldValueCheck Accepted(const QString &value)
{
    return {true, value, QString()};
}

FieldValueCheck Refused(const QString &reason)
{
    return {false, QString(), reason};
}

FieldValueCheck CheckText(const UnitField &field, const QString &value)
{
    const qsizetype limit = CcfUnitElements[field.row].wire.length - 1;
    for (const QChar c : value) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            return Refused(QStringLiteral("text %1 obsahuje riadiaci znak (napríklad koniec "
                                          "riadka alebo tabulátor)")
                               .arg(Quoted(value)));
        }
    }
    if (const qsizetype at = FirstNotInCp1250(value); at >= 0) {
        const qsizetype length = value[at].isHighSurrogate() && at + 1 < value.size() ? 2 : 1;
        return Refused(QStringLiteral("text %1 obsahuje znak %2, ktorý jednotka neuchová (uchová "
                                      "len znaky kódovej stránky 1250: latinku strednej Európy)")
                           .arg(Quoted(value), Quoted(value.mid(at, length))));
    }
    if (value.size() > limit) {
        return Refused(QStringLiteral("text %1 je dlhší ako %2 znakov, ktoré jednotka uchová")
                           .arg(Quoted(value))
                           .arg(limit));
    }
    return Accepted(value);
}

FieldValueCheck CheckAddress(const QString &value, bool required)
{
    if (required && value.isEmpty()) {
        return Refused(QStringLiteral("adresa, na ktorej sa jednotka pripája, nemôže byť "
                                      "prázdna"));
    }
    if (!TControllersConfig::IsValidIpText(value)) {
        return Refused(QStringLiteral("%1 nie je platná IP adresa (štyri čísla 0 až 255 "
                                      "oddelené bodkami)")
                           .arg(Quoted(value)));
    }
    return Accepted(CanonicalIpText(value));
}

FieldValueCheck CheckYesNo(const QString &value)
{
    const QString text = value.trimmed().toLower();
    if (text == u"1" || text == u"áno")
        return Accepted(QStringLiteral("1"));
    if (text == u"0" || text == u"nie")
        return Accepted(QStringLiteral("0"));
    return Refused(QStringLiteral("%1 nie je áno ani nie (1, 0, áno, nie)").arg(Quoted(value)));
}

FieldValueCheck CheckTimeZone(const QString &value)
{
    std::optional<qint64> stored = DecimalValue(value, true);
    // A plus is refused before a stored number, which counts the other way round; before zero
    // it means the same as a minus.
    if (!stored && value.trimmed().startsWith(u'+') &&
        DecimalValue(value.trimmed().mid(1), false) == 0)
        stored = 0;
    if (!stored) {
        if (const std::optional<qint32> zone = TimeZoneFromText(value))
            stored = *zone;
    }
    if (!stored) {
        return Refused(QStringLiteral("%1 nie je časové pásmo (napríklad UTC+2, UTC-2:30 alebo "
                                      "uložené číslo minút -120)")
                           .arg(Quoted(value)));
    }
    if (*stored < std::numeric_limits<qint32>::min() ||
        *stored > std::numeric_limits<qint32>::max() || !IsTimeZoneOnPage(qint32(*stored))) {
        return Refused(QStringLiteral("%1 nie je časové pásmo z ponuky (UTC - %2:55 až UTC + "
                                      "%2:55 po %3 minútach)")
                           .arg(Quoted(value))
                           .arg(TimeZoneMaxHours)
                           .arg(TimeZoneMinuteStep));
    }
    return Accepted(QString::number(*stored));
}

FieldValueCheck CheckNumber(const FieldRule &rule, const QString &value)
{
    const std::optional<qint64> number = DecimalValue(value, false);
    const bool inRange = number && *number >= rule.least && *number <= rule.most &&
                         (*number - rule.least) % rule.step == 0;
    if (inRange)
        return Accepted(QString::number(*number));
    const QString range =
        rule.step == 1
            ? QStringLiteral("%1 až %2").arg(rule.least).arg(rule.most)
            : QStringLiteral("%1 až %2 po %3").arg(rule.least).arg(rule.most).arg(rule.step);
    return Refused(QStringLiteral("%1 nie je %2 (%3)").arg(Quoted(value), rule.what, range));
}

FieldValueCheck CheckRuleYear(const FieldRule &rule, const QString &value)
{
    const std::optional<qint64> year = DecimalValue(value, false);
    if (year && (*year == 0 || (*year >= rule.least && *year <= rule.most)))
        return Accepted(QString::number(*year));
    return Refused(QStringLiteral("%1 nie je rok letného času (0 pre každý rok, alebo %2 až %3)")
                       .arg(Quoted(value))
                       .arg(rule.least)
                       .arg(rule.most));
}

FieldValueCheck CheckRoute(const ControllerRecord &record, const UnitField &field,
                           const QString &value)
{
    if (field.item >= RouteSource::ShownCount) {
        return Refused(QStringLiteral("správy od ovládačov smeruje jednotka sama; zápis ich "
                                      "posiela ako 0 a nemení sa"));
    }
    const std::optional<qint64> routes = DecimalValue(value, false);
    if (!routes || *routes > 0xFFFF) {
        return Refused(QStringLiteral("%1 nie je smerovanie (číslo 0 až 65535, bit n pre "
                                      "riadiacu jednotku n tabuľky)")
                           .arg(Quoted(value)));
    }
    const quint32 changed = quint32(*routes) ^ record.router_routes[field.item];
    for (int entry = 0; entry < UnitTableSize; ++entry) {
        if (((changed >> entry) & 1u) != 0 && record.router_address[entry].IsEmpty()) {
            return Refused(QStringLiteral("%1 mení bit %2, ale riadiaca jednotka %2 tabuľky nie "
                                          "je vybraná")
                               .arg(Quoted(value))
                               .arg(entry));
        }
    }
    return Accepted(QString::number(*routes));
}

// The value of a field no control sets; the value it has is taken before.
FieldValueCheck CheckFixed(const UnitField &field, const QString &held)
{
    QString why;
    switch (field.row) {
    case CcfRowOf(u"version_major"):
    case CcfRowOf(u"version_minor"):
        why = QStringLiteral("verziu firmvéru hlási jednotka");
        break;
    case CcfRowOf(u"dali_address"):
        why = QStringLiteral("jednotky majú vždy adresu DALI %1")
                  .arg(TControllersConfig::FixedDaliAddress);
        break;
    case CcfRowOf(u"router_address/address"):
    case CcfRowOf(u"router_address/port"):
    case CcfRowOf(u"router_address/index"):
        why = QStringLiteral("záznam tabuľky riadiacich jednotiek sa nastavuje celý, výberom "
                             "jednotky na stránke „%1“")
                  .arg(SectionPageTitle(RoutingSection));
        break;
    default:
        why = QStringLiteral("pole sa preberá len z jednotky");
        break;
    }
    return Refused(
        QStringLiteral("pole sa nedá nastaviť (%1); jeho hodnota je %2").arg(why, Quoted(held)));
}

} // namespace

const QList<UnitField> &UnitFields()
{
    return Catalogue().fields;
}

const UnitField &UnitFieldAt(int row, int item)
{
    const FieldCatalogue &catalogue = Catalogue();
    const auto found = catalogue.byRow.constFind({row, item});
    Q_ASSERT(found != catalogue.byRow.cend());
    return catalogue.fields[*found];
}

const UnitField *FindUnitField(QStringView name)
{
    const FieldCatalogue &catalogue = Catalogue();
    const auto found = catalogue.byName.constFind(name.toString());
    return found == catalogue.byName.cend() ? nullptr : &catalogue.fields[*found];
}

std::optional<EditorSection> EditorSectionOf(const UnitField &field)
{
    if (field.wireSection < 0)
        return std::nullopt;
    for (int section = 0; section < EditorSectionCount; ++section) {
        const JobSteps steps = StepsOfJob(WriteJobOf(EditorSection(section)));
        if (((steps.SectionBits() >> field.wireSection) & 1u) != 0)
            return EditorSection(section);
    }
    return std::nullopt;
}

QString UnitFieldText(const ControllerRecord &record, const UnitField &field, FieldValueForm form)
{
    const CcfElement &e = CcfUnitElements[field.row];
    if (e.kind == CcfKind::Text)
        return e.text(record).toString();
    const CcfElement::NumberGetter number =
        form == FieldValueForm::Saved && e.saved ? e.saved : e.number;
    return QString::number(number(record, field.item));
}

bool StoreHeldFieldValue(TControllersConfig &store, const UnitField &field, const QString &value)
{
    const CcfElement &e = CcfUnitElements[field.row];
    if (e.kind == CcfKind::Text) {
        e.setText(store, value);
        return true;
    }
    const std::optional<qint64> number = DecimalValue(value, true);
    if (!number || *number < std::numeric_limits<qint32>::min() ||
        *number > std::numeric_limits<quint32>::max()) {
        return false;
    }
    e.setNumber(store, field.item, quint32(*number));
    return true;
}

bool IsSettableField(const UnitField &field)
{
    const FieldRule &rule = RuleOf(field);
    return rule.rule != ValueRule::Fixed &&
           (rule.rule != ValueRule::Route || field.item < RouteSource::ShownCount);
}

FieldValueCheck CheckUnitFieldValue(const ControllerRecord &record, const UnitField &field,
                                    const QString &value)
{
    // What a field has already is no change, also where the page would not offer it (a rule
    // never read from a unit has month 0).
    const QString held = UnitFieldText(record, field);
    const bool text = CcfUnitElements[field.row].kind == CcfKind::Text;
    if ((text ? value : value.trimmed()) == held)
        return Accepted(held);
    return CheckOfferedValue(record, field, value);
}

FieldValueCheck CheckOfferedValue(const ControllerRecord &record, const UnitField &field,
                                  const QString &value)
{
    const FieldRule &rule = RuleOf(field);
    switch (rule.rule) {
    case ValueRule::Fixed:
        return CheckFixed(field, UnitFieldText(record, field));
    case ValueRule::Text:
        return CheckText(field, value);
    case ValueRule::Address:
        return CheckAddress(value, false);
    case ValueRule::UnitAddress:
        return CheckAddress(value, true);
    case ValueRule::Port:
        if (const std::optional<quint16> port = UnitPortFromText(value.trimmed()))
            return Accepted(QString::number(*port));
        return Refused(
            QStringLiteral("%1 nie je platný port (číslo 1 až 65535)").arg(Quoted(value)));
    case ValueRule::YesNo:
        return CheckYesNo(value);
    case ValueRule::TimeZone:
        return CheckTimeZone(value);
    case ValueRule::Number:
        return CheckNumber(rule, value);
    case ValueRule::RuleYear:
        return CheckRuleYear(rule, value);
    case ValueRule::Route:
        return CheckRoute(record, field, value);
    }
    return Refused(QString());
}
