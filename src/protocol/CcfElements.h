#pragma once

#include "ControllersConfig.h"
#include "LinkCatalogue.h"
#include "LinkFrame.h"
#include "RouteSource.h"

#include <QStringView>
#include <QtGlobal>

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

// The fields of one unit, a row each: the element of a ".ccf" file that keeps the field (inside
// the unit's `controller` element, in the order the writer lays them out and the reader stores
// them), the item of the wire that carries it, and the caption of its control on the editor page.
// The file's reader and writer, the item catalogue, the record copy and the comparison follow the
// table: a field is added to all of them by adding its row here.
//
// A new field besides: its member in ControllerRecord (named in RecordMembers below too) and its
// setter in TControllersConfig; its row made optional, so that files saved before it still load;
// its control on its page (the addresses: a line of AddressPage's table of edits) and its line
// in the report. The build or the tests name each of these that is missing.

enum class CcfKind : quint8
{
    Integer,     // decimal text, read by the integer rule
    Address,     // decimal text of a packed address, read by the wrap-around rule
    Text,        // the element's whole text
    Group,       // holds the rows under its path, each found by its name
    RecordTable, // `count` elements `item` taken by position, each holding the rows under its path
    NumberTable, // `count` elements `item` taken by position, each holding an integer
};

// Where a unit keeps a field: the item of a wire section (LinkFrame's section codes) and the bytes
// of the item's data. A table takes `count` items from `item` on, one element each. The rows under
// a row with a place travel in their parent's item.
struct CcfWire
{
    int section = -1; // -1: not on the wire
    int item = 0;
    int length = 0; // bytes of the item; 0 for a number: the size of its field
    int offset = 0; // the first data byte it takes
};
inline constexpr CcfWire NotOnWire{};

// No control of its own on an editor page.
inline constexpr std::u16string_view NoCaption{};

struct CcfElement
{
    // `item` is the position in a table, 0 outside tables.
    using NumberGetter = qint64 (*)(const ControllerRecord &record, int item);
    using NumberSetter = void (*)(TControllersConfig &store, int item, quint32 value);
    using TextGetter = QStringView (*)(const ControllerRecord &record);
    using TextSetter = void (*)(TControllersConfig &store, QStringView value);
    // Unit-table entries and summer-time rules cross the wire and are copied whole, with what
    // the file does not keep of them (an entry's reserved byte).
    using ItemPutter = void (*)(LinkFrame &frame, const ControllerRecord &record, int item);
    using ItemTaker = void (*)(const LinkFrame &frame, TControllersConfig &store, int item);
    using ItemCopier = void (*)(const ControllerRecord &from, TControllersConfig &to, int item);

    // From the `controller` element, '/' between the levels; also the element's name in error
    // messages. The rows under a table do not name its `item` elements.
    std::u16string_view path;
    CcfKind kind = CcfKind::Integer;
    std::u16string_view item = {}; // tables: the name of their elements
    int count = 0;                 // tables: how many elements the record holds
    CcfWire wire = NotOnWire;
    // The caption of the field's control on its page; in a table %1 stands for the element's
    // index. A field's whole caption joins those of the rows above it with " – ".
    std::u16string_view caption = {};
    // The row holds a whole member of ControllerRecord (not a part of an entry or a rule).
    bool member = false;
    // Files saved before the field existed lack the element; the record then holds this.
    bool optional = false;
    qint64 missingNumber = 0;
    std::u16string_view missingText = {};
    // Integer, Address and NumberTable rows: the value the record holds, and how a file's or a
    // write's value is stored.
    NumberGetter number = nullptr;
    NumberSetter setNumber = nullptr;
    // Text rows.
    TextGetter text = nullptr;
    TextSetter setText = nullptr;
    // Saved and sent in place of the held value.
    NumberGetter saved = nullptr;
    // Sent by a write in place of the held value; the file keeps the held one.
    NumberGetter sent = nullptr;
    // Stores what a read found in the unit, and a copy that moves references along, in place of
    // setText.
    TextSetter setUnitText = nullptr;
    // Rows that are whole (IsWhole).
    ItemPutter putItem = nullptr;
    ItemTaker takeItem = nullptr;
    ItemCopier copyItem = nullptr;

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
    constexpr bool IsTable() const
    {
        return kind == CcfKind::RecordTable || kind == CcfKind::NumberTable;
    }
    constexpr bool OnWire() const { return wire.section >= 0; }
    // Crosses the wire and is copied through putItem, takeItem and copyItem, with the rows
    // under it.
    constexpr bool IsWhole() const
    {
        return kind == CcfKind::RecordTable || (kind == CcfKind::Group && OnWire());
    }
    // The wire items the row takes.
    constexpr int Items() const { return IsTable() ? count : 1; }

