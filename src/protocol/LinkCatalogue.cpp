#include "LinkCatalogue.h"

#include "CcfElements.h"
#include "ControllersConfig.h"
#include "WireSections.h"

namespace {

// The items that carry no field of the record, and the length of their write.
struct OwnItem
{
    int section;
    int item;
    int length;
};
constexpr OwnItem OwnItems[] = {
    {SectionAddresses, 6, 4}, // AddressesConstant
    {SectionAddresses, CheckSumItem, 4},
    {SectionAddresses, 9, 1},  // the unit's position in the list
    {SectionAddresses, 10, 2}, // 0xFF fill
    {SectionAddresses, 11, 4}, // 0xFF fill
    {SectionClock, CheckSumItem, 4},
    {SectionClock, 8, 4}, // the date; a read returns the date and the time
    {SectionClock, 9, 4}, // the time, written only
};

constexpr const OwnItem *FindOwnItem(int section, int item)
{
    for (const OwnItem &own : OwnItems) {
        if (own.section == section && own.item == item)
            return &own;
    }
    return nullptr;
}

constexpr bool Overlap(const CcfWire &a, const CcfWire &b)
{
    return a.offset < b.offset + b.length && b.offset < a.offset + a.length;
}

// Every item a unit knows carries fields of the table or is one of the catalogue's own, never
// both; a written item carries one field, and the fields of an item (the version's) do not share
// bytes. So a field whose row names an item past its section, or an item of the section that
// nothing fills, stops the build.
constexpr bool EveryItemIsFilled()
{
    for (const WireSection &section : WireSections::All) {
        for (int item = 0; item < WireSections::ItemsOf(section.code); ++item) {
            const int first = CcfRowAt(section.code, item);
            if ((first >= 0) == (FindOwnItem(section.code, item) != nullptr))
                return false;
            if (first < 0)
                continue;
            for (int a = first; a >= 0; a = CcfRowAt(section.code, item, a + 1)) {
                for (int b = CcfRowAt(section.code, item, a + 1); b >= 0;
                     b = CcfRowAt(section.code, item, b + 1)) {
                    if (WireSections::IsWrittenItem(section.code, item) ||
                        Overlap(CcfUnitElements[a].wire, CcfUnitElements[b].wire))
                        return false;
                }
            }
        }
    }
    for (const CcfElement &e : CcfUnitElements) {
        if (e.OnWire() && e.wire.item + e.Items() > WireSections::ItemsOf(e.wire.section))
            return false;
    }
    for (const OwnItem &own : OwnItems) {
        if (own.item >= WireSections::ItemsOf(own.section))
            return false;
    }
    return true;
}
static_assert(EveryItemIsFilled(), "an item of a section carries no field, or two");

template <typename Visit> void ForEachRowAt(int section, int item, Visit visit)
{
    for (int row = CcfRowAt(section, item); row >= 0; row = CcfRowAt(section, item, row + 1))
        visit(CcfUnitElements[row], item - CcfUnitElements[row].wire.item);
}

void PutNumber(LinkFrame &frame, const CcfWire &wire, qint64 value)
{
    switch (wire.length) {
    case 1:
        frame.PutU8(wire.offset, quint8(value));
        break;
    case 2:
        frame.PutU16(wire.offset, quint16(value));
        break;
    default:
        frame.PutU32(wire.offset, quint32(value));
        break;
    }
}

quint32 DataNumber(const LinkFrame &frame, const CcfWire &wire)
{
    switch (wire.length) {
    case 1:
        return frame.DataU8(wire.offset);
    case 2:
        return frame.DataU16(wire.offset);
    default:
        return frame.DataU32(wire.offset);
    }
}

// What a write sends of element `k` of the row, or what the record holds of it (`held`).
void PutField(LinkFrame &frame, const CcfElement &e, const ControllerRecord &record, int k,
              bool held)
{
    if (e.IsWhole()) {
        e.putItem(frame, record, k);
    } else if (e.kind == CcfKind::Text) {
        frame.PutText(e.text(record), e.wire.length);
    } else {
        const CcfElement::NumberGetter getter = held      ? e.number
                                                : e.sent  ? e.sent
                                                : e.saved ? e.saved
                                                          : e.number;
        PutNumber(frame, e.wire, getter(record, k));
    }
}

// Stores element `k` of the row: as a read of the unit stores it (`read`), or as given.
void TakeField(const LinkFrame &frame, const CcfElement &e, TControllersConfig &store, int k,
               bool read)
{
    if (e.IsWhole())
        e.takeItem(frame, store, k);
    else if (e.kind == CcfKind::Text)
        (read && e.setUnitText ? e.setUnitText : e.setText)(store, frame.DataText());
    else
        e.setNumber(store, k, DataNumber(frame, e.wire));
}

} // namespace

quint8 WriteLength(int section, int item)
{
    if (!WireSections::IsWrittenItem(section, item))
        return 0;
    const int row = CcfRowAt(section, item);
    if (row >= 0)
        return quint8(CcfUnitElements[row].wire.length);
    const OwnItem *own = FindOwnItem(section, item);
    return own ? quint8(own->length) : 0;
}

void FillWriteRequest(LinkFrame &frame, const TControllersConfig &store, int section, int item,
                      quint32 checkSum)
{
    frame.BeginWrite(quint8(section), quint8(item), WriteLength(section, item));
    if (!WireSections::IsWrittenItem(section, item))
        return;
    if (CarriesFields(section, item)) {
        ForEachRowAt(section, item, [&](const CcfElement &e, int k) {
            PutField(frame, e, store.CurrentRecord(), k, false);
        });
        return;
    }
    switch (section) {
    case SectionAddresses:
        switch (item) {
        case 6:
            frame.PutU32(0, AddressesConstant);
            break;
        case CheckSumItem:
            frame.PutU32(0, checkSum);
            break;
        case 9:
            frame.PutU8(0, quint8(store.CurrentIndex()));
            break;
        default:
            break; // 10 and 11 carry their 0xFF fill
        }
        break;
    case SectionClock:
        switch (item) {
        case CheckSumItem:
            frame.PutU32(0, checkSum);
            break;
        case ClockDateItem:
            frame.PutU32(0, store.BcdDate());
            break;
        case ClockTimeItem:
            frame.PutU32(0, store.BcdTime());
            break;
        }
        break;
    }
}

void StoreReadReply(const LinkFrame &frame, TControllersConfig &store, int section, int item)
{
    if (CarriesFields(section, item)) {
        ForEachRowAt(section, item,
                     [&](const CcfElement &e, int k) { TakeField(frame, e, store, k, true); });
    } else if (section == SectionClock && item == 8) {
        store.SetBcdDate(frame.DataU32(0));
        store.SetBcdTime(frame.DataU32(4));
    }
}

bool CarriesFields(int section, int item)
{
    return CcfRowAt(section, item) >= 0;
}

void PutHeldFields(LinkFrame &reply, const TControllersConfig &unit, int section, int item)
{
    ForEachRowAt(section, item, [&](const CcfElement &e, int k) {
        PutField(reply, e, unit.CurrentRecord(), k, true);
    });
}

void TakeWrittenFields(const LinkFrame &frame, TControllersConfig &unit, int section, int item)
{
    ForEachRowAt(section, item,
                 [&](const CcfElement &e, int k) { TakeField(frame, e, unit, k, false); });
}
