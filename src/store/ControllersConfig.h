#pragma once

#include "ControllerRecord.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>

// The configuration of all 64 unit slots and the current-unit cursor. Every field accessor acts
// on the record at CurrentIndex. Positions and element indexes are not range-checked: callers
// pass 0..63, 0..144 and 0..15. Nothing here allocates after construction.
class TControllersConfig final
{
public:
    static constexpr int SlotCount = 64;
    static constexpr int NotFound = SlotCount;

    TControllersConfig() = default;
    Q_DISABLE_COPY_MOVE(TControllersConfig)

    int CurrentIndex() const { return currentIndex; }
    void SetCurrentIndex(int index) { currentIndex = index; }

    // Both make the found slot current; NotFound leaves CurrentIndex as it is.
    int FindByAddress(QStringView ipAddress);
    int FirstFreeSlot();

    void SwapRecords(int a, int b);
    void DeleteRecord(int k);
    // Clears slot k back to the state of construction.
    void ClearRecord(int k) { records[k] = ControllerRecord(); }
    // Every slot as the program starts: empty, with no unit-table entry in use. CurrentIndex 0.
    void ResetToStartUp();
    // Takes all 64 records of `other`; CurrentIndex stays.
    void AssignRecords(const TControllersConfig &other) { records = other.records; }

    quint32 CuIpAddrPacked() const;
    static bool IsValidIpText(QStringView text);

    quint32 BcdDate() const;
    void SetBcdDate(quint32 word);
    quint32 BcdTime() const;
    void SetBcdTime(quint32 word);

    // Read-only view of a whole slot, for comparisons and reports; other slots are read through
    // it rather than by moving CurrentIndex.
    const ControllerRecord &Record(int index) const { return records[index]; }
    const ControllerRecord &CurrentRecord() const { return records[currentIndex]; }

    // Choosing the unit that entry `entry` of the current unit's table sends to: `slot` is the
    // chosen slot, or NotFound for none (the entry is emptied; its reserved byte stays).
    enum class DestinationChoice
    {
        Stored,
        Emptied,
        RefusedItself,        // a unit does not send messages to itself
        RefusedAlreadyChosen, // another entry already sends to that unit
        RefusedNoOwnAddress,  // a slot without its own address cannot be reached
    };
    DestinationChoice ChooseDestination(int entry, int slot, quint16 port);
    // Empties all 16 unit-table entries and all 145 routes of the current unit.
    void ClearUnitTables();

    // The clock of the current unit set to `moment`, to the second.
    void SetClock(const QDateTime &moment);
    // What tells a unit to keep its clock running as it is: no date, midnight.
    void SetClockKept();

    // Numbers.
    quint8 version_major() const { return Current().version_major; }
    void set_version_major(quint8 v) { Current().version_major = v; }
    quint8 version_minor() const { return Current().version_minor; }
    void set_version_minor(quint8 v) { Current().version_minor = v; }
    quint16 ip_port() const { return Current().ip_port; }
    void set_ip_port(quint16 v) { Current().ip_port = v; }
    quint16 active() const { return Current().active; }
    void set_active(quint16 v) { Current().active = v; }
    quint32 server_enebled() const { return Current().server_enebled; }
    void set_server_enebled(quint32 v) { Current().server_enebled = v; }
    qint32 time_zone() const { return Current().time_zone; }
    void set_time_zone(qint32 v) { Current().time_zone = v; }
    quint32 dst_dlt_change() const { return Current().dst_dlt_change; }
    void set_dst_dlt_change(quint32 v) { Current().dst_dlt_change = v; }
    qint32 day_light_offset() const { return Current().day_light_offset; }
    void set_day_light_offset(qint32 v) { Current().day_light_offset = v; }

    // The units are always addressed as DALI address 63, whatever was stored.
    static constexpr quint8 FixedDaliAddress = 63;
    quint8 dali_address() const { return FixedDaliAddress; }
    void set_dali_address(quint8 v) { Current().dali_address = v; }

    // Texts: cut to the field's capacity.
    QString ip_address() const { return Current().ip_address.Text(); }
    // A unit that comes into a slot gets an identity; one that moves to another address keeps
    // its own.
    void set_ip_address(QStringView t)
    {
        Current().ip_address.Set(t);
        if (Current().identity.isNull() && !t.isEmpty())
            Current().identity = QUuid::createUuid();
    }
    void set_identity(const QUuid &identity) { Current().identity = identity; }
    QString mask() const { return Current().mask.Text(); }
    void set_mask(QStringView t) { Current().mask.Set(t); }
    QString gateway() const { return Current().gateway.Text(); }
    void set_gateway(QStringView t) { Current().gateway.Set(t); }
    QString dns() const { return Current().dns.Text(); }
    void set_dns(QStringView t) { Current().dns.Set(t); }
    QString dns2() const { return Current().dns2.Text(); }
    void set_dns2(QStringView t) { Current().dns2.Set(t); }
    QString hostname() const { return Current().hostname.Text(); }
    void set_hostname(QStringView t) { Current().hostname.Set(t); }
    QString location() const { return Current().location.Text(); }
    void set_location(QStringView t) { Current().location.Set(t); }
    QString server_name() const { return Current().server_name.Text(); }
    void set_server_name(QStringView t) { Current().server_name.Set(t); }