    constexpr CcfElement OptionalNumber(qint64 missing) const
    {
        CcfElement e = *this;
        e.optional = true;
        e.missingNumber = missing;
        return e;
    }
    constexpr CcfElement OptionalText(std::u16string_view missing) const
    {
        CcfElement e = *this;
        e.optional = true;
        e.missingText = missing;
        return e;
    }
    constexpr CcfElement SavedAs(NumberGetter getter) const
    {
        CcfElement e = *this;
        e.saved = getter;
        return e;
    }
    constexpr CcfElement SentAs(NumberGetter getter) const
    {
        CcfElement e = *this;
        e.sent = getter;
        return e;
    }
    constexpr CcfElement UnitSetter(TextSetter setter) const
    {
        CcfElement e = *this;
        e.setUnitText = setter;
        return e;
    }
};

// Rows, built from a record field and the store setter that reading goes through.
namespace CcfRow {

template <auto Field>
using FieldType = std::remove_all_extents_t<
    std::remove_cvref_t<decltype(std::declval<const ControllerRecord &>().*Field)>>;

// A number takes as many bytes of its item as its field has.
template <typename T> constexpr CcfWire SizedFor(CcfWire wire)
{
    if (wire.section >= 0 && wire.length == 0)
        wire.length = int(sizeof(T));
    return wire;
}

template <auto Field, auto Setter>
constexpr CcfElement Number(std::u16string_view path, CcfWire wire, std::u16string_view caption)
{
    return {.path = path,
            .kind = CcfKind::Integer,
            .wire = SizedFor<FieldType<Field>>(wire),
            .caption = caption,
            .member = true,
            .number = [](const ControllerRecord &record, int) -> qint64 { return record.*Field; },
            .setNumber = [](TControllersConfig &store, int,
                            quint32 value) { (store.*Setter)(FieldType<Field>(value)); }};
}

// `wire.length` is the size of the unit's text field, its terminating zero included.
template <auto Field, auto Setter>
constexpr CcfElement Text(std::u16string_view path, CcfWire wire, std::u16string_view caption)
{
    return {
        .path = path,
        .kind = CcfKind::Text,
        .wire = wire,
        .caption = caption,
        .member = true,
        .text = [](const ControllerRecord &record) { return (record.*Field).View(); },
        .setText = [](TControllersConfig &store, QStringView value) { (store.*Setter)(value); }};
}

// A table of numbers as long as its record array.
template <auto Array, auto Setter>
constexpr CcfElement NumberTable(std::u16string_view path, std::u16string_view itemName,
                                 CcfWire wire, std::u16string_view caption)
{
    using ArrayType =
        std::remove_cvref_t<decltype(std::declval<const ControllerRecord &>().*Array)>;
    return {.path = path,
            .kind = CcfKind::NumberTable,
            .item = itemName,
            .count = int(std::extent_v<ArrayType>),
            .wire = SizedFor<FieldType<Array>>(wire),
            .caption = caption,
            .member = true,
            .number = [](const ControllerRecord &record, int item) -> qint64 {
                return (record.*Array)[item];
            },
            .setNumber = [](TControllersConfig &store, int item,
                            quint32 value) { (store.*Setter)(item, FieldType<Array>(value)); }};
}

// The unit table: its entries cross the wire whole (8 bytes each), the file keeps their parts.
template <auto Array, auto Setter>
constexpr CcfElement EntryTable(std::u16string_view path, std::u16string_view itemName,
                                CcfWire wire, std::u16string_view caption)
{
    using ArrayType =
        std::remove_cvref_t<decltype(std::declval<const ControllerRecord &>().*Array)>;
    return {.path = path,
            .kind = CcfKind::RecordTable,
            .item = itemName,
            .count = int(std::extent_v<ArrayType>),
            .wire = wire,
            .caption = caption,
            .member = true,
            .putItem = [](LinkFrame &frame, const ControllerRecord &record,
                          int item) { frame.PutUnitTableEntry((record.*Array)[item]); },
            .takeItem = [](const LinkFrame &frame, TControllersConfig &store,
                           int item) { (store.*Setter)(item, frame.DataUnitTableEntry()); },
            .copyItem = [](const ControllerRecord &from, TControllersConfig &to,
                           int item) { (to.*Setter)(item, (from.*Array)[item]); }};
}

// A part of a unit-table entry, under its EntryTable row.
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

// A summer-time rule: one item of the wire (12 bytes), a group of parts in the file.
template <auto Rule, auto Setter>
constexpr CcfElement RuleGroup(std::u16string_view path, CcfWire wire, std::u16string_view caption)
{
    return {.path = path,
            .kind = CcfKind::Group,
            .wire = wire,
            .caption = caption,
            .member = true,
            .putItem = [](LinkFrame &frame, const ControllerRecord &record,
                          int) { frame.PutTransitionRule(record.*Rule); },
            .takeItem = [](const LinkFrame &frame, TControllersConfig &store,
                           int) { (store.*Setter)(frame.DataTransitionRule()); },
            .copyItem = [](const ControllerRecord &from, TControllersConfig &to,
                           int) { (to.*Setter)(from.*Rule); }};
}

template <TControllersConfig::Rule Which, auto Part, auto Setter>
constexpr CcfElement RulePart(std::u16string_view path, std::u16string_view caption)
{
    return {.path = path,
            .kind = CcfKind::Integer,
            .caption = caption,
            .number = [](const ControllerRecord &record, int) -> qint64 {
                const TransitionRule &rule =
                    Which == TControllersConfig::Rule::Begin ? record.dlt_begin : record.dlt_end;
                return rule.*Part;
            },
            .setNumber = [](TControllersConfig &store, int,
                            quint32 value) { (store.*Setter)(Which, quint16(value)); }};
}

constexpr CcfElement Group(std::u16string_view path)
{
    return {.path = path, .kind = CcfKind::Group};
}

} // namespace CcfRow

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

