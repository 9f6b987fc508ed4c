#pragma once

#include "CsvTable.h"
#include "UnitFields.h"

#include <QList>
#include <QString>

class TControllersConfig;

// The fields of a site's units as one table, for a spreadsheet: a row for each slot that holds
// a unit, a column for each field of UnitFields(), headed with its name. The first column,
// `slot`, says which slot a row is. The columns the site's table in the window shows come first
// (SiteColumns); the other fields follow in the order of the file. Values are as UnitFieldText
// gives them, except that a text a spreadsheet would run as a formula (=, +, -, @ first) gets an
// apostrophe before it, which AssignmentsOfTable takes off again.

inline constexpr QStringView SlotColumn = u"slot";

CsvTable SiteFieldTable(const TControllersConfig &store);

// A table read back as assignments of its cells: every cell of a field's column is an
// assignment to the row's slot (a cell equal to the field's value changes nothing, so fields
// that cannot be set may be left in). Columns with neither a name nor a value are left out.
struct SiteTableAssignments
{
    QString error; // not empty: the table cannot be read so (a Slovak clause, with its line)
    QList<FieldAssignment> assignments;
    // Where each assignment came from: its row's line and its column's name.
    QList<int> lines;

    // "riadok 4, stĺpec time_zone": where assignment `index` came from.
    QString Where(qsizetype index) const;
};
SiteTableAssignments AssignmentsOfTable(const CsvTable &table);
