#include "ControllersConfig.h"
#include "IpAddressText.h"
#include "LinkFrame.h"
#include "RouteLineText.h"
#include "RouterPage.h"
#include "UnitSimulator.h"
#include "WindowDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTest>

namespace {

// Entry `entry` of the current slot refers to slot `to`.
void Refer(WindowDriver &w, int entry, int to)
{
    TControllersConfig &store = w.Store();
    const int current = store.CurrentIndex();
    store.SetCurrentIndex(to);
    const quint32 address = store.CuIpAddrPacked();
    store.SetCurrentIndex(current);
    store.set_router_address(entry, {address, UnitMessagePort, quint8(to), 7});
}

QComboBox *Combo(WindowDriver &w, int entry)
{
    return w.Find<QComboBox>(qPrintable(QStringLiteral("ComboBox%1CU").arg(entry + 1)));
}
QCheckBox *Check(WindowDriver &w, int entry)
{
    return w.Find<QCheckBox>(qPrintable(QStringLiteral("CheckBox%1CU").arg(entry + 1)));
}
QListWidget *RouteList(WindowDriver &w)
{
    return w.Find<QListWidget>("ListBoxRouteTable");
}
void SelectRouteLine(WindowDriver &w, int line)
{
    QListWidget *list = RouteList(w);
    list->scrollToItem(list->item(line));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(line)).center());
}

// A list line: the 11-character label, then the destination characters, "-" up to 16.
QString Line(const char *label, const char *destinations = "")
{
    return QString::fromLatin1(label) + QString::fromLatin1(destinations).leftJustified(16, u'-');
}

} // namespace

