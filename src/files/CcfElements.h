#pragma once

#include "ControllersConfig.h"

#include <QStringView>
#include <QtGlobal>

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>
#include <utility>

// The elements of one unit inside its `controller` element of a ".ccf" file, one row each, in
// the order the writer lays them out and the reader stores them. A field of the record is added
// to the file by adding its row here; the reader and the writer follow the table.

enum class CcfKind : quint8
{
    Integer,     // decimal text, read by the integer rule
    Address,     // decimal text of a packed address, read by the wrap-around rule
    Text,        // the element's whole text
    Group,       // holds the rows under its path, each found by its name
    RecordTable, // `count` elements `item` taken by position, each holding the rows under its path
    NumberTable, // `count` elements `item` taken by position, each holding an integer
};

struct CcfElement
{
    // `item` is the position in a table, 0 outside tables.
    using NumberGetter = qint64 (*)(const ControllerRecord &record, int item);
    using NumberSetter = void (*)(TControllersConfig &store, int item, quint32 value);
    using TextGetter = QStringView (*)(const ControllerRecord &record);
    using TextSetter = void (*)(TControllersConfig &store, QStringView value);

    // From the `controller` element, '/' between the levels; also the element's name in error
    // messages. The rows under a table do not name its `item` elements.
    std::u16string_view path;
    CcfKind kind = CcfKind::Integer;
    std::u16string_view item = {}; // tables: the name of their elements
    int count = 0;                 // tables: how many elements the record holds
    // Integer, Address and NumberTable rows.
    NumberGetter number = nullptr;
    NumberSetter setNumber = nullptr;
    // Text rows.
    TextGetter text = nullptr;
    TextSetter setText = nullptr;

    constexpr std::u16string_view Name() const { return path.substr(path.rfind(u'/') + 1); }
    constexpr int Depth() const
    {
        int depth = 0;
        for (const char16_t c : path)
            depth += c == u'/' ? 1 : 0;
        return depth;
    }
    constexpr bool IsValue() const
    {
        return kind == CcfKind::Integer || kind == CcfKind::Address || kind == CcfKind::Text;
    }
};

// Rows, built from a record field and the store setter that reading goes through.
namespace CcfRow {

template <auto Field>
using FieldType = std::remove_all_extents_t<
    std::remove_cvref_t<decltype(std::declval<const ControllerRecord &>().*Field)>>;

template <auto Field, auto Setter> constexpr CcfElement Number(std::u16string_view path)
{
    return {.path = path,
            .kind = CcfKind::Integer,
            .number = [](const ControllerRecord &record, int) -> qint64 { return record.*Field; },
            .setNumber = [](TControllersConfig &store, int,
                            quint32 value) { (store.*Setter)(FieldType<Field>(value)); }};
}

template <auto Field, auto Setter> constexpr CcfElement Text(std::u16string_view path)
{
    return {
        .path = path,
        .kind = CcfKind::Text,
        .text = [](const ControllerRecord &record) { return (record.*Field).View(); },
        .setText = [](TControllersConfig &store, QStringView value) { (store.*Setter)(value); }};
}

template <TControllersConfig::Rule Which, auto Part, auto Setter>
constexpr CcfElement RulePart(std::u16string_view path)
{
    return {.path = path,
            .kind = CcfKind::Integer,
            .number = [](const ControllerRecord &record, int) -> qint64 {
                const TransitionRule &rule =
                    Which == TControllersConfig::Rule::Begin ? record.dlt_begin : record.dlt_end;
                return rule.*Part;
            },
            .setNumber = [](TControllersConfig &store, int,
                            quint32 value) { (store.*Setter)(Which, quint16(value)); }};
}

// A table of numbers as long as its record array.
template <auto Array, auto Setter>
constexpr CcfElement NumberTable(std::u16string_view path, std::u16string_view itemName)
{
    using ArrayType =
        std::remove_cvref_t<decltype(std::declval<const ControllerRecord &>().*Array)>;
    return {.path = path,
            .kind = CcfKind::NumberTable,
            .item = itemName,
            .count = int(std::extent_v<ArrayType>),
            .number = [](const ControllerRecord &record, int item) -> qint64 {
                return (record.*Array)[item];
            },
            .setNumber = [](TControllersConfig &store, int item,
                            quint32 value) { (store.*Setter)(item, FieldType<Array>(value)); }};
}

// A part of a unit-table entry, under the `router_address` row.
template <auto Part, auto Setter>
constexpr CcfElement EntryPart(std::u16string_view path, CcfKind kind = CcfKind::Integer)
{
    using PartType = std::remove_cvref_t<decltype(std::declval<const UnitTableEntry &>().*Part)>;
    return {.path = path,
            .kind = kind,
            .number = [](const ControllerRecord &record, int item) -> qint64 {
                return record.router_address[item].*Part;
            },
            .setNumber = [](TControllersConfig &store, int item,
                            quint32 value) { (store.*Setter)(item, PartType(value)); }};
}

constexpr CcfElement Group(std::u16string_view path)
{
    return {.path = path, .kind = CcfKind::Group};
}

} // namespace CcfRow

