#include <QTest>

#include <ControllersConfig.h>
#include <FieldValues.h>
#include <Report.h>
#include <limits>
#include <memory>

namespace {

const QDateTime Now(QDate(2024, 3, 5), QTime(7, 8, 9));

QString Pad(const QString &text, int width)
{
    return text.leftJustified(width);
}

// Used slots 0, 5, 9 and 10 (a unit is reached at its connection address); slot 3 has an own
// address only, as a unit never added to the list.
std::unique_ptr<TControllersConfig> SiteStore()
{
    auto store = std::make_unique<TControllersConfig>();
    TControllersConfig &s = *store;
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
        s.SetCurrentIndex(slot);
        for (int k = 0; k < UnitTableSize; ++k)
            s.set_router_address(k, {0, 0, UnitTableEntry::EmptyEntryIndex, 0});
    }

    s.SetCurrentIndex(0);
    s.set_ip_address(u"127.0.0.1");
    s.set_cu_ip_addr_plain(u"10.0.0.1");
    s.set_version_major(1);
    s.set_version_minor(5);
    s.set_location(u"Hala A");
    s.set_mask(u"255.255.255.0");
    s.set_gateway(u"10.0.0.254");
    s.set_dns(u"10.0.0.253");
    s.set_dns2(u"8.8.8.8");
    s.set_router_address(1, {1, 50004, 5, 0});
    s.set_router_address(2, {2, 50004, 9, 0});
    s.set_router_address(3, {3, 50004, 100, 0});
    s.set_router_routes(0, 0xFFFF);
    s.set_router_routes(1, 1);
    s.set_router_routes(17, 5);
    s.set_router_routes(81, 0xFFFF); // controller sources are not printed
    s.set_server_enebled(7);
    s.set_server_name(u"sk.pool.ntp.org");
    s.set_time_zone(-60);
    s.set_dst_dlt_change(1);
    s.set_dlt_begin({0, 3, 0, 5, 2, 0});
    s.set_dlt_end({0, 10, 0, 5, 3, 0});
    s.set_active(1);
    for (int i = 0; i < LuminaireCount; ++i)
        s.set_max_powers(i, quint16(i == 63 ? 65535 : i * 10));

    s.SetCurrentIndex(3);
    s.set_cu_ip_addr_plain(u"10.0.0.3");

    s.SetCurrentIndex(5);
    s.set_ip_address(u"127.0.0.5");
    s.set_cu_ip_addr_plain(u"10.0.0.5");
    s.set_location(u"Sklad");
    s.set_time_zone(150);
    s.set_server_name(u"nepoužitý");
    s.set_dlt_begin({2025, 13, 7, 1, 0, 5});
    s.set_dlt_end({2025, 11, 0, 1, 3, 0});

    s.SetCurrentIndex(9);
    s.set_ip_address(u"127.0.0.9");
    s.set_cu_ip_addr_plain(u"10.0.0.9");

    s.SetCurrentIndex(10);
    s.set_ip_address(u"127.0.0.10");
    s.set_cu_ip_addr_plain(u"10.0.0.10");
    s.set_time_zone(std::numeric_limits<qint32>::min());

    s.SetCurrentIndex(33);
    return store;
}

} // namespace

class TestReportText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void usedSlotsInSlotOrder();
    void lines_data();
    void lines();
    void everyFieldShowsInTheReport_data();
    void everyFieldShowsInTheReport();
};

void TestReportText::usedSlotsInSlotOrder()
{
    auto store = SiteStore();
    ReportPages pages;
    pages[0] = QStringList{QStringLiteral("starý obsah")};
    pages[4] = QStringList{QStringLiteral("nedotknuté")};
    int stamps = 0;
    const int n = BuildReport(*store, pages, [&stamps] {
        ++stamps;
        return Now;
    });

    QCOMPARE(n, 4);
    QCOMPARE(stamps, 4);
    QCOMPARE(store->CurrentIndex(), 33);
    const QStringList names = {QStringLiteral("Hala A"), QStringLiteral("Sklad"), QString(),
                               QString()};
    for (int p = 0; p < n; ++p) {
        QCOMPARE(pages[p].size(), ReportUnitLineCount);
        QCOMPARE(pages[p][6], Pad(QStringLiteral("Názov:"), 15) + names[p]);
    }
    QCOMPARE(pages[2][10], Pad(QStringLiteral("IP adresa:"), 15) + Pad("10.0.0.9", 36));
    QCOMPARE(pages[4], QStringList{QStringLiteral("nedotknuté")});

    auto empty = std::make_unique<TControllersConfig>();
    empty->SetCurrentIndex(3);
    empty->set_cu_ip_addr_plain(u"10.0.0.3");
    QCOMPARE(BuildReport(*empty, pages), 0);
}

