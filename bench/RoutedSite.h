#pragma once

#include "ControllersConfig.h"
#include "IpAddressText.h"
#include "RouteSource.h"
#include "ScopedCurrentSlot.h"
#include "UnitPort.h"

#include <QString>

// A site of 64 units, each reached on 127.0.0.x, each sending to the next `entries` units and
// every shown message source routed: what the benchmarks of whole sites start from.
inline QString RoutedSiteOwnAddress(int slot)
{
    return QStringLiteral("10.0.%1.%2").arg(slot / 200).arg(slot % 200 + 1);
}

inline void FillRoutedSite(TControllersConfig &store, int entries = UnitTableSize)
{
    constexpr int Units = TControllersConfig::SlotCount;
    for (int slot = 0; slot < Units; ++slot) {
        const ScopedCurrentSlot current(store, slot);
        store.set_location(QStringLiteral("Jednotka %1 – hala B").arg(slot));
        store.set_ip_address(QStringLiteral("127.0.0.%1").arg(slot + 1));
        store.set_ip_port(DefaultUnitPort);
        store.set_cu_ip_addr_plain(RoutedSiteOwnAddress(slot));
        for (int k = 0; k < entries; ++k) {
            const int to = (slot + k + 1) % Units;
            store.set_router_address(
                k, {PackedIp(RoutedSiteOwnAddress(to)), UnitMessagePort, quint8(to), 0});
        }
        for (int source = 0; source < RouteSourceCount; ++source)
            store.set_router_routes(source, source < RouteSource::ShownCount
                                                ? quint16(1u << (source % UnitTableSize))
                                                : 0);
    }
}
