/*
 * Builds the unit's answers to reads and applies written items. Both directions turn away items
 * outside the catalogue first, pass those that carry record fields to shared helpers, and treat
 * the rest by section and item number. The list position, check sum and clock are not kept here
 * but travel through the parameters, so the caller holds them.
 */
#include "UnitItems.h"

#include "BcdClock.h"
#include "ControllersConfig.h"
#include "LinkCatalogue.h"
#include "WireSections.h"

#include <algorithm>

bool IsUnitItem(int section, int item)
{
    return item >= 0 && item < WireSections::ItemsOf(section);
}

void FillUnitReply(LinkFrame &reply, const TControllersConfig &unit, int section, int item,
                   const QDateTime &clock, quint8 position, quint32 checkSum)
{
    std::fill_n(reply.data(), LinkFrame::DataSize, quint8(0));
    // The zero fill comes first, so an unknown item still leaves a defined data area instead of
    // what the frame held before.
    if (!IsUnitItem(section, item))
        return;
    if (CarriesFields(section, item)) {
        PutHeldFields(reply, unit, section, item);
        return;
    }
    switch (section) {
    case SectionAddresses:
        switch (item) {
        case 6:
            reply.PutU32(0, 50000);
            break;
        case 7:
            reply.PutU32(0, checkSum);
            break;
        case 9:
            reply.PutU8(0, position);
            break;
        case 10:
            reply.PutU16(0, 0xFFFF);
            break;
        case 11:
            reply.PutU32(0, 0xFFFFFFFF);
            break;
        }
        break;
    case SectionClock:
        switch (item) {
        case 7:
            reply.PutU32(0, checkSum);
            break;
        case 8:
            reply.PutU32(0, BcdDateWord(clock.date()));
            reply.PutU32(4, BcdTimeWord(clock.time()));
            break;
        case 9:
            reply.PutU32(0, BcdTimeWord(clock.time()));
            break;
        }
        break;
    }
}

bool ApplyUnitWrite(const LinkFrame &frame, TControllersConfig &unit, quint8 &position,
                    ClockSetting &clock)
{
    const int section = frame.code();
    const int item = frame.item();
    // The version section can be read but not written.
    if (!IsUnitItem(section, item) || section == SectionVersion)
        return false;
    if (CarriesFields(section, item)) {
        TakeWrittenFields(frame, unit, section, item);
    } else if (section == SectionAddresses && item == 9) {
        position = frame.DataU8(0);
    } else if (section == SectionClock && item == 8) {
        // Date and time are only noted here; the caller sets the clock once all frames are
        // through.
        clock.hasDate = true;
        clock.dateWord = frame.DataU32(0);
    } else if (section == SectionClock && item == 9) {
        clock.hasTime = true;
        clock.timeWord = frame.DataU32(0);
    }
    // A known item that no branch takes changes nothing and still returns true.
    return true;
}
