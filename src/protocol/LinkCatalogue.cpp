#include "LinkCatalogue.h"

#include "ControllersConfig.h"
#include "RouteSource.h"

quint8 WriteLength(int section, int item)
{
    switch (section) {
    case SectionAddresses:
        switch (item) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
            return AddressTextField;
        case 6:
        case 7:
        case 11:
            return 4;
        case 8:
        case 9:
            return 1;
        case 10:
            return 2;
        case 12:
            return LongTextField;
        }
        return 0;
    case SectionLogger:
    case SectionRoutes:
        return 2;
    case SectionUnitTable:
        return 8;
    case SectionClock:
        switch (item) {
        case 0:
            return LongTextField;
        case 5:
        case 6:
            return 12;
        default:
            return 4;
        }
    }
    return 0;
}

void FillWriteRequest(LinkFrame &frame, const TControllersConfig &store, int section, int item,
                      quint32 checkSum)
{
    frame.BeginWrite(quint8(section), quint8(item), WriteLength(section, item));
    switch (section) {
    case SectionAddresses:
        switch (item) {
        case 0:
            frame.PutText(store.hostname(), AddressTextField);
            break;
        case 1:
            frame.PutText(store.cu_ip_addr(), AddressTextField);
            break;
        case 2:
            frame.PutText(store.mask(), AddressTextField);
            break;
        case 3:
            frame.PutText(store.gateway(), AddressTextField);
            break;
        case 4:
            frame.PutText(store.dns(), AddressTextField);
            break;
        case 5:
            frame.PutText(store.dns2(), AddressTextField);
            break;
        case 6:
            frame.PutU32(0, AddressesConstant);
            break;
        case 7:
            frame.PutU32(0, checkSum);
            break;
        case 8:
            frame.PutU8(0, store.dali_address());
            break;
        case 9:
            frame.PutU8(0, quint8(store.CurrentIndex()));
            break;
        case 12:
            frame.PutText(store.location(), LongTextField);
            break;
        default:
            break; // 10 and 11 carry their 0xFF fill
        }
        break;
    case SectionLogger:
        frame.PutU16(0, item < LuminaireCount ? store.max_powers(item) : store.active());
        break;
    case SectionUnitTable:
        frame.PutUnitTableEntry(store.router_address(item));
        break;
    case SectionRoutes:
        // The units route controller sources themselves; those entries always go as 0.
        frame.PutU16(0, item < RouteSource::FirstController ? store.router_routes(item) : 0);
        break;
    case SectionClock:
        switch (item) {
        case 0:
            frame.PutText(store.server_name(), LongTextField);
            break;
        case 1:
            frame.PutU32(0, store.server_enebled());
            break;
        case 2:
            frame.PutU32(0, quint32(store.time_zone()));
            break;
        case 3:
            frame.PutU32(0, store.dst_dlt_change());
            break;
        case 4:
            frame.PutU32(0, quint32(store.day_light_offset()));
            break;
        case 5:
            frame.PutTransitionRule(store.dlt_begin());
            break;
        case 6:
            frame.PutTransitionRule(store.dlt_end());
            break;
        case 7:
            frame.PutU32(0, checkSum);
            break;
        case 8:
            frame.PutU32(0, store.BcdDate());
            break;
        case 9:
            frame.PutU32(0, store.BcdTime());
            break;
        }
        break;
    }
}

void StoreReadReply(const LinkFrame &frame, TControllersConfig &store, int section, int item)
{
    switch (section) {
    case SectionVersion:
        store.set_version_major(frame.DataU8(0));
        store.set_version_minor(frame.DataU8(1));
        break;
    case SectionAddresses:
        switch (item) {
        case 0:
            store.set_hostname(frame.DataText());
            break;
        case 1:
            store.set_cu_ip_addr(frame.DataText());
            break;
        case 2:
            store.set_mask(frame.DataText());
            break;
        case 3:
            store.set_gateway(frame.DataText());
            break;
        case 4:
            store.set_dns(frame.DataText());
            break;
        case 5:
            store.set_dns2(frame.DataText());
            break;
        case 8:
            store.set_dali_address(frame.DataU8(0));
            break;
        case 12:
            store.set_location(frame.DataText());
            break;
        default:
            break;
        }
        break;
    case SectionLogger:
        if (item < LuminaireCount)
            store.set_max_powers(item, frame.DataU16(0));
        else
            store.set_active(frame.DataU16(0));
        break;
    case SectionUnitTable:
        store.set_router_address(item, frame.DataUnitTableEntry());
        break;
    case SectionRoutes:
        store.set_router_routes(item, frame.DataU16(0));
        break;
    case SectionClock:
        switch (item) {
        case 0:
            store.set_server_name(frame.DataText());
            break;
        case 1:
            store.set_server_enebled(frame.DataU32(0));
            break;
        case 2:
            store.set_time_zone(frame.DataI32(0));
            break;
        case 3:
            store.set_dst_dlt_change(frame.DataU32(0));
            break;
        case 4:
            store.set_day_light_offset(frame.DataI32(0));
            break;
        case 5:
            store.set_dlt_begin(frame.DataTransitionRule());
            break;
        case 6:
            store.set_dlt_end(frame.DataTransitionRule());
            break;
        case 8:
            store.SetBcdDate(frame.DataU32(0));
            store.SetBcdTime(frame.DataU32(4));
            break;
        default:
            break;
        }
        break;
    }
}
