// "Skontrolovať lokalitu" over a full site: 64 units, each sending to 16 others with every route
// line in use, NTP by name and summer time on; beside loading the same site from its file, which
// lumivar-cli check does first. Also the same site with a mistake of each rule in every unit.

#include "BenchMedian.h"
#include "ConfigurationFile.h"
#include "ControllersConfig.h"
#include "IpAddressText.h"
#include "RouteSource.h"
#include "RoutedSite.h"
#include "ScopedCurrentSlot.h"
#include "SiteCheck.h"
#include "UnitPort.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

void FillSite(TControllersConfig &store)
{
    FillRoutedSite(store);
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
        const ScopedCurrentSlot current(store, slot);
        store.set_mask(u"255.255.255.0");
        store.set_gateway(u"10.0.0.254");
        store.set_dns(u"10.0.0.254");
        store.set_server_enebled(1);
        store.set_server_name(u"sk.pool.ntp.org");
        store.set_dst_dlt_change(1);
        store.set_dlt_begin({0, 3, 0, 5, 2, 0});
        store.set_dlt_end({0, 10, 0, 5, 3, 0});
    }
}

// A mistake of every rule in every unit.
void SpoilSite(TControllersConfig &store)
{
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
        const ScopedCurrentSlot current(store, slot);
        store.set_location(u"Hala");
        store.set_ip_address(u"127.0.0.1");
        store.set_mask(u"255.0.255.0");
        store.set_dns(u"10.0.0");
        store.set_dns2(u"");
        store.set_router_address_address(0, PackedIp(u"10.9.9.9"));
        store.set_router_address_port(1, DefaultUnitPort);
        store.set_router_address_index(2, UnitTableEntry::EmptyEntryIndex);
        store.set_router_routes(RouteSource::FirstGroup, 0);
        store.set_rule_month(TControllersConfig::Rule::Begin, 13);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 30;

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString path = dir.filePath(QStringLiteral("bench.ccf"));
    auto store = std::make_unique<TControllersConfig>();
    FillSite(*store);
    if (!WriteConfiguration(*store, path, QStringLiteral("1.0.0.8"), QDateTime::currentDateTime())
             .ok)
        return 1;

    qsizetype findings = 0;
    const double clean = MedianMicroseconds(rounds, [&] { findings = CheckSite(*store).size(); });
    if (findings != 0) {
        std::fprintf(stderr, "the full site gave %lld findings\n", qlonglong(findings));
        return 1;
    }
    auto loaded = std::make_unique<TControllersConfig>();
    const double load = MedianMicroseconds(rounds, [&] { ReadConfiguration(*loaded, path); });
    SpoilSite(*store);
    const double spoiled = MedianMicroseconds(rounds, [&] { findings = CheckSite(*store).size(); });

    std::printf("check of 64 full units: %.0f us\n", clean);
    std::printf("check of 64 full units, every rule failing: %.0f us (%lld findings)\n", spoiled,
                qlonglong(findings));
    std::printf("load of the same site: %.0f us\n", load);
    return 0;
}
