#include "UnitRecordCopy.h"

#include "ControllersConfig.h"

void CopyUnitRecord(const ControllerRecord &from, TControllersConfig &to, CuIpAddrCopy mode)
{
    CopyAddressFields(from, to, mode);
    to.set_version_major(from.version_major);
    to.set_version_minor(from.version_minor);
    to.set_ip_port(from.ip_port);
    to.set_ip_address(from.ip_address.View());
    CopyLoggerFields(from, to);
    CopyRoutingFields(from, to);
    CopyClockSettings(from, to);
    to.set_clock_date(from.clock_date);
    to.set_clock_time(from.clock_time);
}

void CopyAddressFields(const ControllerRecord &from, TControllersConfig &to, CuIpAddrCopy mode)
{
    if (mode == CuIpAddrCopy::RenameReferences)
        to.set_cu_ip_addr(from.cu_ip_addr.View());
    else
        to.set_cu_ip_addr_plain(from.cu_ip_addr.View());
    to.set_dali_address(from.dali_address);
    to.set_mask(from.mask.View());
    to.set_gateway(from.gateway.View());
    to.set_dns(from.dns.View());
    to.set_dns2(from.dns2.View());
    to.set_hostname(from.hostname.View());
    to.set_location(from.location.View());
}

void CopyRoutingFields(const ControllerRecord &from, TControllersConfig &to)
{
    for (int i = 0; i < UnitTableSize; ++i)
        to.set_router_address(i, from.router_address[i]);
    for (int i = 0; i < RouteSourceCount; ++i)
        to.set_router_routes(i, from.router_routes[i]);
}

void CopyClockSettings(const ControllerRecord &from, TControllersConfig &to)
{
    to.set_server_name(from.server_name.View());
    to.set_server_enebled(from.server_enebled);
    to.set_time_zone(from.time_zone);
    to.set_dst_dlt_change(from.dst_dlt_change);
    to.set_day_light_offset(from.day_light_offset);
    to.set_dlt_begin(from.dlt_begin);
    to.set_dlt_end(from.dlt_end);
}

void CopyLoggerFields(const ControllerRecord &from, TControllersConfig &to)
{
    for (int i = 0; i < LuminaireCount; ++i)
        to.set_max_powers(i, from.max_powers[i]);
    to.set_active(from.active);
}
