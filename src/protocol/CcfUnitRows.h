#pragma once

#include "CcfElement.h"

// The fields of one unit, a row each: the element of a ".ccf" file that keeps the field (inside
// the unit's `controller` element, in the order the writer lays them out and the reader stores
// them), the item of the wire that carries it, and the caption of its control on the editor page.
// The file's reader and writer, the item catalogue, the record copy and the comparison follow the
// table: a field is added to all of them by adding its row here.
//
// A new field besides: its member in ControllerRecord (named in CcfElements.h's RecordMembers too)
// and its setter in TControllersConfig; its row made optional, so that files saved before it still
// load; its control on its page (the addresses: a line of AddressPage's table of edits) and its
// line in the report. The build or the tests name each of these that is missing.
inline constexpr std::array CcfUnitElements = {
    CcfRow::Number<&ControllerRecord::version_major, &TControllersConfig::set_version_major>(
        u"version_major", CcfWire{SectionVersion, 0, 0, 0}, NoCaption),
    CcfRow::Number<&ControllerRecord::version_minor, &TControllersConfig::set_version_minor>(
        u"version_minor", CcfWire{SectionVersion, 0, 0, 1}, NoCaption),
    CcfRow::Text<&ControllerRecord::location, &TControllersConfig::set_location>(
        u"location", CcfWire{SectionAddresses, 12, LongTextField},
        u"Názov - umiestnenie riadiacej jednotky"),
    // Loading a file stores the text alone and renames no references in other units' tables; a
    // unit's own new address read from it moves them along.
    CcfRow::Text<&ControllerRecord::cu_ip_addr, &TControllersConfig::set_cu_ip_addr_plain>(
        u"cu_ip_addr", CcfWire{SectionAddresses, 1, AddressTextField}, u"Adresa")
        .UnitSetter(
            [](TControllersConfig &store, QStringView value) { store.set_cu_ip_addr(value); }),
    // Where the program reaches the unit; the unit does not know it.
    CcfRow::Text<&ControllerRecord::ip_address, &TControllersConfig::set_ip_address>(
        u"ip_address", NotOnWire, NoCaption),
    CcfRow::Number<&ControllerRecord::ip_port, &TControllersConfig::set_ip_port>(
        u"ip_port", NotOnWire, NoCaption),
    CcfRow::Text<&ControllerRecord::mask, &TControllersConfig::set_mask>(
        u"mask", CcfWire{SectionAddresses, 2, AddressTextField}, u"Mask"),
    CcfRow::Text<&ControllerRecord::gateway, &TControllersConfig::set_gateway>(
        u"gateway", CcfWire{SectionAddresses, 3, AddressTextField}, u"Gateway"),
    CcfRow::Text<&ControllerRecord::dns, &TControllersConfig::set_dns>(
        u"dns", CcfWire{SectionAddresses, 4, AddressTextField}, u"DNS"),
    CcfRow::Text<&ControllerRecord::dns2, &TControllersConfig::set_dns2>(
        u"dns2", CcfWire{SectionAddresses, 5, AddressTextField}, u"DNS 2"),
    CcfRow::Text<&ControllerRecord::hostname, &TControllersConfig::set_hostname>(
        u"hostname", CcfWire{SectionAddresses, 0, AddressTextField}, NoCaption),
    // The units are always addressed as 63: the stored byte is neither saved nor sent, only kept
    // as a read found it.
    CcfRow::Number<&ControllerRecord::dali_address, &TControllersConfig::set_dali_address>(
        u"dali_address", CcfWire{SectionAddresses, 8}, NoCaption)
        .SavedAs([](const ControllerRecord &, int) -> qint64 {
            return TControllersConfig::FixedDaliAddress;
        }),

    CcfRow::EntryTable<&ControllerRecord::router_address, &TControllersConfig::set_router_address>(
        u"router_address", u"address_record", CcfWire{SectionUnitTable, 0, 8},
        u"Riadiaca jednotka %1"),
    CcfRow::EntryPart<&UnitTableEntry::address, &TControllersConfig::set_router_address_address>(
        u"router_address/address", CcfKind::Address),
    CcfRow::EntryPart<&UnitTableEntry::port, &TControllersConfig::set_router_address_port>(
        u"router_address/port"),
    CcfRow::EntryPart<&UnitTableEntry::index, &TControllersConfig::set_router_address_index>(
        u"router_address/index"),
    // The units route controller sources themselves; a write sends those entries as 0.
    CcfRow::NumberTable<&ControllerRecord::router_routes, &TControllersConfig::set_router_routes>(
        u"router_routes", u"destination", CcfWire{SectionRoutes, 0}, NoCaption)
        .SentAs([](const ControllerRecord &record, int item) -> qint64 {
            return item < RouteSource::FirstController ? record.router_routes[item] : 0;
        }),

    CcfRow::Group(u"date_time"),
    CcfRow::Number<&ControllerRecord::server_enebled, &TControllersConfig::set_server_enebled>(
        u"date_time/server_enebled", CcfWire{SectionClock, 1}, u"Synchronizovať s NTP serverom"),
    CcfRow::Text<&ControllerRecord::server_name, &TControllersConfig::set_server_name>(
        u"date_time/server_name", CcfWire{SectionClock, 0, LongTextField}, u"Server"),
    CcfRow::Number<&ControllerRecord::time_zone, &TControllersConfig::set_time_zone>(
        u"date_time/time_zone", CcfWire{SectionClock, 2}, u"Časové pásmo UTC"),
    CcfRow::Number<&ControllerRecord::dst_dlt_change, &TControllersConfig::set_dst_dlt_change>(
        u"date_time/dst_dlt_change", CcfWire{SectionClock, 3}, u"Automatický prechod na letný čas"),
    CcfRow::Number<&ControllerRecord::day_light_offset, &TControllersConfig::set_day_light_offset>(
        u"date_time/day_light_offset", CcfWire{SectionClock, 4}, NoCaption),
    CcfRow::RuleGroup<&ControllerRecord::dlt_begin, &TControllersConfig::set_dlt_begin>(
        u"date_time/dlt_begin", CcfWire{SectionClock, 5, 12}, u"Začiatok letného času"),
    CcfRow::RulePart<TControllersConfig::Rule::Begin, &TransitionRule::year,
                     &TControllersConfig::set_rule_year>(u"date_time/dlt_begin/year", u"Rok"),
    CcfRow::RulePart<TControllersConfig::Rule::Begin, &TransitionRule::month,
                     &TControllersConfig::set_rule_month>(u"date_time/dlt_begin/month", u"Mesiac"),
    CcfRow::RulePart<TControllersConfig::Rule::Begin, &TransitionRule::day,
                     &TControllersConfig::set_rule_day>(u"date_time/dlt_begin/day", u"Deň"),
    CcfRow::RulePart<TControllersConfig::Rule::Begin, &TransitionRule::weekday,
                     &TControllersConfig::set_rule_weekday>(u"date_time/dlt_begin/weekday",
                                                            u"Deň v týždni"),
    CcfRow::RulePart<TControllersConfig::Rule::Begin, &TransitionRule::hour,
                     &TControllersConfig::set_rule_hour>(u"date_time/dlt_begin/hour", u"Hodina"),
    CcfRow::RulePart<TControllersConfig::Rule::Begin, &TransitionRule::minute,
                     &TControllersConfig::set_rule_minute>(u"date_time/dlt_begin/minute",
                                                           u"Minúta"),
    CcfRow::RuleGroup<&ControllerRecord::dlt_end, &TControllersConfig::set_dlt_end>(
        u"date_time/dlt_end", CcfWire{SectionClock, 6, 12}, u"Koniec letného času"),
    CcfRow::RulePart<TControllersConfig::Rule::End, &TransitionRule::year,
                     &TControllersConfig::set_rule_year>(u"date_time/dlt_end/year", u"Rok"),
    CcfRow::RulePart<TControllersConfig::Rule::End, &TransitionRule::month,
                     &TControllersConfig::set_rule_month>(u"date_time/dlt_end/month", u"Mesiac"),
    CcfRow::RulePart<TControllersConfig::Rule::End, &TransitionRule::day,
                     &TControllersConfig::set_rule_day>(u"date_time/dlt_end/day", u"Deň"),
    CcfRow::RulePart<TControllersConfig::Rule::End, &TransitionRule::weekday,
                     &TControllersConfig::set_rule_weekday>(u"date_time/dlt_end/weekday",
                                                            u"Deň v týždni"),
    CcfRow::RulePart<TControllersConfig::Rule::End, &TransitionRule::hour,
                     &TControllersConfig::set_rule_hour>(u"date_time/dlt_end/hour", u"Hodina"),
    CcfRow::RulePart<TControllersConfig::Rule::End, &TransitionRule::minute,
                     &TControllersConfig::set_rule_minute>(u"date_time/dlt_end/minute", u"Minúta"),

    CcfRow::Group(u"logger"),
    CcfRow::Number<&ControllerRecord::active, &TControllersConfig::set_active>(
        u"logger/active", CcfWire{SectionLogger, LuminaireCount}, u"Zaznamenávanie povolené"),
    CcfRow::NumberTable<&ControllerRecord::max_powers, &TControllersConfig::set_max_powers>(
        u"logger/max_powers", u"power", CcfWire{SectionLogger, 0}, u"Svietidlo %1"),
};
