#include "SiteCheck.h"

#include "ControllersConfig.h"
#include "EditorSection.h"
#include "IpAddressText.h"
#include "RouteLineText.h"
#include "RouteSource.h"
#include "UnitFields.h"
#include "UnitPort.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <optional>
#include <tuple>
#include <vector>

namespace {

// A unit of the site as the rules look at it.
struct CheckedUnit
{
    int slot = 0;
    const ControllerRecord *record = nullptr;
    // Its own address, first octet highest, when it has a valid one.
    std::optional<quint32> own;
    QString text; // „name“ (address)
};

struct SiteView
{
    std::vector<CheckedUnit> units;

    // The unit whose own address is `address` (first octet highest), or nullptr.
    const CheckedUnit *UnitAt(quint32 address) const
    {
        for (const CheckedUnit &unit : units) {
            if (unit.own == address)
                return &unit;
        }
        return nullptr;
    }
};

using Findings = QList<SiteFinding>;

void Add(Findings &findings, int slot, const QString &field, const QString &message)
{
    findings.append({FindingSeverity::Error, slot, field, message});
}

// An address text with its first octet in the highest byte, so that masks work on it as written.
std::optional<quint32> AddressValue(QStringView text)
{
    if (text.isEmpty() || !IsValidIpText(text))
        return std::nullopt;
    return qbswap(PackedIp(text));
}

QString AddressText(quint32 address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

QString UnitText(const ControllerRecord &record)
{
    const QString address =
        record.cu_ip_addr.IsEmpty() ? record.ip_address.Text() : record.cu_ip_addr.Text();
    if (record.location.IsEmpty())
        return QStringLiteral("jednotka bez názvu (%1)").arg(address);
    return QStringLiteral("„%1“ (%2)").arg(record.location.Text(), address);
}

// Two units a finding compares: where they read the same, their slots tell them apart.
std::pair<QString, QString> PairTexts(const QString &unit, int unitSlot, const QString &earlier,
                                      int earlierSlot)
{
    if (unit != earlier)
        return {unit, earlier};
    return {QStringLiteral("%1 na pozícii %2").arg(unit).arg(unitSlot),
            QStringLiteral("%1 na pozícii %2").arg(earlier).arg(earlierSlot)};
}

QString EntryField(int entry, const char *part)
{
    return QStringLiteral("router_address[%1].%2").arg(entry).arg(QLatin1StringView(part));
}

// The destination of an entry as the routing page's boxes name it: the unit, else its address.
QString DestinationText(const SiteView &site, const UnitTableEntry &entry)
{
    const quint32 address = qbswap(entry.address);
    if (const CheckedUnit *unit = site.UnitAt(address))
        return unit->text;
    return AddressText(address);
}

// A mask whose ones all come before its zeros.
bool IsContiguousMask(quint32 mask)
{
    const quint32 hosts = ~mask;
    return (hosts & (hosts + 1)) == 0;
}

void ConnectionAddressesTwice(const SiteView &site, Findings &findings)
{
    for (auto unit = site.units.begin(); unit != site.units.end(); ++unit) {
        const ControllerRecord &record = *unit->record;
        for (auto earlier = site.units.begin(); earlier != unit; ++earlier) {
            if (CanonicalIpText(earlier->record->ip_address.View()) ==
                    CanonicalIpText(record.ip_address.View()) &&
                earlier->record->ip_port == record.ip_port) {
                const auto [one, other] =
                    PairTexts(unit->text, unit->slot, earlier->text, earlier->slot);
                Add(findings, unit->slot, QStringLiteral("ip_address"),
                    QStringLiteral("%1 sa pripája na tú istú adresu a port (%2:%3) ako %4.")
                        .arg(one, record.ip_address.Text())
                        .arg(record.ip_port)
                        .arg(other));
                break;
            }
        }
    }
}

void OwnAddressesTwice(const SiteView &site, Findings &findings)
{
    for (auto unit = site.units.begin(); unit != site.units.end(); ++unit) {
        if (!unit->own)
            continue;
        for (auto earlier = site.units.begin(); earlier != unit; ++earlier) {
            if (earlier->own == unit->own) {
                const auto [one, other] =
                    PairTexts(unit->text, unit->slot, earlier->text, earlier->slot);
                Add(findings, unit->slot, QStringLiteral("cu_ip_addr"),
                    QStringLiteral("%1 má tú istú vlastnú adresu ako %2.").arg(one, other));
                break;
            }
        }
    }
}

// A file may hold what the page would never take.
void AddressTexts(const SiteView &site, Findings &findings)
{
    static constexpr QStringView fields[] = {u"cu_ip_addr", u"mask", u"gateway", u"dns", u"dns2"};
    for (const CheckedUnit &unit : site.units) {
        for (const QStringView name : fields) {
            const UnitField *field = FindUnitField(name);
            const QString text = UnitFieldText(*unit.record, *field);
            if (!IsValidIpText(text)) {
                Add(findings, unit.slot, field->name,
                    QStringLiteral("%1: %2 „%3“ nie je platná IP adresa.")
                        .arg(unit.text, field->caption, text));
            }
        }
    }
}

void OwnNetwork(const SiteView &site, Findings &findings)
{
    for (const CheckedUnit &unit : site.units) {
        const ControllerRecord &record = *unit.record;
        const std::optional<quint32> mask = AddressValue(record.mask.View());
        if (!mask)
            continue;
        if (!IsContiguousMask(*mask)) {
            Add(findings, unit.slot, QStringLiteral("mask"),
                QStringLiteral("%1 má masku %2, v ktorej jednotkové bity nejdú súvisle za "
                               "sebou.")
                    .arg(unit.text, record.mask.Text()));
            continue;
        }
        if (*mask == 0) {
            Add(findings, unit.slot, QStringLiteral("mask"),
                QStringLiteral("%1 má masku %2, ktorá neohraničuje žiadnu sieť.")
                    .arg(unit.text, record.mask.Text()));
            continue;
        }
        if (!unit.own)
            continue;
        const int prefix = std::popcount(*mask);
        const quint32 network = *unit.own & *mask;
        const QString networkText = QStringLiteral("%1/%2").arg(AddressText(network)).arg(prefix);
        // A network of one or two addresses has neither a network nor a broadcast address.
        if (prefix <= 30 && (*unit.own == network || *unit.own == (network | ~*mask))) {
            Add(findings, unit.slot, QStringLiteral("cu_ip_addr"),
                QStringLiteral("%1 má ako vlastnú adresu %2 siete %3.")
                    .arg(unit.text,
                         *unit.own == network ? QStringLiteral("adresu")
                                              : QStringLiteral("všesmerovú adresu"),
                         networkText));
        }
        const std::optional<quint32> gateway = AddressValue(record.gateway.View());
        if (gateway && *gateway == *unit.own) {
            Add(findings, unit.slot, QStringLiteral("gateway"),
                QStringLiteral("%1 má ako bránu svoju vlastnú adresu %2.")
                    .arg(unit.text, record.gateway.Text()));
        } else if (gateway && (*gateway & *mask) != network) {
            Add(findings, unit.slot, QStringLiteral("gateway"),
                QStringLiteral("%1 má bránu %2 mimo svojej siete %3.")
                    .arg(unit.text, record.gateway.Text(), networkText));
        }
    }
}

void DestinationsNoUnit(const SiteView &site, Findings &findings)
{
    for (const CheckedUnit &unit : site.units) {
        for (int k = 0; k < UnitTableSize; ++k) {
            const UnitTableEntry &entry = unit.record->router_address[k];
            if (entry.IsEmpty())
                continue;
            const quint32 address = qbswap(entry.address);
            if (unit.own == address) {
                Add(findings, unit.slot, EntryField(k, "address"),
                    QStringLiteral("%1 posiela správy sama sebe (záznam č. %2 tabuľky riadiacich "
                                   "jednotiek).")
                        .arg(unit.text)
                        .arg(k + 1));
            } else if (!site.UnitAt(address)) {
                Add(findings, unit.slot, EntryField(k, "address"),
                    QStringLiteral("%1 posiela správy na adresu %2 (záznam č. %3 tabuľky "
                                   "riadiacich jednotiek), kde nie je žiadna jednotka lokality.")
                        .arg(unit.text, AddressText(address))
                        .arg(k + 1));
            }
        }
    }
}

// The route's name as the routing page's list shows it ("A ALL", "GA 03", "A 12").
QString RouteName(const ControllerRecord &record, int source)
{
    return RouteLineText(record, source, true).first(7).trimmed();
}

void RoutesToEmptyEntries(const SiteView &site, Findings &findings)
{
    for (const CheckedUnit &unit : site.units) {
        quint32 emptyEntries = 0;
        for (int k = 0; k < UnitTableSize; ++k)
            emptyEntries |= unit.record->router_address[k].IsEmpty() ? 1u << k : 0u;
        // The units route the controllers' messages themselves: a write sends those routes as 0.
        for (int source = 0; source < RouteSource::ShownCount; ++source) {
            const quint32 wrong = unit.record->router_routes[source] & emptyEntries;
            if (wrong == 0)
                continue;
            QStringList entries;
            for (int k = 0; k < UnitTableSize; ++k) {
                if ((wrong >> k) & 1u)
                    entries << QString::number(k + 1);
            }
            Add(findings, unit.slot, QStringLiteral("router_routes[%1]").arg(source),
                QStringLiteral("%1 posiela správy %2 na prázdny záznam č. %3 tabuľky riadiacich "
                               "jednotiek.")
                    .arg(unit.text, RouteName(*unit.record, source),
                         entries.join(QStringLiteral(", "))));
        }
    }
}

void NtpWithoutServer(const SiteView &site, Findings &findings)
{
    for (const CheckedUnit &unit : site.units) {
        if (unit.record->server_enebled != 0 &&
            unit.record->server_name.Text().trimmed().isEmpty()) {
            Add(findings, unit.slot, QStringLiteral("server_name"),
                QStringLiteral("%1 sa má synchronizovať s NTP serverom, ale server nie je "
                               "zadaný.")
                    .arg(unit.text));
        }
    }
}

void SummerTimeRules(const SiteView &site, Findings &findings)
{
    static const char *const parts[] = {"month", "day", "weekday", "hour", "minute"};
    for (const CheckedUnit &unit : site.units) {
        const ControllerRecord &record = *unit.record;
        if (record.dst_dlt_change == 0)
            continue;
        bool shown = true;
        for (const char *rule : {"dlt_begin", "dlt_end"}) {
            for (const char *part : parts) {
                const UnitField *field = FindUnitField(
                    QStringLiteral("%1.%2").arg(QLatin1StringView(rule), QLatin1StringView(part)));
                const FieldValueCheck check =
                    CheckOfferedValue(record, *field, UnitFieldText(record, *field));
                if (check.ok)
                    continue;
                shown = false;
                Add(findings, unit.slot, field->name,
                    QStringLiteral("%1 má zapnutý automatický prechod na letný čas, ale pravidlo "
                                   "sa nedá nastaviť: %2, %3.")
                        .arg(unit.text, field->caption.toLower(), check.reason));
            }
        }
        const auto when = [](const TransitionRule &r) {
            return std::tie(r.month, r.day, r.weekday, r.hour, r.minute);
        };
        if (shown && when(record.dlt_begin) == when(record.dlt_end)) {
            Add(findings, unit.slot, QStringLiteral("dlt_end.month"),
                QStringLiteral("%1 má začiatok letného času rovnaký ako jeho koniec.")
                    .arg(unit.text));
        }
    }
}

void Names(const SiteView &site, Findings &findings)
{
    for (auto unit = site.units.begin(); unit != site.units.end(); ++unit) {
        const ControllerRecord &record = *unit->record;
        if (record.location.Text().trimmed().isEmpty()) {
            Add(findings, unit->slot, QStringLiteral("location"),
                QStringLiteral("Jednotka s adresou %1 nemá názov.")
                    .arg(record.cu_ip_addr.IsEmpty() ? record.ip_address.Text()
                                                     : record.cu_ip_addr.Text()));
            continue;
        }
        for (auto earlier = site.units.begin(); earlier != unit; ++earlier) {
            if (earlier->record->location.View() == record.location.View()) {
                const auto [one, other] =
                    PairTexts(unit->text, unit->slot, earlier->text, earlier->slot);
                Add(findings, unit->slot, QStringLiteral("location"),
                    QStringLiteral("%1 má ten istý názov ako %2.").arg(one, other));
                break;
            }
        }
    }
}

void NtpByNameWithoutDns(const SiteView &site, Findings &findings)
{
    for (const CheckedUnit &unit : site.units) {
        const ControllerRecord &record = *unit.record;
        const QString server = record.server_name.Text().trimmed();
        if (record.server_enebled == 0 || server.isEmpty() || IsValidIpText(server))
            continue;
        if (record.dns.IsEmpty() && record.dns2.IsEmpty()) {
            Add(findings, unit.slot, QStringLiteral("dns"),
                QStringLiteral("%1 má NTP server zadaný menom („%2“), ale nemá zadaný žiadny "
                               "DNS server.")
                    .arg(unit.text, server));
        }
    }
}

void DestinationPorts(const SiteView &site, Findings &findings)
{
    for (const CheckedUnit &unit : site.units) {
        for (int k = 0; k < UnitTableSize; ++k) {
            const UnitTableEntry &entry = unit.record->router_address[k];
            if (entry.IsEmpty() || entry.port == UnitMessagePort)
                continue;
            Add(findings, unit.slot, EntryField(k, "port"),
                QStringLiteral("%1 posiela správy pre %2 na port %3; jednotky prijímajú správy "
                               "na porte %4.")
                    .arg(unit.text, DestinationText(site, entry))
                    .arg(entry.port)
                    .arg(UnitMessagePort));
        }
    }
}

void DestinationsWithoutRoute(const SiteView &site, Findings &findings)
{
    for (const CheckedUnit &unit : site.units) {
        quint32 routed = 0;
        for (int source = 0; source < RouteSource::ShownCount; ++source)
            routed |= unit.record->router_routes[source];
        for (int k = 0; k < UnitTableSize; ++k) {
            const UnitTableEntry &entry = unit.record->router_address[k];
            if (entry.IsEmpty() || ((routed >> k) & 1u) != 0)
                continue;
            Add(findings, unit.slot, EntryField(k, "address"),
                QStringLiteral("%1 má v tabuľke riadiacich jednotiek %2 (záznam č. %3), ale "
                               "neposiela jej žiadne správy.")
                    .arg(unit.text, DestinationText(site, entry))
                    .arg(k + 1));
        }
    }
}

struct SiteRule
{
    FindingSeverity severity;
    void (*check)(const SiteView &site, Findings &findings);
};

constexpr SiteRule SiteRules[] = {
    {FindingSeverity::Error, ConnectionAddressesTwice},
    {FindingSeverity::Error, OwnAddressesTwice},
    {FindingSeverity::Error, AddressTexts},
    {FindingSeverity::Error, OwnNetwork},
    {FindingSeverity::Error, DestinationsNoUnit},
    {FindingSeverity::Error, RoutesToEmptyEntries},
    {FindingSeverity::Error, NtpWithoutServer},
    {FindingSeverity::Error, SummerTimeRules},
    {FindingSeverity::Warning, Names},
    {FindingSeverity::Warning, NtpByNameWithoutDns},
    {FindingSeverity::Warning, DestinationPorts},
    {FindingSeverity::Warning, DestinationsWithoutRoute},
};

} // namespace

QString SeverityText(FindingSeverity severity)
{
    return severity == FindingSeverity::Error ? QStringLiteral("chyba")
                                              : QStringLiteral("upozornenie");
}

QString FindingPage(const SiteFinding &finding)
{
    const UnitField *field = FindUnitField(finding.field);
    if (!field)
        return QString();
    if (const std::optional<EditorSection> section = EditorSectionOf(*field))
        return SectionPageTitle(*section).toString();
    return QStringLiteral("Zoznam riadiacich jednotiek");
}

QList<SiteFinding> CheckSite(const TControllersConfig &store)
{
    SiteView site;
    site.units.reserve(TControllersConfig::SlotCount);
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
        const ControllerRecord &record = store.Record(slot);
        if (record.HoldsUnit())
            site.units.push_back(
                {slot, &record, AddressValue(record.cu_ip_addr.View()), UnitText(record)});
    }

    QList<SiteFinding> findings;
    for (const SiteRule &rule : SiteRules) {
        const qsizetype first = findings.size();
        rule.check(site, findings);
        for (qsizetype i = first; i < findings.size(); ++i)
            findings[i].severity = rule.severity;
    }
    std::stable_sort(findings.begin(), findings.end(),
                     [](const SiteFinding &a, const SiteFinding &b) {
                         return std::pair(a.severity, a.slot) < std::pair(b.severity, b.slot);
                     });
    return findings;
}

QList<int> SlotsWithErrors(const QList<SiteFinding> &findings)
{
    QList<int> slots;
    for (const SiteFinding &finding : findings) {
        if (finding.severity == FindingSeverity::Error && !slots.contains(finding.slot))
            slots << finding.slot;
    }
    return slots;
}
