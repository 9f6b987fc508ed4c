#pragma once

#include <ControllerRecord.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

// A broken property ends the run through abort(), so that libFuzzer keeps the input that
// broke it; the message says which property it was.
[[noreturn]] inline void FuzzFailure(const char *format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::fputs("property broken: ", stderr);
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
    va_end(arguments);
    std::abort();
}

inline void Require(bool holds, const char *property)
{
    if (!holds)
        FuzzFailure("%s", property);
}

// Checks of the fuzzers themselves take no part in the coverage that steers the fuzzing: their
// comparisons would only slow it down and reward inputs for nothing.
#define LUMIVAR_NOT_COVERED __attribute__((no_sanitize("coverage")))

// The name of the first field in which the two records differ, or nullptr when they agree in
// every field. `dali_address` is left out when `withDaliAddress` is false.
LUMIVAR_NOT_COVERED inline const char *
FirstDifference(const ControllerRecord &a, const ControllerRecord &b, bool withDaliAddress = true)
{
    if (a.version_major != b.version_major)
        return "version_major";
    if (a.version_minor != b.version_minor)
        return "version_minor";
    if (withDaliAddress && a.dali_address != b.dali_address)
        return "dali_address";
    if (a.ip_port != b.ip_port)
        return "ip_port";
    if (a.ip_address.View() != b.ip_address.View())
        return "ip_address";
    if (a.cu_ip_addr.View() != b.cu_ip_addr.View())
        return "cu_ip_addr";
    if (a.mask.View() != b.mask.View())
        return "mask";
    if (a.gateway.View() != b.gateway.View())
        return "gateway";
    if (a.dns.View() != b.dns.View())
        return "dns";
    if (a.dns2.View() != b.dns2.View())
        return "dns2";
    if (a.hostname.View() != b.hostname.View())
        return "hostname";
    if (a.location.View() != b.location.View())
        return "location";
    for (int i = 0; i < LuminaireCount; ++i) {
        if (a.max_powers[i] != b.max_powers[i])
            return "max_powers";
    }
    if (a.active != b.active)
        return "active";
    for (int i = 0; i < UnitTableSize; ++i) {
        if (a.router_address[i] != b.router_address[i])
            return "router_address";
    }
    for (int i = 0; i < RouteSourceCount; ++i) {
        if (a.router_routes[i] != b.router_routes[i])
            return "router_routes";
    }
    if (a.server_name.View() != b.server_name.View())
        return "server_name";
    if (a.server_enebled != b.server_enebled)
        return "server_enebled";
    if (a.time_zone != b.time_zone)
        return "time_zone";
    if (a.dst_dlt_change != b.dst_dlt_change)
        return "dst_dlt_change";
    if (a.day_light_offset != b.day_light_offset)
        return "day_light_offset";
    if (a.dlt_begin != b.dlt_begin)
        return "dlt_begin";
    if (a.dlt_end != b.dlt_end)
        return "dlt_end";
    if (a.clock_date != b.clock_date)
        return "clock_date";
    if (a.clock_time != b.clock_time)
        return "clock_time";
    return nullptr;
}
