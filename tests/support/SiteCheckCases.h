/*
 * Fills the data table of a Qt Test for a check over a whole site: each row pairs an edit of the
 * sample site with the finding it should bring, or with none. SampleSite reads the site into a
 * store, InSlot binds an edit to one slot, and AddSiteCheckRows declares the columns and adds the
 * rows. The rows hold callables, so no store is changed while the table is built; the test that
 * fetches a row has to run its edit first and the check afterwards.
 */
#pragma once

#include "ConfigurationFile.h"
#include "ControllersConfig.h"
#include "IpAddressText.h"
#include "RouteSource.h"
#include "ScopedCurrentSlot.h"

#include <QString>
#include <QTest>

#include <functional>
#include <memory>

// Small sites for the site's check: the three units of three-units.ccf (which give no finding at
// all: slot 0 "Hala A – vstup" 192.168.1.10, slot 1 "Sklad Žilina" 192.168.1.11, slot 2
// "Kancelárie 2. NP" 192.168.1.12, each sending to the other two, NTP by name, summer time on)
// with one mistake made in them, and the one finding it is to give.

using SiteEdit = std::function<void(TControllersConfig &)>;
// Lets Qt's metatype system hold the callable, which a QTest column needs for its values.
Q_DECLARE_METATYPE(SiteEdit)

inline QString SampleSitePath()
{
    // The macro has to expand to a string literal, as it is joined to the file name at compile
    // time.
    return QStringLiteral(LUMIVAR_TEST_DATA "/three-units.ccf");
}

// The caller owns the new store and has to test it for nullptr, the result when reading fails,
// before running an edit on it.
inline std::unique_ptr<TControllersConfig> SampleSite()
{
    auto store = std::make_unique<TControllersConfig>();
    const ReadConfigurationResult read = ReadConfiguration(*store, SampleSitePath());
    if (!read.ok)
        return nullptr;
    return store;
}

// Edits one slot of the site.
inline SiteEdit InSlot(int slot, std::function<void(TControllersConfig &)> edit)
{
    // Captured by value: the edit runs long after InSlot has returned.
    return [slot, edit](TControllersConfig &store) {
        // The setters name no slot and work on the store's current one, so this has to stand
        // before the edit and live until it ends.
        const ScopedCurrentSlot current(store, slot);
        edit(store);
    };
}