void TestReportText::lines_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("line"); // counted from 1
    QTest::addColumn<QString>("text");

    const QString separator(102, u'-');
    QTest::newRow("title") << 0 << 1 << "Lumivar konfigurátor riadiacej jednotky";
    QTest::newRow("blank after title") << 0 << 3 << "";
    QTest::newRow("heading") << 0 << 4 << "Riadiaca jednotka";
    QTest::newRow("version 1 and 5") << 0 << 6 << "Verzia:        1.005";
    QTest::newRow("name") << 0 << 7 << "Názov:         Hala A";
    QTest::newRow("separator after name") << 0 << 8 << separator;
    QTest::newRow("addresses") << 0 << 9 << "Adresy.";
    QTest::newRow("own address") << 0 << 11 << Pad("IP adresa:     10.0.0.1", 51);
    QTest::newRow("mask and gateway")
        << 0 << 12
        << "Mask:          255.255.255.0                       Gateway:       10.0.0.254";
    QTest::newRow("name servers")
        << 0 << 13 << "DNS:           10.0.0.253                          DNS2:          8.8.8.8";
    QTest::newRow("routing") << 0 << 15 << "Smerovanie správ.";
    QTest::newRow("empty entry and named entry")
        << 0 << 17 << Pad("RJ 00:         ---", 51) + Pad("RJ 01:         Sklad", 51);
    QTest::newRow("entry of a nameless slot and entry beyond the store")
        << 0 << 18 << Pad("RJ 02:", 51) + Pad("RJ 03:         ???", 51);
    QTest::newRow("last entries") << 0 << 24
                                  << Pad("RJ 14:         ---", 51) + Pad("RJ 15:         ---", 51);
    QTest::newRow("blank before routes") << 0 << 25 << "";
    QTest::newRow("all luminaires") << 0 << 26 << "A ALL  XXXXXXXXXXXXXXXX   ";
    QTest::newRow("groups 0 to 3") << 0 << 28
                                   << "GA 00  X---------------   GA 01  ----------------   "
                                      "GA 02  ----------------   GA 03  ----------------   ";
    QTest::newRow("groups 12 to 15") << 0 << 31
                                     << "GA 12  ----------------   GA 13  ----------------   "
                                        "GA 14  ----------------   GA 15  ----------------   ";
    QTest::newRow("luminaires 0 to 3") << 0 << 33
                                       << "A 00   X-X-------------   A 01   ----------------   "
                                          "A 02   ----------------   A 03   ----------------   ";
    QTest::newRow("luminaires 60 to 63") << 0 << 48
                                         << "A 60   ----------------   A 61   ----------------   "
                                            "A 62   ----------------   A 63   ----------------   ";
    QTest::newRow("separator after routes") << 0 << 49 << separator;
    QTest::newRow("clock") << 0 << 50 << "Dátum a čas.";
    QTest::newRow("synchronisation on")
        << 0 << 52 << "Automatická synchronizácia času s časovým serverom: Áno";
    QTest::newRow("time server") << 0 << 53 << "Časový server: sk.pool.ntp.org";
    QTest::newRow("zone -60") << 0 << 55 << "Časové pásmo: UTC + 1:00";
    QTest::newRow("summer time on") << 0 << 57 << "Automatický prechod na letný čas: Áno";
    QTest::newRow("every year") << 0 << 58 << "Zmena na letný čas sa uskutoční každý rok.";
    QTest::newRow("begin rule") << 0 << 59
                                << "Začiatok letného času: 5. Nedeľa   - Marec       2:00";
    QTest::newRow("end rule") << 0 << 60 << "Koniec letného času:   5. Nedeľa   - Október     3:00";
    QTest::newRow("power logging") << 0 << 62 << "Zaznamenávanie výkonu.";
    QTest::newRow("logging on") << 0 << 64 << "Zaznamenávanie výkonu je aktívne: Áno";
    QTest::newRow("powers heading") << 0 << 65 << "Maximálne výkony svietidiel:";
    QTest::newRow("powers 0 to 7")
        << 0 << 66
        << "A 00     0   A 01    10   A 02    20   A 03    30   A 04    40   A 05    50   "
           "A 06    60   A 07    70   ";
    QTest::newRow("powers 56 to 63")
        << 0 << 73
        << "A 56   560   A 57   570   A 58   580   A 59   590   A 60   600   A 61   610   "
           "A 62   620   A 63 65535   ";
    QTest::newRow("last separator") << 0 << 74 << separator;
    QTest::newRow("time stamp") << 0 << 75 << " 5. 3.2024     07:08:09";

    QTest::newRow("synchronisation off")
        << 1 << 52 << "Automatická synchronizácia času s časovým serverom: Nie";
    QTest::newRow("no time server") << 1 << 53 << "Časový server:   ---";
    QTest::newRow("zone 150") << 1 << 55 << "Časové pásmo: UTC - 2:30";
    QTest::newRow("summer time off") << 1 << 57 << "Automatický prechod na letný čas: Nie";
    QTest::newRow("one year only") << 1 << 58 << "Zmena na letný čas sa uskutoční len v roku 2025.";
    QTest::newRow("month outside the calendar")
        << 1 << 59 << "Začiatok letného času: 1. Nedeľa   - ???         0:05";
    QTest::newRow("November keeps the month column")
        << 1 << 60 << "Koniec letného času:   1. Nedeľa   - November    3:00";
    QTest::newRow("logging off") << 1 << 64 << "Zaznamenávanie výkonu je aktívne: Nie";
    QTest::newRow("empty name") << 2 << 7 << "Názov:         ";
    QTest::newRow("zone 0") << 2 << 55 << "Časové pásmo: UTC + 0:00";
    QTest::newRow("month 0") << 2 << 59 << "Začiatok letného času: 0. Nedeľa   - ???         0:00";
    QTest::newRow("lowest zone") << 3 << 55 << "Časové pásmo: UTC + 35791394:08";
}

