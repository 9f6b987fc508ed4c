#include "UnitItems.h"

#include "BcdClock.h"
#include "ControllersConfig.h"

#include <algorithm>

namespace {

int ItemCount(int section)
{
    switch (section) {
    case SectionVersion:
        return 1;
    case SectionAddresses:
        return 13;
    case SectionLogger:
        return LuminaireCount + 1;
    case SectionUnitTable:
        return UnitTableSize;
    case SectionRoutes:
        return RouteSourceCount;
    case SectionClock:
        return 10;
    }
    return 0;
}

} // namespace

bool IsUnitItem(int section, int item)
{
    return item >= 0 && item < ItemCount(section);
}

void FillUnitReply(LinkFrame &reply, const TControllersConfig &unit, int section, int item,
                   const QDateTime &clock, quint8 position, quint32 checkSum)
{
    std::fill_n(reply.data(), LinkFrame::DataSize, quint8(0));
    if (!IsUnitItem(section, item))
        return;
    const ControllerRecord &record = unit.Record(unit.CurrentIndex());
    switch (section) {
    case SectionVersion:
        reply.PutU8(0, unit.version_major());
        reply.PutU8(1, unit.version_minor());
        break;
    case SectionAddresses:
        switch (item) {
        case 0:
            reply.PutText(unit.hostname(), 16);
            break;
        case 1:
            reply.PutText(unit.cu_ip_addr(), 16);
            break;
        case 2:
            reply.PutText(unit.mask(), 16);
            break;
        case 3:
            reply.PutText(unit.gateway(), 16);
            break;
        case 4:
            reply.PutText(unit.dns(), 16);
            break;
        case 5:
            reply.PutText(unit.dns2(), 16);
            break;
        case 6:
            reply.PutU32(0, 50000);
            break;
        case 7:
            reply.PutU32(0, checkSum);
            break;
        case 8:
            reply.PutU8(0, record.dali_address);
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
        case 12:
            reply.PutText(unit.location(), 32);
            break;
        }
        break;
    case SectionLogger:
        reply.PutU16(0, item < LuminaireCount ? unit.max_powers(item) : unit.active());
        break;
    case SectionUnitTable:
        reply.PutUnitTableEntry(unit.router_address(item));
        break;
    case SectionRoutes:
        reply.PutU16(0, unit.router_routes(item));
        break;
    case SectionClock:
        switch (item) {
        case 0:
            reply.PutText(unit.server_name(), 32);
            break;
        case 1:
            reply.PutU32(0, unit.server_enebled());
            break;
        case 2:
            reply.PutU32(0, quint32(unit.time_zone()));
            break;
        case 3:
            reply.PutU32(0, unit.dst_dlt_change());
            break;
        case 4:
            reply.PutU32(0, quint32(unit.day_light_offset()));
            break;
        case 5:
            reply.PutTransitionRule(unit.dlt_begin());
            break;
        case 6:
            reply.PutTransitionRule(unit.dlt_end());
            break;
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
    if (!IsUnitItem(section, item) || section == SectionVersion)
        return false;
    switch (section) {
    case SectionAddresses:
        switch (item) {
        case 0:
            unit.set_hostname(frame.DataText());
            break;
        case 1:
            unit.set_cu_ip_addr_plain(frame.DataText());
            break;
        case 2:
            unit.set_mask(frame.DataText());
            break;
        case 3:
            unit.set_gateway(frame.DataText());
            break;
        case 4:
            unit.set_dns(frame.DataText());
            break;
        case 5:
            unit.set_dns2(frame.DataText());
            break;
        case 8:
            unit.set_dali_address(frame.DataU8(0));
            break;
        case 9:
            position = frame.DataU8(0);
            break;
        case 12:
            unit.set_location(frame.DataText());
            break;
        default:
            break;
        }
        break;
    case SectionLogger:
        if (item < LuminaireCount)
            unit.set_max_powers(item, frame.DataU16(0));
        else
            unit.set_active(frame.DataU16(0));
        break;
    case SectionUnitTable:
        unit.set_router_address(item, frame.DataUnitTableEntry());
        break;
    case SectionRoutes:
        unit.set_router_routes(item, frame.DataU16(0));
        break;
    case SectionClock:
        switch (item) {
        case 0:
            unit.set_server_name(frame.DataText());
            break;
        case 1:
            unit.set_server_enebled(frame.DataU32(0));
            break;
        case 2:
            unit.set_time_zone(frame.DataI32(0));
            break;
        case 3:
            unit.set_dst_dlt_change(frame.DataU32(0));
            break;
        case 4:
            unit.set_day_light_offset(frame.DataI32(0));
            break;
        case 5:
            unit.set_dlt_begin(frame.DataTransitionRule());
            break;
        case 6:
            unit.set_dlt_end(frame.DataTransitionRule());
            break;
        case 8:
            clock.hasDate = true;
            clock.dateWord = frame.DataU32(0);
            break;
        case 9:
            clock.hasTime = true;
            clock.timeWord = frame.DataU32(0);
            break;
        default:
            break;
        }
        break;
    }
    return true;
}