    // The unit's own address. The ordinary setter moves every unit-table reference to the unit
    // along with it; the plain one (for loading files) stores the text alone.
    QString cu_ip_addr() const { return Current().cu_ip_addr.Text(); }
    void set_cu_ip_addr(QStringView t);
    void set_cu_ip_addr_plain(QStringView t) { Current().cu_ip_addr.Set(t); }
    // Own addresses of several units changed at once: every unit-table entry in use that held an
    // old address holds its new one. One mapping for all of them, taken before any changed, so
    // that units that swap addresses keep their references apart.
    struct AddressRename
    {
        quint32 from = 0; // packed
        quint32 to = 0;
    };
    void RenameReferences(const QList<AddressRename> &renames);

    // Arrays.
    quint16 max_powers(int i) const { return Current().max_powers[i]; }
    void set_max_powers(int i, quint16 v) { Current().max_powers[i] = v; }
    quint16 router_routes(int i) const { return Current().router_routes[i]; }
    void set_router_routes(int i, quint16 v) { Current().router_routes[i] = v; }

    // Unit table, whole entries and their parts.
    UnitTableEntry router_address(int i) const { return Current().router_address[i]; }
    void set_router_address(int i, const UnitTableEntry &e) { Current().router_address[i] = e; }
    quint32 router_address_address(int i) const { return Current().router_address[i].address; }
    void set_router_address_address(int i, quint32 v) { Current().router_address[i].address = v; }
    quint16 router_address_port(int i) const { return Current().router_address[i].port; }
    void set_router_address_port(int i, quint16 v) { Current().router_address[i].port = v; }
    quint8 router_address_index(int i) const { return Current().router_address[i].index; }
    void set_router_address_index(int i, quint8 v) { Current().router_address[i].index = v; }

    // Summer-time rules, whole and by part.
    enum class Rule
    {
        Begin,
        End
    };
    TransitionRule dlt_begin() const { return Current().dlt_begin; }
    void set_dlt_begin(const TransitionRule &r) { Current().dlt_begin = r; }
    TransitionRule dlt_end() const { return Current().dlt_end; }
    void set_dlt_end(const TransitionRule &r) { Current().dlt_end = r; }
    quint16 rule_year(Rule r) const { return RuleOf(r).year; }
    void set_rule_year(Rule r, quint16 v) { RuleOf(r).year = v; }
    quint16 rule_month(Rule r) const { return RuleOf(r).month; }
    void set_rule_month(Rule r, quint16 v) { RuleOf(r).month = v; }
    quint16 rule_weekday(Rule r) const { return RuleOf(r).weekday; }
    void set_rule_weekday(Rule r, quint16 v) { RuleOf(r).weekday = v; }
    quint16 rule_day(Rule r) const { return RuleOf(r).day; }
    void set_rule_day(Rule r, quint16 v) { RuleOf(r).day = v; }
    quint16 rule_hour(Rule r) const { return RuleOf(r).hour; }
    void set_rule_hour(Rule r, quint16 v) { RuleOf(r).hour = v; }
    quint16 rule_minute(Rule r) const { return RuleOf(r).minute; }
    void set_rule_minute(Rule r, quint16 v) { RuleOf(r).minute = v; }

    // The unit's clock; an invalid date means unset.
    QDate clock_date() const { return Current().clock_date; }
    void set_clock_date(QDate d) { Current().clock_date = d; }
    QTime clock_time() const { return Current().clock_time; }
    void set_clock_time(QTime t) { Current().clock_time = t; }

private:
    ControllerRecord &Current() { return records[currentIndex]; }
    const ControllerRecord &Current() const { return records[currentIndex]; }
    TransitionRule &RuleOf(Rule r)
    {
        return r == Rule::Begin ? Current().dlt_begin : Current().dlt_end;
    }
    const TransitionRule &RuleOf(Rule r) const
    {
        return r == Rule::Begin ? Current().dlt_begin : Current().dlt_end;
    }

    int currentIndex = 0;
    std::array<ControllerRecord, SlotCount> records{};
};
