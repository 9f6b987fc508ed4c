#pragma once

#include "EditorSection.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

class TControllersConfig;
struct ControllerRecord;

// A unit's fields by name, for reading and setting them outside the editor's pages: the command
// line (`lumivar-cli get`, `set`, `import`) and the site's dialog that sets a field in many units.
//
// A field is named as the ".ccf" file nests it, without the top-level group and with a table's
// element index: `location`, `cu_ip_addr`, `server_name`, `time_zone`, `dlt_begin.month`,
// `router_address[2].port`, `router_routes[17]`, `active`, `max_powers[3]`. `lumivar-cli diff`
// names the fields it compares the same way (UnitComparison walks this list). Values are texts as
// the file writes them: the text of a text field, the decimal number of a number field (the time
// zone in minutes counted the unit's way, UTC + 2:00 being -120; a yes/no field 1 or 0).

struct UnitField
{
    int row = -1; // of CcfUnitElements
    int item = 0; // the element of the table the field is in, 0 outside tables
    QString name; // as above
    // The whole caption of the field's control ("Nastavenie dátumu a času" page: "Server"),
    // joined with the captions above it; empty where no row on the way has one.
    QString caption;
    int wireSection = -1; // LinkFrame's section code of the item that carries it, -1 for none
};

// Every field of a unit, in the order of the ".ccf" file.
const QList<UnitField> &UnitFields();
// The field named `name` (exactly, as above), or nullptr.
const UnitField *FindUnitField(QStringView name);
// The field of the row of CcfUnitElements (and its table's element `item`) that holds a value.
const UnitField &UnitFieldAt(int row, int item = 0);

// The editor section whose write carries the field; none for the address and port the program
// reaches the unit at (they go to no unit) and for the firmware version (no write sends it).
std::optional<EditorSection> EditorSectionOf(const UnitField &field);

// How a field's value is given as text.
enum class FieldValueForm
{
    Saved, // as the file writes it (the DALI address always as 63)
    Held,  // as the record holds it (the DALI address a read found)
};
QString UnitFieldText(const ControllerRecord &record, const UnitField &field,
                      FieldValueForm form = FieldValueForm::Saved);

// Stores a value as a unit held it (UnitFieldText, Held), without the pages' checks: a unit's
// history gives back what the unit had, also what no page sets. A text is cut to its field; a
// number field takes a decimal number only. False (nothing stored) for anything else.
bool StoreHeldFieldValue(TControllersConfig &store, const UnitField &field, const QString &value);

// Whether a user may set the field: what the editor's pages and the unit list let a user change.
// The others (the firmware version, the DALI address, the host name and the summer-time offset
// that only a read brings, the unit-table entries that the routing page sets by choosing a unit,
// and the routes of controller sources, which the units route themselves) may be "set" only to
// the value they have.
bool IsSettableField(const UnitField &field);

// A value for a field, checked as the editor's pages check what is typed or chosen:
//  - addresses: empty, or four numbers 0 to 255 with dots (IsValidIpText); the address the unit
//    is reached at (`ip_address`) is never empty; the port 1 to 65535;
//  - texts: at most as long as the unit keeps them, without control characters;
//  - yes/no fields (server_enebled, dst_dlt_change, active): 1 or 0, "áno" or "nie" (any case);
//  - the time zone: its stored number, or "UTC+2", "UTC+2:00", "UTC - 2:30" (blanks anywhere),
//    one the clock page offers (IsTimeZoneOnPage);
//  - the summer-time rules as the clock page's boxes offer them: year 0 (every year) or
//    2015 to 2100, month 1 to 12, day 1 to 5, weekday 0 (Sunday) to 6, hour 0 to 23, minute 0 to
//    55 in steps of 5;
//  - installed powers 0 to 65535;
//  - a route (router_routes[k], k < 81): 0 to 65535, changing only the bits of unit-table
//    entries in use, as the routing page's boxes of the unused entries cannot be ticked.
// Numbers may have blanks around them; texts are taken as they are. The value a field has is
// always accepted, also one the page would not offer (the month 0 of a rule never read from a
// unit), so that a table read back unchanged is no refusal.
struct FieldValueCheck
{
    bool ok = false;
    QString value;  // ok: the value as the file writes it ("áno" gives "1", "UTC+2" "-120")
    QString reason; // not ok: why, a Slovak clause ("„13“ nie je mesiac (1 až 12)")
};
// `record` is the unit's as it is before the value is stored (a route checks its entries, a field
// that cannot be set, and every other, whether the value is the one it has).
FieldValueCheck CheckUnitFieldValue(const ControllerRecord &record, const UnitField &field,
                                    const QString &value);
// The same check without that exception: whether the page offers the value at all (the site's
// check asks it of the values a unit has).
FieldValueCheck CheckOfferedValue(const ControllerRecord &record, const UnitField &field,
                                  const QString &value);

// Setting one field of one unit to a value given as text.
struct FieldAssignment
{
    int slot = 0;
    QString field; // a name of UnitFields()
    QString value;
};

// Why a list of assignments changed nothing.
struct FieldRefusal
{
    int assignment = -1; // the refused one's position in the list
    int slot = -1;
    QString field;
    QString value;
    QString reason; // a Slovak clause, as FieldValueCheck's
    // "Pozícia 3, pole time_zone: „UTC+14“ nie je časové pásmo z ponuky (…)."
    QString Sentence() const;
};

struct FieldChange
{
    int slot = 0;
    int field = 0; // the position in UnitFields()
    QString oldValue;
    QString newValue;
};

struct SlotFieldsChanged
{
    int slot = 0;
    // The editor sections whose fields changed: each is to be written to the unit (the site
    // marks it with SiteModel::FieldEdited). None when only the address or the port the unit is
    // reached at changed (SiteModel::UnitEdited).
    std::array<bool, EditorSectionCount> sections{};
};

struct FieldAssignmentResult
{
    std::optional<FieldRefusal> refusal; // set: nothing changed
    // Every value that changed, slot by slot, each slot's in the order of the file. A new own
    // address of a unit (cu_ip_addr) renames the references to it in other units' tables, as on
    // the addresses page: those entries are among the changes, in their own slots.
    QList<FieldChange> changes;
    QList<SlotFieldsChanged> slots; // every slot with a change, in order
    bool Ok() const { return !refusal.has_value(); }
};

// Sets every assignment, in order, or none: the first refused one (a slot without a unit, an
// unknown field, a value CheckUnitFieldValue refuses, the same field of a slot given twice, an
// address to reach a unit at that another slot's unit has already) leaves the store as it was.
// Setting a field to the value it has changes nothing and is not reported. The store's
// CurrentIndex stays.
// Which slots may be assigned to: those that hold a unit (the tool, the site's dialogs), or any
// (the editor's pages, which show a slot before it has an address).
enum class AssignedSlots
{
    Units,
    Any,
};
FieldAssignmentResult ApplyFieldAssignments(TControllersConfig &store,
                                            const QList<FieldAssignment> &assignments,
                                            AssignedSlots assignedSlots = AssignedSlots::Units);