void TestReportText::lines()
{
    QFETCH(int, page);
    QFETCH(int, line);
    QFETCH(QString, text);
    auto store = SiteStore();
    ReportPages pages;
    QCOMPARE(BuildReport(*store, pages, [] { return Now; }), 4);
    QCOMPARE(pages[page].value(line - 1), text);
}

void TestReportText::everyFieldShowsInTheReport_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("shown");

    // The port the program reaches the unit at, what the pages do not show either, the parts of
    // a unit-table entry but the unit it names, the controllers' routes, and the year of the end
    // of summer time (one year for both rules). The address it is reached at is not printed
    // but decides whether the unit is.
    const QStringList left = {QStringLiteral("ip_port"),
                              QStringLiteral("hostname"),
                              QStringLiteral("dali_address"),
                              QStringLiteral("router_address[0]/address"),
                              QStringLiteral("router_address[15]/address"),
                              QStringLiteral("router_address[0]/port"),
                              QStringLiteral("router_address[15]/port"),
                              QStringLiteral("router_routes[144]"),
                              QStringLiteral("date_time/day_light_offset"),
                              QStringLiteral("date_time/dlt_end/year")};
    for (const FieldElement &at : FieldElements()) {
        const QString name = FieldElementName(at);
        QTest::newRow(qPrintable(name)) << at.row << at.item << !left.contains(name);
    }
}

// A field added to the table shows in the report, or is named above as one it leaves out.
void TestReportText::everyFieldShowsInTheReport()
{
    QFETCH(int, row);
    QFETCH(int, item);
    QFETCH(bool, shown);
    auto store = SiteStore();
    ReportPages before;
    BuildReport(*store, before, [] { return Now; });
    store->SetCurrentIndex(0);
    ChangeFieldValue(*store, {row, item});
    ReportPages after;
    BuildReport(*store, after, [] { return Now; });
    QCOMPARE(after != before, shown);
}

QTEST_GUILESS_MAIN(TestReportText)
#include "TestReportText.moc"
