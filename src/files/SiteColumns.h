#pragma once

#include "CcfElements.h"

#include <iterator>
#include <string_view>

// The columns of the site's table, a row each, in their order: what the window's table shows and
// what a spreadsheet of the site (SiteFieldTable) puts first. A new column is one row here.

// How a column shows its field.
enum class SiteColumnKind : quint8
{
    Mark,    // the unit's mark: unwritten changes, a failed job (no field)
    Text,    // the field's text
    Address, // an address text, sorted by its four numbers
    Number,  // a number, right-aligned
    YesNo,   // a switch: "Áno" or "Nie"
    TimeZone,
    Version, // the firmware version: the field and the next one (major, minor)
    LastJob, // how the unit's last job ended (no field)
};

struct SiteColumn
{
    std::u16string_view header; // empty: the field's caption
    int row;                    // of CcfUnitElements; -1 for a column without a field
    SiteColumnKind kind;
    int width = 0;         // in pixels; 0: as wide as an address needs
    bool editable = false; // typed into its cell as on the page that shows the field
    // The header's tooltip; empty: the field's whole caption (none without a field).
    std::u16string_view tip = {};
};

inline constexpr SiteColumn SiteColumns[] = {
    {u"Stav", -1, SiteColumnKind::Mark, 40, false,
     u"Oranžová: nezapísané zmeny; červená: posledná úloha zlyhala"},
    {u"Názov", CcfRowOf(u"location"), SiteColumnKind::Text, 180, true},
    {u"Adresa", CcfRowOf(u"ip_address"), SiteColumnKind::Address},
    {u"Port", CcfRowOf(u"ip_port"), SiteColumnKind::Number, 50},
    {u"Vlastná adresa", CcfRowOf(u"cu_ip_addr"), SiteColumnKind::Address, 0, true},
    {{}, CcfRowOf(u"mask"), SiteColumnKind::Address},
    {{}, CcfRowOf(u"gateway"), SiteColumnKind::Address},
    {{}, CcfRowOf(u"dns"), SiteColumnKind::Address},
    {{}, CcfRowOf(u"dns2"), SiteColumnKind::Address},
    {u"Verzia", CcfRowOf(u"version_major"), SiteColumnKind::Version, 50},
    {u"NTP", CcfRowOf(u"date_time/server_enebled"), SiteColumnKind::YesNo, 40},
    {u"NTP server", CcfRowOf(u"date_time/server_name"), SiteColumnKind::Text, 140},
    {u"Časové pásmo", CcfRowOf(u"date_time/time_zone"), SiteColumnKind::TimeZone, 90},
    {u"Letný čas", CcfRowOf(u"date_time/dst_dlt_change"), SiteColumnKind::YesNo, 65},
    {u"Záznam", CcfRowOf(u"logger/active"), SiteColumnKind::YesNo, 55},
    {u"Posledná úloha", -1, SiteColumnKind::LastJob, 280},
};
inline constexpr int SiteColumnCount = int(std::size(SiteColumns));

// The column of the field's row, or of the first column of a kind; -1 for none.
constexpr int SiteColumnOfRow(int row)
{
    for (int column = 0; column < SiteColumnCount; ++column) {
        if (SiteColumns[column].row == row)
            return column;
    }
    return -1;
}
constexpr int SiteColumnOfKind(SiteColumnKind kind)
{
    for (int column = 0; column < SiteColumnCount; ++column) {
        if (SiteColumns[column].kind == kind)
            return column;
    }
    return -1;
}

// The second field a column shows (the version's minor number), or -1.
constexpr int SiteColumnSecondRow(const SiteColumn &column)
{
    return column.kind == SiteColumnKind::Version ? column.row + 1 : -1;
}

constexpr bool SiteColumnsAreFields()
{
    for (const SiteColumn &column : SiteColumns) {
        const bool fieldless =
            column.kind == SiteColumnKind::Mark || column.kind == SiteColumnKind::LastJob;
        if (fieldless != (column.row < 0))
            return false;
        for (const int row : {column.row, SiteColumnSecondRow(column)}) {
            if (row < 0)
                continue;
            // A value of its own, outside the tables of entries.
            if (!CcfUnitElements[row].IsValue())
                return false;
            for (int table = 0; table < row; ++table) {
                if (CcfUnitElements[table].kind == CcfKind::RecordTable &&
                    row < CcfSubtreeEnd(table))
                    return false;
            }
        }
        if (column.header.empty() &&
            (column.row < 0 || CcfUnitElements[column.row].caption.empty()))
            return false;
    }
    return SiteColumnSecondRow(SiteColumns[SiteColumnOfKind(SiteColumnKind::Version)]) ==
           CcfRowOf(u"version_minor");
}
static_assert(SiteColumnsAreFields(),
              "a site column shows a field of its own, with a header; the version both numbers");