inline constexpr std::array CcfUnitElements = {
    CcfRow::Number<&ControllerRecord::version_major, &TControllersConfig::set_version_major>(
        u"version_major"),
    CcfRow::Number<&ControllerRecord::version_minor, &TControllersConfig::set_version_minor>(
        u"version_minor"),
    CcfRow::Text<&ControllerRecord::location, &TControllersConfig::set_location>(u"location"),
    // Stored plainly: loading a file renames no references in other units' tables.
    CcfRow::Text<&ControllerRecord::cu_ip_addr, &TControllersConfig::set_cu_ip_addr_plain>(
        u"cu_ip_addr"),
    CcfRow::Text<&ControllerRecord::ip_address, &TControllersConfig::set_ip_address>(u"ip_address"),
    CcfRow::Number<&ControllerRecord::ip_port, &TControllersConfig::set_ip_port>(u"ip_port"),
    CcfRow::Text<&ControllerRecord::mask, &TControllersConfig::set_mask>(u"mask"),
    CcfRow::Text<&ControllerRecord::gateway, &TControllersConfig::set_gateway>(u"gateway"),
    CcfRow::Text<&ControllerRecord::dns, &TControllersConfig::set_dns>(u"dns"),
    CcfRow::Text<&ControllerRecord::dns2, &TControllersConfig::set_dns2>(u"dns2"),
    CcfRow::Text<&ControllerRecord::hostname, &TControllersConfig::set_hostname>(u"hostname"),
    // The units are always addressed as 63; the stored byte is never saved.
    CcfElement{.path = u"dali_address",
               .kind = CcfKind::Integer,
               .number = [](const ControllerRecord &, int) -> qint64 {
                   return TControllersConfig::FixedDaliAddress;
               },
               .setNumber = [](TControllersConfig &store, int,
                               quint32 value) { store.set_dali_address(quint8(value)); }},

    CcfElement{.path = u"router_address",
               .kind = CcfKind::RecordTable,
               .item = u"address_record",
               .count = UnitTableSize},
    CcfRow::EntryPart<&UnitTableEntry::address, &TControllersConfig::set_router_address_address>(
        u"router_address/address", CcfKind::Address),
    CcfRow::EntryPart<&UnitTableEntry::port, &TControllersConfig::set_router_address_port>(
        u"router_address/port"),
    CcfRow::EntryPart<&UnitTableEntry::index, &TControllersConfig::set_router_address_index>(
        u"router_address/index"),
    CcfRow::NumberTable<&ControllerRecord::router_routes, &TControllersConfig::set_router_routes>(
        u"router_routes", u"destination"),

    CcfRow::Group(u"date_time"),
    CcfRow::Number<&ControllerRecord::server_enebled, &TControllersConfig::set_server_enebled>(
        u"date_time/server_enebled"),
    CcfRow::Text<&ControllerRecord::server_name, &TControllersConfig::set_server_name>(
        u"date_time/server_name"),
    CcfRow::Number<&ControllerRecord::time_zone, &TControllersConfig::set_time_zone>(
        u"date_time/time_zone"),
    CcfRow::Number<&ControllerRecord::dst_dlt_change, &TControllersConfig::set_dst_dlt_change>(
        u"date_time/dst_dlt_change"),
    CcfRow::Number<&ControllerRecord::day_light_offset, &TControllersConfig::set_day_light_offset>(
        u"date_time/day_light_offset"),
    CcfRow::Group(u"date_time/dlt_begin"),
    CcfRow::RulePart<TControllersConfig::Rule::Begin, &TransitionRule::year,
                     &TControllersConfig::set_rule_year>(u"date_time/dlt_begin/year"),
    CcfRow::RulePart<TControllersConfig::Rule::Begin, &TransitionRule::month,
                     &TControllersConfig::set_rule_month>(u"date_time/dlt_begin/month"),
    CcfRow::RulePart<TControllersConfig::Rule::Begin, &TransitionRule::day,
                     &TControllersConfig::set_rule_day>(u"date_time/dlt_begin/day"),
    CcfRow::RulePart<TControllersConfig::Rule::Begin, &TransitionRule::weekday,
                     &TControllersConfig::set_rule_weekday>(u"date_time/dlt_begin/weekday"),
    CcfRow::RulePart<TControllersConfig::Rule::Begin, &TransitionRule::hour,
                     &TControllersConfig::set_rule_hour>(u"date_time/dlt_begin/hour"),
    CcfRow::RulePart<TControllersConfig::Rule::Begin, &TransitionRule::minute,
                     &TControllersConfig::set_rule_minute>(u"date_time/dlt_begin/minute"),
    CcfRow::Group(u"date_time/dlt_end"),
    CcfRow::RulePart<TControllersConfig::Rule::End, &TransitionRule::year,
                     &TControllersConfig::set_rule_year>(u"date_time/dlt_end/year"),
    CcfRow::RulePart<TControllersConfig::Rule::End, &TransitionRule::month,
                     &TControllersConfig::set_rule_month>(u"date_time/dlt_end/month"),
    CcfRow::RulePart<TControllersConfig::Rule::End, &TransitionRule::day,
                     &TControllersConfig::set_rule_day>(u"date_time/dlt_end/day"),
    CcfRow::RulePart<TControllersConfig::Rule::End, &TransitionRule::weekday,
                     &TControllersConfig::set_rule_weekday>(u"date_time/dlt_end/weekday"),
    CcfRow::RulePart<TControllersConfig::Rule::End, &TransitionRule::hour,
                     &TControllersConfig::set_rule_hour>(u"date_time/dlt_end/hour"),
    CcfRow::RulePart<TControllersConfig::Rule::End, &TransitionRule::minute,
                     &TControllersConfig::set_rule_minute>(u"date_time/dlt_end/minute"),

    CcfRow::Group(u"logger"),
    CcfRow::Number<&ControllerRecord::active, &TControllersConfig::set_active>(u"logger/active"),
    CcfRow::NumberTable<&ControllerRecord::max_powers, &TControllersConfig::set_max_powers>(
        u"logger/max_powers", u"power"),
};