inline constexpr int CcfRowCount = int(CcfUnitElements.size());

// The row after the last one under each row; the rows directly under a row are the one after
// it, then each following one at the end of the one before. The last entry stands for the
// `controller` element.
template <std::size_t N>
constexpr std::array<int, N + 1> CcfSubtreeEndsOf(const std::array<CcfElement, N> &rows)
{
    std::array<int, N + 1> ends{};
    for (std::size_t row = 0; row < N; ++row) {
        std::size_t end = row + 1;
        while (end < N && rows[end].Depth() > rows[row].Depth())
            ++end;
        ends[row] = int(end);
    }
    ends[N] = int(N);
    return ends;
}

inline constexpr std::array<int, CcfRowCount + 1> CcfSubtreeEnds =
    CcfSubtreeEndsOf(CcfUnitElements);

// A table of elements as the reader walks it: the units' table, or one a test makes.
struct CcfTable
{
    std::span<const CcfElement> rows;
    std::span<const int> ends; // CcfSubtreeEndsOf(rows)

    // The row after the last one under `row`; -1 stands for the `controller` element.
    constexpr int SubtreeEnd(int row) const
    {
        return row < 0 ? int(rows.size()) : ends[std::size_t(row)];
    }
};

inline constexpr CcfTable CcfUnitTable{CcfUnitElements, CcfSubtreeEnds};

constexpr int CcfSubtreeEnd(int row)
{
    return CcfUnitTable.SubtreeEnd(row);
}

// The rows directly under `row` (-1: under the `controller` element), in order:
// for (const int child : CcfChildren{row}).
struct CcfChildren
{
    struct Iterator
    {
        int row;
        const CcfTable *table;
        constexpr int operator*() const { return row; }
        constexpr Iterator &operator++()
        {
            row = table->SubtreeEnd(row);
            return *this;
        }
        constexpr bool operator!=(const Iterator &other) const { return row != other.row; }
    };

