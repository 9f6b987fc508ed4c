#pragma once

#include "LinkFrame.h"

class TControllersConfig;

// What each item of the units' sections carries, in both directions of the client: the write
// request built from the current record, and a read reply stored into it. The items that carry
// fields of the record are those of the field table (CcfElements.h); the catalogue adds the
// items that carry none (the constant, the check sums, the list position, the fills, the
// running clock).

inline constexpr int AddressTextField = 16;
inline constexpr int LongTextField = 32;
// What the units expect in item 6 of the addresses.
inline constexpr quint32 AddressesConstant = 50000;
// Items of the addresses and clock sections whose bytes the check sum of item 7 covers.
inline constexpr int CheckSumItem = 7;
// The clock's date and time: a write sends the date in item 8 and the time in item 9; a read
// returns both in item 8.
inline constexpr int ClockDateItem = 8;
inline constexpr int ClockTimeItem = 9;

// The `length` byte of a write of the item; 0 for items that are never written.
quint8 WriteLength(int section, int item);

// A complete write request of the item from the current record. `checkSum` is what item 7 of
// the addresses and the clock carries; the other items ignore it.
void FillWriteRequest(LinkFrame &frame, const TControllersConfig &store, int section, int item,
                      quint32 checkSum);

// Stores a read reply of the item into the current record. Items whose reply carries nothing
// of the record (1/6, 1/7, 1/9, 1/10, 1/11, 5/7) change nothing.
void StoreReadReply(const LinkFrame &frame, TControllersConfig &store, int section, int item);

// The unit's side of the items that carry fields: a reply holds the fields as the unit's
// current record keeps them (the DALI address as stored, every route), and a write is taken as
// it comes (the unit's own address alone, renaming nothing).
bool CarriesFields(int section, int item);
void PutHeldFields(LinkFrame &reply, const TControllersConfig &unit, int section, int item);
void TakeWrittenFields(const LinkFrame &frame, TControllersConfig &unit, int section, int item);