inline constexpr int CcfRowCount = int(CcfUnitElements.size());

// The row after the last one under `row`; the rows directly under it are row + 1, then each
// following one at the end of the one before. -1 stands for the `controller` element.
inline constexpr std::array<int, CcfRowCount + 1> CcfSubtreeEnds = [] {
    std::array<int, CcfRowCount + 1> ends{};
    for (int row = 0; row < CcfRowCount; ++row) {
        int end = row + 1;
        while (end < CcfRowCount && CcfUnitElements[end].Depth() > CcfUnitElements[row].Depth())
            ++end;
        ends[row] = end;
    }
    ends[CcfRowCount] = CcfRowCount;
    return ends;
}();

constexpr int CcfSubtreeEnd(int row)
{
    return row < 0 ? CcfRowCount : CcfSubtreeEnds[row];
}

// The rows directly under `row` (-1: under the `controller` element), in order:
// for (const int child : CcfChildren{row}).
struct CcfChildren
{
    struct Iterator
    {
        int row;
        constexpr int operator*() const { return row; }
        constexpr Iterator &operator++()
        {
            row = CcfSubtreeEnd(row);
            return *this;
        }
        constexpr bool operator!=(const Iterator &other) const { return row != other.row; }
    };

    int row;
    constexpr Iterator begin() const { return {row + 1}; }
    constexpr Iterator end() const { return {CcfSubtreeEnd(row)}; }
};

namespace CcfRow {

constexpr bool Under(const CcfElement &row, const CcfElement &folder)
{
    return !folder.IsValue() && row.Depth() == folder.Depth() + 1 &&
           row.path.size() > folder.path.size() + 1 &&
           row.path.substr(0, folder.path.size()) == folder.path &&
           row.path[folder.path.size()] == u'/';
}

// Each row sits directly under the row before it that it names as its folder, a table has its
// size and item name, names are unique among their neighbours, and the rows of a record table
// are plain values.
constexpr bool TableIsConsistent()
{
    for (int row = 0; row < CcfRowCount; ++row) {
        const CcfElement &e = CcfUnitElements[row];
        int parent = row - 1;
        while (parent >= 0 && CcfUnitElements[parent].Depth() >= e.Depth())
            --parent;
        if (parent < 0 ? e.Depth() != 0 : !Under(e, CcfUnitElements[parent]))
            return false;
        if (parent >= 0 && CcfUnitElements[parent].kind == CcfKind::RecordTable && !e.IsValue())
            return false;
        const bool table = e.kind == CcfKind::RecordTable || e.kind == CcfKind::NumberTable;
        if (table != (e.count > 0 && !e.item.empty()))
            return false;
        for (const int other : CcfChildren{parent}) {
            if (other < row && CcfUnitElements[other].Name() == e.Name())
                return false;
        }
    }
    return true;
}
static_assert(TableIsConsistent());

// Every row has the accessors its kind needs. Not a static check: comparing function pointers
// is no constant expression under the undefined-behaviour sanitizer; the reader's tests run it.
inline bool RowsHaveAccessors()
{
    for (const CcfElement &e : CcfUnitElements) {
        const bool numbers = e.kind == CcfKind::Integer || e.kind == CcfKind::Address ||
                             e.kind == CcfKind::NumberTable;
        if (numbers != (e.number && e.setNumber) ||
            (e.kind == CcfKind::Text) != (e.text && e.setText))
            return false;
    }
    return true;
}

} // namespace CcfRow