    int row;
    const CcfTable *table = &CcfUnitTable;
    constexpr Iterator begin() const { return {row + 1, table}; }
    constexpr Iterator end() const { return {table->SubtreeEnd(row), table}; }
};

// The row whose wire place carries each row: the row itself or the one above it that has a
// place; -1 for rows that are not on the wire.
inline constexpr std::array<int, CcfRowCount> CcfCarriers = [] {
    std::array<int, CcfRowCount> carriers{};
    for (int row = 0; row < CcfRowCount; ++row) {
        int parent = row - 1;
        while (parent >= 0 && CcfUnitElements[parent].Depth() >= CcfUnitElements[row].Depth())
            --parent;
        carriers[row] = CcfUnitElements[row].OnWire() ? row : parent < 0 ? -1 : carriers[parent];
    }
    return carriers;
}();

// The wire section of the row's field, -1 for none.
constexpr int CcfSectionOf(int row)
{
    const int carrier = CcfCarriers[row];
    return carrier < 0 ? -1 : CcfUnitElements[carrier].wire.section;
}

// The first row from `from` on whose wire place holds item `item` of section `section`, or -1.
// Only the version's item holds two.
constexpr int CcfRowAt(int section, int item, int from = 0)
{
    for (int row = from; row < CcfRowCount; ++row) {
        const CcfWire &wire = CcfUnitElements[row].wire;
        if (wire.section == section && item >= wire.item &&
            item < wire.item + CcfUnitElements[row].Items())
            return row;
    }
    return -1;
}

// The row at `path`; names no row, and the build stops.
consteval int CcfRowOf(std::u16string_view path)
{
    for (int row = 0; row < CcfRowCount; ++row) {
        if (CcfUnitElements[row].path == path)
            return row;
    }
    throw "no element at that path";
}