class TestRouterPage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showFillsTablesOfReadUnit()
    {
        UnitSimulator unit;
        QVERIFY(unit.Listen(QHostAddress::LocalHost, 0));
        WindowDriver w;
        QVERIFY(w.WaitShown());
        // The sample unit sends to the units at 192.168.10.22, .23 and .30; two of them are in
        // the list, the third is not.
        TControllersConfig &store = w.Store();
        const char16_t *neighbours[] = {u"192.168.10.23", u"192.168.10.22"};
        for (int slot = 1; slot <= 2; ++slot) {
            store.SetCurrentIndex(slot);
            store.set_ip_address(QStringLiteral("10.0.0.%1").arg(slot));
            store.set_cu_ip_addr_plain(neighbours[slot - 1]);
            store.set_location(QStringLiteral("Sused %1").arg(slot));
        }
        store.SetCurrentIndex(0);
        QVERIFY(w.RunJob([&] { w.AddRead(QStringLiteral("127.0.0.1"), unit.Port()); }));
        QCOMPARE(store.CurrentIndex(), 0);
        store.set_router_routes(0, 0x0027); // bit 5 names an empty entry

        ShowEditorPage(w, EditorPages::Routing);
        QVERIFY(w.Find<QPushButton>("ButtonResetTables")->isVisible());
        QVERIFY(!w.Find<QWidget>("PanelWrite")->isVisible());

        QCOMPARE(Combo(w, 0)->count(), 65);
        QVERIFY(Combo(w, 0)->itemText(0).isEmpty());
        QCOMPARE(Combo(w, 0)->itemText(1), QStringLiteral("Hala A – vstup, južná brána"));
        QCOMPARE(Combo(w, 0)->itemText(3), QStringLiteral("Sused 2"));
        QCOMPARE(Combo(w, 0)->currentText(), QStringLiteral("Sused 2"));
        QCOMPARE(Combo(w, 1)->currentText(), QStringLiteral("Sused 1"));
        QCOMPARE(Combo(w, 2)->currentIndex(), -1); // .30 is no unit of the list
        for (int entry = 0; entry < 3; ++entry) {
            QVERIFY(Check(w, entry)->isEnabled());
            QCOMPARE(Check(w, entry)->text(), Combo(w, entry)->currentText());
        }
        // An empty entry shows the first slot without an own address (slot 3, no name).
        QCOMPARE(Combo(w, 3)->currentIndex(), 4);
        QVERIFY(Check(w, 3)->text().isEmpty());
        QCOMPARE(Check(w, 3)->accessibleName(), QStringLiteral("Riadiaca jednotka 3"));
        for (int entry = 3; entry < UnitTableSize; ++entry)
            QVERIFY(!Check(w, entry)->isEnabled());

        QCOMPARE(RouteList(w)->count(), 81);
        QCOMPARE(RouteList(w)->currentRow(), 0);
        QCOMPARE(w.Find<QLabel>("LabelMessageAddress")->text(),
                 QStringLiteral("Správu pre všetky svietidlá"));
        QCOMPARE(RouteList(w)->item(0)->text(), Line("   A ALL   ", "XXX--X"));
        QCOMPARE(RouteList(w)->item(80)->text(), Line("    A 63   ", "XX"));
        const bool ticked[] = {true, true, true, false, false, true};
        for (int entry = 0; entry < 6; ++entry)
            QCOMPARE(Check(w, entry)->isChecked(), ticked[entry]);
        // A box of an empty entry cannot be clicked, whatever the route holds.
        Tick(Check(w, 5));
        QCOMPARE(store.router_routes(0), quint16(0x0027));
        QVERIFY(!w.Find<QWidget>("PanelWrite")->isVisible());
        QVERIFY(!w.Site().IsUnwritten(0, RoutingSection));

        // Names are taken afresh on every show.
        store.SetCurrentIndex(2);
        store.set_location(u"Premenovaný");
        store.SetCurrentIndex(0);
        ShowEditorPage(w, EditorPages::Addresses);
        ShowEditorPage(w, EditorPages::Routing);
        QCOMPARE(Combo(w, 0)->currentText(), QStringLiteral("Premenovaný"));
        QCOMPARE(Check(w, 0)->text(), QStringLiteral("Premenovaný"));
        QCOMPARE(Check(w, 0)->accessibleName(), QStringLiteral("Premenovaný"));
    }

    void routeLinesAndLabels_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("destinations");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("label");
        QTest::newRow("all luminaires")
            << 0 << 0 << Line("   A ALL   ") << "Správu pre všetky svietidlá";
        QTest::newRow("group 0") << 1 << 0x8000 << Line("   GA 00   ", "---------------X")
                                 << "Správu pre skupinu svietidiel 0";
        QTest::newRow("group 15") << 16 << 0 << Line("   GA 15   ")
                                  << "Správu pre skupinu svietidiel 15";
        QTest::newRow("luminaire 0, destinations 0 and 2")
            << 17 << 5 << Line("    A 00   ", "X-X") << "Správu pre svietidlo 0";
        QTest::newRow("luminaire 5")
            << 22 << 0xFFFF << Line("    A 05   ", "XXXXXXXXXXXXXXXX") << "Správu pre svietidlo 5";
        QTest::newRow("luminaire 63")
            << 80 << 0 << Line("    A 63   ") << "Správu pre svietidlo 63";
    }
    void routeLinesAndLabels()
    {
        QFETCH(int, source);
        QFETCH(int, destinations);
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillEditorUnits(w, 1);
        for (int entry = 0; entry < UnitTableSize; ++entry)
            w.Store().set_router_address(entry, {1, UnitMessagePort, 1, 0});
        w.Store().set_router_routes(source, quint16(destinations));
        ShowEditorPage(w, EditorPages::Routing);
        SelectRouteLine(w, source);
        QTEST(RouteList(w)->item(source)->text(), "line");
        QCOMPARE(RouteList(w)->item(source)->text().size(), 27);
        QTEST(w.Find<QLabel>("LabelMessageAddress")->text(), "label");
        for (int entry = 0; entry < UnitTableSize; ++entry)
            QCOMPARE(Check(w, entry)->isChecked(), bool(destinations >> entry & 1));
    }

    // Slot 0 is current; slots 1..4 are units, slot 5 is empty and slot 6 has a name but no own
    // address. Entry 0 sends to slot 1, entry 1 to slot 2; entries 2..15 are empty and show
    // slot 5.
    void unitChoice_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("storedIndex"); // the entry's index afterwards
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("red");
        QTest::newRow("another unit is stored") << 2 << 4 << 3 << 4 << true;
        QTest::newRow("another unit replaces the one stored") << 1 << 5 << 4 << 5 << true;
        QTest::newRow("the unit itself is refused") << 2 << 1 << 255 << 0 << false;
        QTest::newRow("the unit itself is refused, the stored unit comes back")
            << 1 << 1 << 2 << 3 << false;
        QTest::newRow("a unit another box shows is refused") << 1 << 2 << 2 << 3 << false;
        QTest::newRow("a unit without own address stores nothing") << 2 << 7 << 255 << 0 << false;
        QTest::newRow("the empty line empties the entry") << 0 << 0 << 255 << 0 << true;
        QTest::newRow("the unit shown is stored again") << 0 << 2 << 1 << 2 << true;
    }
    void unitChoice()
    {
        QFETCH(int, entry);
        QFETCH(int, item);
        QFETCH(int, storedIndex);
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillEditorUnits(w, 5);
        TControllersConfig &store = w.Store();
        store.SetCurrentIndex(5);
        store.set_ip_address(u"");
        store.set_cu_ip_addr_plain(u"");
        store.set_location(u"");
        store.SetCurrentIndex(6);
        store.set_location(u"Bez adresy");
        store.SetCurrentIndex(0);
        Refer(w, 0, 1);
        Refer(w, 1, 2);
        store.set_router_routes(17, 0x0003);
        w.SelectLine(0);
        ShowEditorPage(w, EditorPages::Routing);
        QCOMPARE(Combo(w, 0)->currentIndex(), 2);
        QCOMPARE(Combo(w, 2)->currentIndex(), 6);

        Choose(w, qPrintable(Combo(w, entry)->objectName()), item);

        const UnitTableEntry stored = store.router_address(entry);
        QCOMPARE(int(stored.index), storedIndex);
        QCOMPARE(stored.reserved, quint8(entry < 2 ? 7 : 0)); // the unit's byte stays
        if (storedIndex == UnitTableEntry::EmptyEntryIndex) {
            QCOMPARE(stored.address, 0u);
            QCOMPARE(stored.port, quint16(0));
        } else {
            QCOMPARE(stored.address, PackedIp(QStringLiteral("10.1.0.%1").arg(storedIndex + 1)));
            QCOMPARE(stored.port, UnitMessagePort);
        }
        QTEST(Combo(w, entry)->currentIndex(), "shown");
        QCOMPARE(Check(w, entry)->isEnabled(), Combo(w, entry)->currentIndex() > 0);
        QCOMPARE(Check(w, entry)->text(), Combo(w, entry)->currentText());
        // A screen reader names the box after its unit, or after its entry while it has none.
        QCOMPARE(Check(w, entry)->accessibleName(),
                 Combo(w, entry)->currentText().isEmpty()
                     ? QStringLiteral("Riadiaca jednotka %1").arg(entry)
                     : Combo(w, entry)->currentText());
        QTEST(w.Find<QWidget>("PanelWrite")->isVisible(), "red");
        QTEST(w.Site().IsUnwritten(0, RoutingSection), "red");
        QCOMPARE(w.Site().IsModified(), w.Site().IsUnwritten(0, RoutingSection));
        QCOMPARE(store.router_routes(17), quint16(0x0003)); // routes keep their bits
        QCOMPARE(store.CurrentIndex(), 0);
    }

    void unitFreedByEmptyLineCanBeChosenElsewhere()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillEditorUnits(w, 3);
        Refer(w, 0, 1);
        w.SelectLine(0);
        ShowEditorPage(w, EditorPages::Routing);
        Choose(w, "ComboBox2CU", 2);
        QCOMPARE(int(w.Store().router_address_index(1)), 255);
        Choose(w, "ComboBox1CU", 0);
        Choose(w, "ComboBox2CU", 2);
        QCOMPARE(int(w.Store().router_address_index(0)), 255);
        QCOMPARE(int(w.Store().router_address_index(1)), 1);
        QVERIFY(Check(w, 1)->isEnabled());
        QVERIFY(!Check(w, 0)->isEnabled());
    }

    void destinationClickSetsRouteBit()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillEditorUnits(w, 4);
        for (int entry = 0; entry < 3; ++entry)
            Refer(w, entry, entry + 1);
        w.SelectLine(0);
        ShowEditorPage(w, EditorPages::Routing);
        SelectRouteLine(w, 22);
        QCOMPARE(w.Find<QLabel>("LabelMessageAddress")->text(),
                 QStringLiteral("Správu pre svietidlo 5"));

        Tick(Check(w, 2));
        QCOMPARE(w.Store().router_routes(22), quint16(0x0004));
        QCOMPARE(RouteList(w)->item(22)->text(), Line("    A 05   ", "--X"));
        QVERIFY(w.Find<QWidget>("PanelWrite")->isVisible());
        QVERIFY(w.Site().IsUnwritten(0, RoutingSection));
        QVERIFY(w.Site().IsModified());

        Tick(Check(w, 0));
        Tick(Check(w, 2));
        QCOMPARE(w.Store().router_routes(22), quint16(0x0001));
        QCOMPARE(RouteList(w)->item(22)->text(), Line("    A 05   ", "X"));
        QCOMPARE(w.Store().router_routes(21), quint16(0)); // only the selected line

        // Emptying the entry leaves its bit in the routes.
        Choose(w, "ComboBox1CU", 0);
        QCOMPARE(w.Store().router_routes(22), quint16(0x0001));
        QVERIFY(!Check(w, 0)->isEnabled());
    }

    void resetTablesEmptiesCurrentUnitOnly()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillEditorUnits(w, 3);
        TControllersConfig &store = w.Store();
        store.SetCurrentIndex(1);
        Refer(w, 0, 2);
        store.set_router_routes(5, 1);
        store.SetCurrentIndex(0);
        Refer(w, 0, 1);
        Refer(w, 15, 2);
        store.set_router_routes(0, 0x8001);
        store.set_router_routes(144, 0xFFFF);
        w.SelectLine(0);
        ShowEditorPage(w, EditorPages::Routing);

        w.Click("ButtonResetTables");
        QVERIFY(TErrorDlg::AnsweredQuestions().isEmpty()); // asks nothing
        for (int entry = 0; entry < UnitTableSize; ++entry) {
            QVERIFY(store.router_address(entry).IsEmpty());
            QCOMPARE(store.router_address_address(entry), 0u);
            QCOMPARE(store.router_address_port(entry), quint16(0));
            QVERIFY(!Check(w, entry)->isEnabled());
        }
        for (int source = 0; source < RouteSourceCount; ++source)
            QCOMPARE(store.router_routes(source), quint16(0));
        QCOMPARE(RouteList(w)->item(0)->text(), Line("   A ALL   "));
        QVERIFY(w.Find<QWidget>("PanelWrite")->isVisible());
        QVERIFY(w.Site().IsUnwritten(0, RoutingSection));
        QVERIFY(w.Site().IsModified());
        QCOMPARE(store.Record(1).router_address[0].index, quint8(2));
        QCOMPARE(store.Record(1).router_routes[5], quint16(1));
        QVERIFY(!w.Site().IsUnwritten(1, RoutingSection));
    }

    void writeSendsBothTablesToUnit()
    {
        UnitSimulator unit;
        QVERIFY(unit.Listen(QHostAddress::LocalHost, 0));
        WindowDriver w;
        QVERIFY(w.WaitShown());
        TControllersConfig &store = w.Store();
        store.SetCurrentIndex(1);
        store.set_ip_address(u"10.0.0.2");
        store.set_cu_ip_addr_plain(u"10.1.0.2");
        store.set_location(u"Druhá");
        store.SetCurrentIndex(0);
        QVERIFY(w.RunJob([&] { w.AddRead(QStringLiteral("127.0.0.1"), unit.Port()); }));
        store.set_router_routes(100, 0x00F0); // from a controller: kept, but sent as 0
        ShowEditorPage(w, EditorPages::Routing);
        Choose(w, "ComboBox4CU", 2);
        SelectRouteLine(w, 40);
        Tick(Check(w, 3));
        QVERIFY(w.Find<QWidget>("PanelWrite")->isVisible());

        unit.ClearReceivedFrames();
        QVERIFY(w.RunJob([&] { w.Click("ButtonWrite"); }));
        QCOMPARE(unit.ReceivedFrames().size(), 163 + 161); // the write and its read-back
        QCOMPARE(unit.AppliedWrites(), 1);
        for (int entry = 0; entry < UnitTableSize; ++entry)
            QCOMPARE(unit.Record().router_address[entry], store.router_address(entry));
        QCOMPARE(unit.Record().router_address[3],
                 (UnitTableEntry{PackedIp(u"10.1.0.2"), UnitMessagePort, 1, 0}));
        QCOMPARE(unit.Record().router_routes[40], quint16(0x0008));
        for (int source = 0; source < RouteSource::ShownCount; ++source)
            QCOMPARE(unit.Record().router_routes[source], store.router_routes(source));
        for (const QByteArray &bytes : unit.ReceivedFrames()) {
            LinkFrame frame;
            frame.Assign(bytes);
            // The write's items; the read that checks it follows.
            if (frame.code() == 4 && frame.item() >= RouteSource::FirstController &&
                frame.length() > 0)
                QCOMPARE(frame.DataU16(0), quint16(0));
        }
        QCOMPARE(store.router_routes(100), quint16(0x00F0));
        QVERIFY(!w.Site().IsUnwritten(0, RoutingSection));
        QVERIFY(!w.Find<QWidget>("PanelWrite")->isVisible());
        QCOMPARE(RouteList(w)->count(), 81); // refreshed after the job
    }
};

QTEST_MAIN(TestRouterPage)
#include "TestRouterPage.moc"
