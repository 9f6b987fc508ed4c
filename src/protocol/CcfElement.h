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

// A row of a table of fields (CcfUnitRows.h) and the builders of rows: what a ".ccf" element, a
// wire item and a page's control of one field are, and how the store gets and sets it.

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
