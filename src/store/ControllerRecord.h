#pragma once

#include "FixedText.h"

#include <QDate>
#include <QTime>
#include <QUuid>
#include <QtGlobal>

// One entry of a unit's table of destination units.
struct UnitTableEntry
{
    quint32 address = 0; // PackedIp of the destination's cu_ip_addr
    quint16 port = 0;    // port for unit-to-unit messages
    quint8 index = 0;    // slot of the destination in the store; EmptyEntryIndex = unused
    quint8 reserved = 0; // kept as the unit sent it

    static constexpr quint8 EmptyEntryIndex = 255;
    bool IsEmpty() const { return index == EmptyEntryIndex; }
    friend bool operator==(const UnitTableEntry &, const UnitTableEntry &) = default;
};

// A summer-time transition. Weekday comes before day here and on the wire.
struct TransitionRule
{
    quint16 year = 0; // 0 = every year
    quint16 month = 0;
    quint16 weekday = 0; // 0 Sunday .. 6 Saturday
    quint16 day = 0;     // occurrence of the weekday in the month, 1..5
    quint16 hour = 0;
    quint16 minute = 0;

    friend bool operator==(const TransitionRule &, const TransitionRule &) = default;
};

inline constexpr int UnitTableSize = 16;
inline constexpr int RouteSourceCount = 145;
inline constexpr int LuminaireCount = 64;
inline constexpr int AddressTextCapacity = 15;
inline constexpr int LocationCapacity = 31;
inline constexpr int ServerNameCapacity = 32;

// One control unit's configuration, fixed size, copied by value.
struct ControllerRecord
{
    quint8 version_major = 0;
    quint8 version_minor = 0;
    quint8 dali_address = 0;
    quint16 ip_port = 0;
    FixedText<AddressTextCapacity> ip_address;
    FixedText<AddressTextCapacity> cu_ip_addr;
    FixedText<AddressTextCapacity> mask;
    FixedText<AddressTextCapacity> gateway;
    FixedText<AddressTextCapacity> dns;
    FixedText<AddressTextCapacity> dns2;
    FixedText<AddressTextCapacity> hostname;
    FixedText<LocationCapacity> location;
    quint16 max_powers[LuminaireCount] = {};
    quint16 active = 0;
    UnitTableEntry router_address[UnitTableSize] = {};
    quint16 router_routes[RouteSourceCount] = {};
    FixedText<ServerNameCapacity> server_name;
    quint32 server_enebled = 0;
    qint32 time_zone = 0;
    quint32 dst_dlt_change = 0;
    qint32 day_light_offset = 0;
    TransitionRule dlt_begin;
    TransitionRule dlt_end;
    QDate clock_date;               // invalid = unset
    QTime clock_time = QTime(0, 0); // midnight
    // Which unit of which site this is, kept by the site file and by no unit: the history tells
    // apart sites that use the same addresses by it. Null until the slot holds a unit.
    QUuid identity;

    // A slot holds a unit when it has an address to reach the unit at; the unit's own address
    // may still be unknown (never read).
    bool HoldsUnit() const { return !ip_address.IsEmpty(); }
};
