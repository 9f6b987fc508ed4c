#pragma once

#include "CcfUnitRows.h"

// What follows the rows of the units' fields: walking them as the file nests them, finding a row
// by its path or its wire place, and the checks at build time that keep the rows, the record and
// the wire in step.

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