namespace CcfRow {

constexpr bool Under(const CcfElement &row, const CcfElement &folder)
{
    return !folder.IsValue() && row.Depth() == folder.Depth() + 1 &&
           row.path.size() > folder.path.size() + 1 &&
           row.path.substr(0, folder.path.size()) == folder.path &&
           row.path[folder.path.size()] == u'/';
}

constexpr bool HasIndexMark(std::u16string_view caption)
{
    return caption.find(u"%1") != std::u16string_view::npos;
}

// Each row sits directly under the row before it that it names as its folder, a table has its
// size and item name, names are unique among their neighbours, and the rows of a record table
// are plain values. Only values may be missing from a file, and only a table's caption takes
// the element's index.
template <std::size_t N> constexpr bool TableIsConsistent(const std::array<CcfElement, N> &rows)
{
    const std::array<int, N + 1> ends = CcfSubtreeEndsOf(rows);
    const CcfTable table{rows, ends};
    for (int row = 0; row < int(N); ++row) {
        const CcfElement &e = rows[std::size_t(row)];
        int parent = row - 1;
        while (parent >= 0 && rows[std::size_t(parent)].Depth() >= e.Depth())
            --parent;
        if (parent < 0 ? e.Depth() != 0 : !Under(e, rows[std::size_t(parent)]))
            return false;
        if (parent >= 0 && rows[std::size_t(parent)].kind == CcfKind::RecordTable && !e.IsValue())
            return false;
        if (e.IsTable() != (e.count > 0 && !e.item.empty()))
            return false;
        for (const int other : CcfChildren{parent, &table}) {
            if (other < row && rows[std::size_t(other)].Name() == e.Name())
                return false;
        }
        if (e.optional && !e.IsValue())
            return false;
        if (!e.caption.empty() && HasIndexMark(e.caption) != e.IsTable())
            return false;
    }
    return true;
}
static_assert(TableIsConsistent(CcfUnitElements));

// A row with a wire place is a value, a number table or a whole row (an entry table, a rule)
// whose bytes fit the frame's data; the rows under it have no place of their own. A group on
// the wire holds a whole member (a rule). Texts give their field's size and start the data.
constexpr bool WirePlacesAreConsistent()
{
    for (int row = 0; row < CcfRowCount; ++row) {
        const CcfElement &e = CcfUnitElements[row];
        if (!e.OnWire())
            continue;
        if (CcfCarriers[row] != row)
            return false;
        if (e.kind == CcfKind::Group && !e.member)
            return false;
        if (e.kind == CcfKind::Text && e.wire.offset != 0)
            return false;
        if (e.wire.length <= 0 || e.wire.offset < 0 ||
            e.wire.offset + e.wire.length > LinkFrame::DataSize || e.wire.item < 0)
            return false;
        if ((e.kind == CcfKind::Integer || e.kind == CcfKind::Address ||
             e.kind == CcfKind::NumberTable) &&
            e.wire.length != 1 && e.wire.length != 2 && e.wire.length != 4)
            return false;
    }
    return true;
}
static_assert(WirePlacesAreConsistent());

// The unit's own address comes before its table: a copy that moves references to the unit along
// leaves the unit's own table exactly as copied.
static_assert(CcfRowOf(u"cu_ip_addr") < CcfRowOf(u"router_address"));

// Every member of ControllerRecord, named. A member added to the record stops this from building
// until it is named here too, and then the count below until it has its row (or is counted
// among those without one).
inline auto RecordMembers(const ControllerRecord &record)
{
    const auto &[version_major, version_minor, dali_address, ip_port, ip_address, cu_ip_addr, mask,
                 gateway, dns, dns2, hostname, location, max_powers, active, router_address,
                 router_routes, server_name, server_enebled, time_zone, dst_dlt_change,
                 day_light_offset, dlt_begin, dlt_end, clock_date, clock_time, identity] = record;
    return std::tie(version_major, version_minor, dali_address, ip_port, ip_address, cu_ip_addr,
                    mask, gateway, dns, dns2, hostname, location, max_powers, active,
                    router_address, router_routes, server_name, server_enebled, time_zone,
                    dst_dlt_change, day_light_offset, dlt_begin, dlt_end, clock_date, clock_time,
                    identity);
}
// The running clock (clock_date, clock_time) is set apart: a file does not keep it, a read takes
// it from an item of its own and the clock page sets it. The identity is the file's and no
// unit's field: the file's reader and writer keep it beside the rows.
inline constexpr int MembersWithoutRow = 3;

constexpr int MemberRows()
{
    int rows = 0;
    for (const CcfElement &e : CcfUnitElements)
        rows += e.member ? 1 : 0;
    return rows;
}
static_assert(
    MemberRows() + MembersWithoutRow ==
        int(std::tuple_size_v<decltype(RecordMembers(std::declval<const ControllerRecord &>()))>),
    "every member of ControllerRecord needs its row in CcfUnitElements");

// Every row has the accessors its kind needs. Not a static check: comparing function pointers
// is no constant expression under the undefined-behaviour sanitizer; the reader's tests run it.
template <std::size_t N> bool RowsHaveAccessors(const std::array<CcfElement, N> &rows)
{
    for (const CcfElement &e : rows) {
        const bool numbers = e.kind == CcfKind::Integer || e.kind == CcfKind::Address ||
                             e.kind == CcfKind::NumberTable;
        if (numbers != (e.number && e.setNumber) ||
            (e.kind == CcfKind::Text) != (e.text && e.setText))
            return false;
        const bool whole = e.IsWhole();
        if (whole != (e.putItem && e.takeItem && e.copyItem))
            return false;
        if ((e.saved || e.sent) && !numbers)
            return false;
        if (e.setUnitText && e.kind != CcfKind::Text)
            return false;
    }
    return true;
}
inline bool RowsHaveAccessors()
{
    return RowsHaveAccessors(CcfUnitElements);
}

} // namespace CcfRow

// The whole caption of a field: the captions of its row and the rows above it joined with " – ",
// each table's with the element's index; empty where no row on the way has one.
inline QString CcfCaptionJoin(const QString &above, std::u16string_view caption, int index = -1)
{
    if (caption.empty())
        return above;
    QString own = QString::fromRawData(reinterpret_cast<const QChar *>(caption.data()),
                                       qsizetype(caption.size()));
    if (index >= 0)
        own = own.arg(index);
    return above.isEmpty() ? own : above + QStringLiteral(" – ") + own;
}

// The caption of the row's control, a table's for element `index`.
inline QString CcfCaption(int row, int index = -1)
{
    return CcfCaptionJoin(QString(), CcfUnitElements[row].caption, index);
}