// Columns: edit, severity ("chyba", "upozornenie", empty for no finding), slot, field, page (of
// the field) and a part of the message.
inline void AddSiteCheckRows()
{
    // The order here is the order in which both lambdas below stream their values; a new column
    // has to be added in all three places.
    QTest::addColumn<SiteEdit>("edit");
    QTest::addColumn<QString>("severity");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("fragment");

    const QString error = QStringLiteral("chyba");
    const QString warning = QStringLiteral("upozornenie");
    const QString addresses = QStringLiteral("Adresy a verzia");
    const QString routing = QStringLiteral("Smerovanie správ");
    const QString clock = QStringLiteral("Nastavenie dátumu a času");
    const auto row = [](const char *name, const SiteEdit &edit, const QString &severity, int slot,
                        const char *field, const QString &page, const QString &fragment) {
        QTest::newRow(name) << edit << severity << slot << QString::fromLatin1(field) << page
                            << fragment;
    };
    // An empty severity marks a row without a finding; slot -1 matches no real slot.
    const auto none = [](const char *name, const SiteEdit &edit) {
        QTest::newRow(name) << edit << QString() << -1 << QString() << QString() << QString();
    };

    // The baseline: only while the unedited site gives nothing can a finding in another row be put
    // down to its edit.
    none("sample site", [](TControllersConfig &) {});
    // Slot 2 already has port 50000, so changing the address alone makes the pair equal to slot
    // 0's. The finding falls on the later slot and names the earlier one.
    row("connection address and port twice",
        InSlot(2, [](TControllersConfig &s) { s.set_ip_address(u"127.0.0.1"); }), error, 2,
        "ip_address", QStringLiteral("Zoznam riadiacich jednotiek"),
        QStringLiteral("(127.0.0.1:50000) ako „Hala A – vstup“ (192.168.1.10)"));
    none("connection address twice on other ports", InSlot(2, [](TControllersConfig &s) {
             s.set_ip_address(u"127.0.0.1");
             s.set_ip_port(50001);
         }));
    // Slot 3 is unused in the sample, so it gets a connection address and name of its own; only
    // the own address repeats slot 1's.
    row("own address twice",
        InSlot(3,
               [](TControllersConfig &s) {
                   s.set_ip_address(u"127.0.0.4");
                   s.set_ip_port(50000);
                   s.set_location(u"Nová");
                   s.set_cu_ip_addr_plain(u"192.168.1.11");
               }),
        error, 3, "cu_ip_addr", addresses,
        QStringLiteral("„Nová“ (192.168.1.11) má tú istú vlastnú adresu ako „Sklad Žilina“"));
    // Three numbers instead of four, a short form that some address parsers accept.
    row("address text no address",
        InSlot(1, [](TControllersConfig &s) { s.set_dns(u"192.168.1"); }), error, 1, "dns",
        addresses, QStringLiteral("„192.168.1“ nie je platná IP adresa"));
    // Set bits follow cleared ones, so no prefix length describes this mask.
    row("mask not contiguous", InSlot(1, [](TControllersConfig &s) { s.set_mask(u"255.0.255.0"); }),
        error, 1, "mask", addresses, QStringLiteral("masku 255.0.255.0"));
    // This mask is contiguous, with prefix length 0, so a test for contiguity alone would let it
    // pass.
    row("mask of no network", InSlot(1, [](TControllersConfig &s) { s.set_mask(u"0.0.0.0"); }),
        error, 1, "mask", addresses, QStringLiteral("masku 0.0.0.0, ktorá neohraničuje"));
    row("gateway the unit's own address",
        InSlot(1, [](TControllersConfig &s) { s.set_gateway(u"192.168.1.11"); }), error, 1,
        "gateway", addresses, QStringLiteral("ako bránu svoju vlastnú adresu 192.168.1.11"));
    row("gateway outside the network",
        InSlot(1, [](TControllersConfig &s) { s.set_gateway(u"192.168.2.1"); }), error, 1,
        "gateway", addresses, QStringLiteral("bránu 192.168.2.1 mimo svojej siete 192.168.1.0/24"));
    // The ordinary setter moves the other units' references along.
    row("own address the network's",
        InSlot(1, [](TControllersConfig &s) { s.set_cu_ip_addr(u"192.168.1.0"); }), error, 1,
        "cu_ip_addr", addresses, QStringLiteral("adresu siete 192.168.1.0/24"));
    row("own address the broadcast",
        InSlot(1, [](TControllersConfig &s) { s.set_cu_ip_addr(u"192.168.1.255"); }), error, 1,
        "cu_ip_addr", addresses, QStringLiteral("všesmerovú adresu siete 192.168.1.0/24"));
    // Entries are indexed from 0 but numbered from 1 in messages: index 0 is "č. 1".
    row("destination no unit of the site",
        InSlot(0,
               [](TControllersConfig &s) {
                   s.set_router_address_address(0, PackedIp(u"192.168.1.99"));
               }),
        error, 0, "router_address[0].address", routing,
        QStringLiteral("na adresu 192.168.1.99 (záznam č. 1"));
    row("destination the unit itself",
        InSlot(0,
               [](TControllersConfig &s) {
                   s.set_router_address_address(0, PackedIp(u"192.168.1.10"));
               }),
        error, 0, "router_address[0].address", routing, QStringLiteral("sama sebe"));
    row("route to an empty entry",
        InSlot(0,
               [](TControllersConfig &s) {
                   // The expected field, router_routes[22], puts FirstLuminaire at 17: 17 + 5 =
                   // 22.
                   const int source = RouteSource::FirstLuminaire + 5;
                   // Bit n of a source's mask sends to entry n, so bit 5 means entry "č. 6". The
                   // OR keeps the routes already set.
                   s.set_router_routes(source, quint16(s.router_routes(source) | 1u << 5));
               }),
        error, 0, "router_routes[22]", routing,
        QStringLiteral("správy A 05 na prázdny záznam č. 6"));
    row("NTP without a server", InSlot(1, [](TControllersConfig &s) { s.set_server_name(u""); }),
        error, 1, "server_name", clock,
        QStringLiteral("„Sklad Žilina“ (192.168.1.11) sa má synchronizovať"));
    row("summer-time month the page lacks",
        InSlot(
            1,
            [](TControllersConfig &s) { s.set_rule_month(TControllersConfig::Rule::Begin, 13); }),
        error, 1, "dlt_begin.month", clock, QStringLiteral("„13“ nie je mesiac (1 až 12)"));
    // 7 is a real minute of an hour, yet it is to be reported because the page does not offer it.
    row("summer-time minute the page lacks",
        InSlot(1,
               [](TControllersConfig &s) { s.set_rule_minute(TControllersConfig::Rule::End, 7); }),
        error, 1, "dlt_end.minute", clock, QStringLiteral("„7“ nie je minúta"));
    // The same month 13 as above, but with the summer-time change switched off the rule is not to
    // be judged.
    none("summer-time rule unused", InSlot(1, [](TControllersConfig &s) {
             s.set_rule_month(TControllersConfig::Rule::Begin, 13);
             s.set_dst_dlt_change(0);
         }));
    row("summer time ends as it begins",
        InSlot(1, [](TControllersConfig &s) { s.set_dlt_end(s.dlt_begin()); }), error, 1,
        "dlt_end.month", clock, QStringLiteral("začiatok letného času rovnaký ako jeho koniec"));
    row("name twice", InSlot(2, [](TControllersConfig &s) { s.set_location(u"Sklad Žilina"); }),
        warning, 2, "location", addresses,
        QStringLiteral("„Sklad Žilina“ (192.168.1.12) má ten istý názov ako „Sklad Žilina“ "
                       "(192.168.1.11)"));
    row("no name", InSlot(2, [](TControllersConfig &s) { s.set_location(u""); }), warning, 2,
        "location", addresses, QStringLiteral("192.168.1.12 nemá názov"));
    // Both DNS fields are emptied, as either one could still resolve the server's name; the
    // finding points to the first.
    row("NTP by name without DNS",
        InSlot(1,
               [](TControllersConfig &s) {
                   s.set_dns(u"");
                   s.set_dns2(u"");
               }),
        warning, 1, "dns", addresses, QStringLiteral("(„sk.pool.ntp.org“)"));
    none("NTP by address without DNS", InSlot(1, [](TControllersConfig &s) {
             s.set_dns(u"");
             s.set_dns2(u"");
             s.set_server_name(u"192.168.1.1");
         }));
    row("destination on another port",
        InSlot(0, [](TControllersConfig &s) { s.set_router_address_port(0, 50000); }), warning, 0,
        "router_address[0].port", routing,
        QStringLiteral("pre „Sklad Žilina“ (192.168.1.11) na port 50000"));
    row("destination no route sends to",
        InSlot(0,
               [](TControllersConfig &s) {
                   // Clears bit 0 for every shown source, e.g. 0b11 becomes 0b10, so entry 0 stays
                   // filled but unused while entry 1 keeps its routes.
                   for (int source = 0; source < RouteSource::ShownCount; ++source)
                       s.set_router_routes(source, quint16(s.router_routes(source) & ~1u));
               }),
        warning, 0, "router_address[0].address", routing,
        QStringLiteral("„Sklad Žilina“ (192.168.1.11) (záznam č. 1), ale neposiela jej"));
}
