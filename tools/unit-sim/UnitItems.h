#pragma once

#include "LinkFrame.h"

#include <QDateTime>

class TControllersConfig;

// The unit's side of the item catalogue: what a control unit answers to a read and what it
// takes from a write. The items that carry fields of the record follow the field table, as the
// client's do (the bytes of each are pinned by the frame tests); the others, which carry the
// unit's own state (its check sums, list position and running clock), are kept here.

// Whether the unit knows the item (a section code below 0x80 and an item within its section).
bool IsUnitItem(int section, int item);

// Fills the data area of a read reply for the unit at the store's current record; bytes
// behind the value are zero. `clock` is the unit's running clock, `position` the list position
// it was last told (item 9 of the addresses), `checkSum` the last check sum it received.
void FillUnitReply(LinkFrame &reply, const TControllersConfig &unit, int section, int item,
                   const QDateTime &clock, quint8 position, quint32 checkSum);

// What a closed write of the clock asks for: a date word of 0 keeps the unit's date.
struct ClockSetting
{
    bool hasDate = false;
    quint32 dateWord = 0;
    bool hasTime = false;
    quint32 timeWord = 0;
};

// Applies one write frame of a closed write to the unit's current record. Returns false for
// an item the unit does not know.
bool ApplyUnitWrite(const LinkFrame &frame, TControllersConfig &unit, quint8 &position,
                    ClockSetting &clock);
