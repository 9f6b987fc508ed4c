// The site's check: each rule finds its mistake in a small site, and nothing else; the findings
// come errors first, then by slot.

#include "SiteCheck.h"
#include "SiteCheckCases.h"

#include <QTest>

namespace {

QString Listed(const QList<SiteFinding> &findings)
{
    QStringList lines;
    for (const SiteFinding &finding : findings) {
        lines << QStringLiteral("%1 %2 %3: %4")
                     .arg(SeverityText(finding.severity))
                     .arg(finding.slot)
                     .arg(finding.field, finding.message);
    }
    return lines.join(u'\n');
}

} // namespace

class TestSiteCheck final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachRuleFindsItsMistake_data() { AddSiteCheckRows(); }
    void eachRuleFindsItsMistake();
    void errorsComeFirstThenBySlot();
    void identicalUnitsAreToldApartBySlot();
};

void TestSiteCheck::eachRuleFindsItsMistake()
{
    QFETCH(SiteEdit, edit);
    QFETCH(QString, severity);
    QFETCH(int, slot);
    QFETCH(QString, field);
    QFETCH(QString, page);
    QFETCH(QString, fragment);

    const auto store = SampleSite();
    QVERIFY(store);
    edit(*store);
    const QList<SiteFinding> findings = CheckSite(*store);
    if (severity.isEmpty()) {
        QVERIFY2(findings.isEmpty(), qPrintable(Listed(findings)));
        return;
    }
    QVERIFY2(findings.size() == 1, qPrintable(Listed(findings)));
    const SiteFinding &found = findings.constFirst();
    QCOMPARE(SeverityText(found.severity), severity);
    QCOMPARE(found.slot, slot);
    QCOMPARE(found.field, field);
    QCOMPARE(FindingPage(found), page);
    QVERIFY2(found.message.contains(fragment), qPrintable(found.message));
    QCOMPARE(SlotsWithErrors(findings).size(), severity == u"chyba" ? 1 : 0);
}

void TestSiteCheck::errorsComeFirstThenBySlot()
{
    const auto store = SampleSite();
    QVERIFY(store);
    InSlot(2, [](TControllersConfig &s) { s.set_location(u""); })(*store);
    InSlot(1, [](TControllersConfig &s) { s.set_server_name(u""); })(*store);
    InSlot(0, [](TControllersConfig &s) { s.set_router_address_port(1, 1); })(*store);
    InSlot(0, [](TControllersConfig &s) { s.set_mask(u"255.255.0.255"); })(*store);

    QStringList order;
    for (const SiteFinding &finding : CheckSite(*store))
        order << QStringLiteral("%1 %2 %3")
                     .arg(SeverityText(finding.severity))
                     .arg(finding.slot)
                     .arg(finding.field);
    QCOMPARE(order,
             (QStringList{QStringLiteral("chyba 0 mask"), QStringLiteral("chyba 1 server_name"),
                          QStringLiteral("upozornenie 0 router_address[1].port"),
                          QStringLiteral("upozornenie 2 location")}));
}

// A copy of a unit in another slot reads the same: the messages say which slots are meant.
void TestSiteCheck::identicalUnitsAreToldApartBySlot()
{
    const auto store = SampleSite();
    QVERIFY(store);
    InSlot(3, [](TControllersConfig &s) {
        s.set_ip_address(u"127.0.0.4");
        s.set_ip_port(50000);
        s.set_location(u"Sklad Žilina");
        s.set_cu_ip_addr_plain(u"192.168.1.11");
    })(*store);
    const QString listed = Listed(CheckSite(*store));
    QVERIFY2(listed.contains(QStringLiteral(
                 "„Sklad Žilina“ (192.168.1.11) na pozícii 3 má tú istú vlastnú adresu ako "
                 "„Sklad Žilina“ (192.168.1.11) na pozícii 1.")),
             qPrintable(listed));
    QVERIFY2(listed.contains(QStringLiteral("na pozícii 3 má ten istý názov ako")),
             qPrintable(listed));
}

QTEST_GUILESS_MAIN(TestSiteCheck)
#include "TestSiteCheck.moc"
