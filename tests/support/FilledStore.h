#pragma once

#include <QString>
#include <QStringList>

#include <ControllersConfig.h>
#include <limits>

// Fills every field a configuration file carries, in all 64 slots, with values that differ from
// slot to slot and reach the limits of their types: empty unit-table entries (index 255, one of
// them still holding an address), addresses above 2^31, texts at their full capacity and with
// characters XML must escape.
inline void FillAllSlots(TControllersConfig &store)
{
    const int remembered = store.CurrentIndex();
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
        store.SetCurrentIndex(slot);
        store.set_version_major(quint8(slot + 1));
        store.set_version_minor(quint8(255 - slot));
        store.set_location(slot == 7 ? QStringLiteral("A<B & \"C\" 'D'> ]]>")
                           : slot == 8
                               ? QStringLiteral("  s medzerami  ")
                               : QStringLiteral("Jednotka č. %1 – Žilina, hala B").arg(slot));
        store.set_cu_ip_addr_plain(QStringLiteral("192.168.%1.%2").arg(slot).arg(128 + slot));
        store.set_ip_address(QStringLiteral("10.%1.0.%2").arg(slot).arg(slot + 1));
        store.set_ip_port(quint16(slot == 1 ? 65535 : 50000 + slot));
        store.set_mask(QStringLiteral("255.255.255.%1").arg(slot * 4));
        store.set_gateway(QStringLiteral("10.%1.0.254").arg(slot));
        store.set_dns(QStringLiteral("10.%1.0.253").arg(slot));
        store.set_dns2(QStringLiteral("255.255.255.255"));
        store.set_hostname(QStringLiteral("jednotka-%1").arg(slot));
        store.set_dali_address(quint8(slot));
        for (int k = 0; k < UnitTableSize; ++k) {
            UnitTableEntry entry;
            if ((k + slot) % 4 == 0) {
                entry.address = k == 0 ? 0xC0A8010Au : 0; // a name kept after its unit left
                entry.index = UnitTableEntry::EmptyEntryIndex;
            } else {
                entry.address = 0x80000000u + quint32(slot * 1000 + k);
                entry.port = quint16(50004 + k);
                entry.index = quint8((slot + k + 1) % TControllersConfig::SlotCount);
            }
            store.set_router_address(k, entry);
        }
        for (int s = 0; s < RouteSourceCount; ++s)
            store.set_router_routes(s, s == slot ? 0xFFFF : quint16(s * 37 + slot * 11));
        store.set_server_enebled(quint32(slot * 3));
        store.set_server_name(slot == 2 ? QStringLiteral("ntp.abcdefghijklmnopqrstuvwxy.sk")
                                        : QStringLiteral("ntp%1.example.sk").arg(slot));
        store.set_time_zone(slot == 0   ? std::numeric_limits<qint32>::min()
                            : slot == 1 ? std::numeric_limits<qint32>::max()
                                        : -60 * (slot % 5));
        store.set_dst_dlt_change(slot == 3 ? 0xFFFFFFFFu : quint32(slot % 2));
        store.set_day_light_offset(slot % 2 ? 60 : -30);
        store.set_dlt_begin({quint16(2000 + slot), quint16(1 + slot % 12), quint16(slot % 7),
                             quint16(1 + slot % 5), quint16(slot % 24), quint16(slot * 5 % 60)});
        store.set_dlt_end({quint16(slot == 4 ? 65535 : 0), quint16(12 - slot % 12),
                           quint16(6 - slot % 7), quint16(5 - slot % 5), quint16(23 - slot % 24),
                           quint16(55 - slot * 5 % 60)});
        store.set_active(quint16(slot % 3));
        for (int i = 0; i < LuminaireCount; ++i)
            store.set_max_powers(i, i == slot ? 65535 : quint16(i * 10 + slot));
    }
    store.SetCurrentIndex(remembered);
}

// Names of the fields a configuration file carries that differ between two records.
inline QStringList FileFieldDifferences(const ControllerRecord &a, const ControllerRecord &b)
{
    QStringList differ;
    const auto check = [&differ](bool same, const QString &name) {
        if (!same)
            differ << name;
    };
    check(a.version_major == b.version_major, QStringLiteral("version_major"));
    check(a.version_minor == b.version_minor, QStringLiteral("version_minor"));
    check(a.location.View() == b.location.View(), QStringLiteral("location"));
    check(a.cu_ip_addr.View() == b.cu_ip_addr.View(), QStringLiteral("cu_ip_addr"));
    check(a.ip_address.View() == b.ip_address.View(), QStringLiteral("ip_address"));
    check(a.ip_port == b.ip_port, QStringLiteral("ip_port"));
    check(a.mask.View() == b.mask.View(), QStringLiteral("mask"));
    check(a.gateway.View() == b.gateway.View(), QStringLiteral("gateway"));
    check(a.dns.View() == b.dns.View(), QStringLiteral("dns"));
    check(a.dns2.View() == b.dns2.View(), QStringLiteral("dns2"));
    check(a.hostname.View() == b.hostname.View(), QStringLiteral("hostname"));
    for (int k = 0; k < UnitTableSize; ++k) {
        const UnitTableEntry &x = a.router_address[k];
        const UnitTableEntry &y = b.router_address[k];
        check(x.address == y.address && x.port == y.port && x.index == y.index,
              QStringLiteral("router_address[%1]").arg(k));
    }
    for (int s = 0; s < RouteSourceCount; ++s)
        check(a.router_routes[s] == b.router_routes[s], QStringLiteral("router_routes[%1]").arg(s));
    check(a.server_enebled == b.server_enebled, QStringLiteral("server_enebled"));
    check(a.server_name.View() == b.server_name.View(), QStringLiteral("server_name"));
    check(a.time_zone == b.time_zone, QStringLiteral("time_zone"));
    check(a.dst_dlt_change == b.dst_dlt_change, QStringLiteral("dst_dlt_change"));
    check(a.day_light_offset == b.day_light_offset, QStringLiteral("day_light_offset"));
    check(a.dlt_begin == b.dlt_begin, QStringLiteral("dlt_begin"));
    check(a.dlt_end == b.dlt_end, QStringLiteral("dlt_end"));
    check(a.active == b.active, QStringLiteral("active"));
    for (int i = 0; i < LuminaireCount; ++i)
        check(a.max_powers[i] == b.max_powers[i], QStringLiteral("max_powers[%1]").arg(i));
    return differ;
}
