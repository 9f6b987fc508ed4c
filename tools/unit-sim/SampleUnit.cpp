#include "SampleUnit.h"

#include "ControllersConfig.h"
#include "IpAddressText.h"

void FillSampleUnit(TControllersConfig &unit)
{
    unit.set_version_major(2);
    unit.set_version_minor(7);
    unit.set_dali_address(TControllersConfig::FixedDaliAddress);
    unit.set_hostname(u"lumivar-hala-a");
    unit.set_cu_ip_addr_plain(u"192.168.10.21");
    unit.set_mask(u"255.255.255.0");
    unit.set_gateway(u"192.168.10.1");
    unit.set_dns(u"192.168.10.1");
    unit.set_dns2(u"8.8.8.8");
    unit.set_location(u"Hala A – vstup, južná brána");

    for (int i = 0; i < LuminaireCount; ++i)
        unit.set_max_powers(i, i < 48 ? quint16(36 + 18 * (i % 4)) : 0);
    unit.set_active(1);

    const char16_t *neighbours[] = {u"192.168.10.22", u"192.168.10.23", u"192.168.10.30"};
    for (int j = 0; j < UnitTableSize; ++j) {
        if (j < 3)
            unit.set_router_address(j, {PackedIp(neighbours[j]), 50004, quint8(j + 1), 0});
        else
            unit.set_router_address(j, {0, 0, UnitTableEntry::EmptyEntryIndex, 0});
    }
    for (int source = 0; source < RouteSourceCount; ++source)
        unit.set_router_routes(source, 0);
    unit.set_router_routes(0, 0x0007);  // all luminaires to all three neighbours
    unit.set_router_routes(1, 0x0001);  // group 0 to the first
    unit.set_router_routes(2, 0x0002);  // group 1 to the second
    unit.set_router_routes(17, 0x0004); // luminaire 0 to the third
    unit.set_router_routes(80, 0x0003); // luminaire 63 to the first two

    unit.set_server_name(u"sk.pool.ntp.org");
    unit.set_server_enebled(1);
    unit.set_time_zone(-60);
    unit.set_dst_dlt_change(1);
    unit.set_day_light_offset(-60);
    // Last Sunday of March 2:00 to last Sunday of October 3:00, every year.
    unit.set_dlt_begin({0, 3, 0, 5, 2, 0});
    unit.set_dlt_end({0, 10, 0, 5, 3, 0});
}
