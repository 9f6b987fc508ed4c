// "Skontrolovať lokalitu" in the window: the findings' list, a finding chosen showing its unit,
// page and field, and "Zapísať všetky zmeny" asking before it writes units with an error.

#include "SiteCheckCases.h"
#include "SiteCheckWindow.h"
#include "SiteJobs.h"
#include "UnitSimulator.h"
#include "WindowDriver.h"

#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTreeWidget>

#include <memory>
#include <vector>

namespace {

// Opens the sample site with `edit` made in it.
void OpenSample(WindowDriver &w, const SiteEdit &edit)
{
    const auto store = SampleSite();
    // QVERIFY leaves the function it stands in with a plain return, so a helper that uses it has
    // to return void.
    QVERIFY(store);
    // The edit goes in before Open, so the faults are part of the opened site and not changes made
    // in the window.
    edit(*store);
    QVERIFY(w.Site().Open(*store, SampleSitePath()));
    w.SelectLine(0);
}

// Gives the texts of one row, column by column. The row must exist, so callers check
// topLevelItemCount() first.
QStringList Line(QTreeWidget *list, int line)
{
    QStringList texts;
    for (int column = 0; column < list->columnCount(); ++column)
        texts << list->topLevelItem(line)->text(column);
    return texts;
}

// Null while the form has no check window, so it is called after "CheckSite" is triggered and its
// result is verified before use.
QTreeWidget *CheckList(WindowDriver &w)
{
    TSiteCheckWindow *window = w.Form().SiteCheck();
    return window ? window->List() : nullptr;
}

} // namespace

// Qt Test runs a test once for each row of the _data slot that shares its name. Each run builds
// its own WindowDriver, so no site carries over from one row to the next.
class TestSiteCheckWindow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test and each data row, so that an answer set but not used up does not reach
    // a later dialog.
    void cleanup() { TErrorDlg::ClearNextAnswer(); }
    void listsFindingsBySeverityThenUnitAndFollowsEdits();
    void siteWithoutFindingSaysSo();
    void chosenFindingShowsItsField_data();
    void chosenFindingShowsItsField();
    void writeAllAsksWhenAUnitToWriteHasAnError_data();
    void writeAllAsksWhenAUnitToWriteHasAnError();
};

void TestSiteCheckWindow::listsFindingsBySeverityThenUnitAndFollowsEdits()
{
    WindowDriver w;
    QVERIFY(w.WaitShown());
    OpenSample(w, [](TControllersConfig &store) {
        // One fault for each slot, with the warning in slot 0 and the errors in slots 1 and 2. The
        // expected order is therefore 1, 2, 0: severity goes before the unit's place in the list.
        InSlot(0, [](TControllersConfig &s) { s.set_router_address_port(0, 50000); })(store);
        InSlot(1, [](TControllersConfig &s) { s.set_mask(u"255.0.255.0"); })(store);
        InSlot(2, [](TControllersConfig &s) {
            s.set_rule_month(TControllersConfig::Rule::Begin, 13);
        })(store);
    });
    w.Find<QAction>("CheckSite")->trigger();
    QTreeWidget *list = CheckList(w);
    QVERIFY(list);
    QVERIFY(list->window()->isVisible());
    QCOMPARE(list->window()->windowTitle(), QStringLiteral("Kontrola lokality"));
    QCOMPARE(list->topLevelItemCount(), 3);
    // Severity, unit and page are compared whole; the fourth column holds the message, of which
    // only the telling part is checked below.
    QCOMPARE(Line(list, 0).mid(0, 3), (QStringList{"Chyba", "Sklad Žilina", "Adresy a verzia"}));
    QCOMPARE(Line(list, 1).mid(0, 3),
             (QStringList{"Chyba", "Kancelárie 2. NP", "Nastavenie dátumu a času"}));
    QCOMPARE(Line(list, 2).mid(0, 3),
             (QStringList{"Upozornenie", "Hala A – vstup", "Smerovanie správ"}));
    QVERIFY(Line(list, 0).value(3).contains(QStringLiteral("masku 255.0.255.0")));
    const auto *summary = list->window()->findChild<QLabel *>("LabelSiteCheckSummary");
    QCOMPARE(summary->text(), QStringLiteral("Chyby: 2, upozornenia: 1."));

    // The mask mended on its page leaves the list without it.
    w.SelectLine(1);
    w.Type("EditMask", QStringLiteral("255.255.255.0"));
    // QTRY_COMPARE keeps the event loop running until the count fits, so the list may be refreshed
    // after the typing has returned. One of the two errors goes and the warning stays, which
    // leaves 2 lines.
    QTRY_COMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(summary->text(), QStringLiteral("Chyby: 1, upozornenia: 1."));
}

void TestSiteCheckWindow::siteWithoutFindingSaysSo()
{
    WindowDriver w;
    QVERIFY(w.WaitShown());
    OpenSample(w, [](TControllersConfig &) {});
    // Set ahead of the trigger, because the message is already expected to have been shown and
    // answered when trigger() returns.
    TErrorDlg::SetNextAnswer(TErrorDlg::ResultOk);
    w.Find<QAction>("CheckSite")->trigger();
    const auto message = TErrorDlg::LastQuestion();
    QVERIFY(message);
    QCOMPARE(message->caption, QStringLiteral("Správa"));
    QCOMPARE(message->lines, QStringList{QStringLiteral(
                                 "Kontrola lokality nenašla žiadnu chybu ani upozornenie.")});
    // Passes both when the check window was never made and when it exists but is hidden.
    QVERIFY(!w.Form().SiteCheck() || !w.Form().SiteCheck()->isVisible());
}

void TestSiteCheckWindow::chosenFindingShowsItsField_data()
{
    QTest::addColumn<SiteEdit>("edit");
    QTest::addColumn<bool>("enter"); // else a double click
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("page"); // -1: the field is the list's

    QTest::newRow("address edit") << InSlot(
                                         1,
                                         [](TControllersConfig &s) { s.set_gateway(u"10.0.0.1"); })
                                  << false << 1 << "EditGateway" << EditorPages::Addresses;
    QTest::newRow("unit-table entry")
        << InSlot(2, [](TControllersConfig &s) { s.set_router_address_port(1, 1); }) << true << 2
        << "ComboBox2CU" << EditorPages::Routing;
    QTest::newRow("route line") << InSlot(2,
                                          [](TControllersConfig &s) {
                                              // The source index is also the row expected to be
                                              // current in ListBoxRouteTable, so the two have to
                                              // change together. The value is a mask with bit 9
                                              // alone set.
                                              s.set_router_routes(RouteSource::FirstGroup + 3,
                                                                  1u << 9);
                                          })
                                << false << 2 << "ListBoxRouteTable" << EditorPages::Routing;
    // Hour 24 is one past the last hour of a day, 23.
    QTest::newRow("summer-time box")
        << InSlot(1,
                  [](TControllersConfig &s) { s.set_rule_hour(TControllersConfig::Rule::End, 24); })
        << true << 1 << "ComboBoxDLEHour" << EditorPages::Clock;
    QTest::newRow("address the unit is reached at")
        << InSlot(2, [](TControllersConfig &s) { s.set_ip_address(u"127.0.0.2"); }) << false << 2
        << "EditIPAddress" << -1;
}

void TestSiteCheckWindow::chosenFindingShowsItsField()
{
    QFETCH(SiteEdit, edit);
    QFETCH(bool, enter);
    QFETCH(int, slot);
    QFETCH(QString, control);
    QFETCH(int, page);

    WindowDriver w;
    QVERIFY(w.WaitShown());
    OpenSample(w, edit);
    w.Find<QAction>("CheckSite")->trigger();
    QTreeWidget *list = CheckList(w);
    QVERIFY(list);
    QCOMPARE(list->topLevelItemCount(), 1);
    QTreeWidgetItem *line = list->topLevelItem(0);
    if (enter) {
        list->setFocus(Qt::OtherFocusReason);
        // Return acts on the current item, so the line is made current first; focus alone does not
        // say which finding is meant.
        list->setCurrentItem(line);
        QTest::keyClick(list, Qt::Key_Return);
    } else {
        // visualItemRect() answers in the viewport's coordinates, which is why the mouse events go
        // to the viewport and not to the list itself.
        const QPoint at = list->visualItemRect(line).center();
        // A double click is a click and a second press, as the system sends it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    // The list's selected line and the store's current slot are separate states, and both have to
    // follow the finding.
    QCOMPARE(w.CurrentLine(), slot);
    QCOMPARE(w.Store().CurrentIndex(), slot);
    if (page >= 0)
        QCOMPARE(w.Find<QTabWidget>("PageControl")->currentIndex(), page);
    // The form is asked for its own focus widget, which it keeps even while the check window is
    // the active one; the application's focus widget would depend on activation.
    QWidget *focused = w.Form().focusWidget();
    QVERIFY(focused);
    QCOMPARE(focused->objectName(), control);
    // Focus on the route table does not yet show which route is meant, so the row is checked too.
    if (control == u"ListBoxRouteTable")
        QCOMPARE(w.Find<QListWidget>("ListBoxRouteTable")->currentRow(),
                 RouteSource::FirstGroup + 3);
    // The window stays for the next finding.
    QVERIFY(list->window()->isVisible());
}

// Only ResultOk lets the job start; refusing and closing the question must both leave the units as
// they were.
void TestSiteCheckWindow::writeAllAsksWhenAUnitToWriteHasAnError_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("written");
    QTest::newRow("Áno writes") << int(TErrorDlg::ResultOk) << true;
    QTest::newRow("Nie writes nothing") << int(TErrorDlg::ResultCancel) << false;
    QTest::newRow("Escape writes nothing") << int(TErrorDlg::ResultClosed) << false;
}

void TestSiteCheckWindow::writeAllAsksWhenAUnitToWriteHasAnError()
{
    QFETCH(int, answer);
    QFETCH(bool, written);
    std::vector<std::unique_ptr<UnitSimulator>> units;
    // Port 0 lets the system pick a free port for the first unit. The others then listen on that
    // same port, each at its own loopback address.
    quint16 port = 0;
    for (int i = 0; i < 3; ++i) {
        units.push_back(std::make_unique<UnitSimulator>());
        QVERIFY(units.back()->Listen(QHostAddress(QStringLiteral("127.0.0.%1").arg(i + 1)), port));
        port = units.back()->Port();
    }
    WindowDriver w;
    QVERIFY(w.WaitShown());
    BatchOptions options;
    options.timeouts = WindowDriver::TestTimeouts();
    w.Form().SiteJobs().SetOptions(options);
    TControllersConfig &store = w.Store();
    for (int slot = 0; slot < 3; ++slot) {
        // The store's setters work on the current slot, so each pass makes its slot current for
        // the length of the loop body.
        const ScopedCurrentSlot current(store, slot);
        store.set_ip_address(QStringLiteral("127.0.0.%1").arg(slot + 1));
        store.set_ip_port(port);
        store.set_location(QStringLiteral("Jednotka %1").arg(slot));
        w.Site().RecordChanged(slot);
    }
    // Units 0 and 1 have an error and edits to write, unit 2 an error alone.
    w.SelectLine(0);
    // For unit 0 the typed mask is both the error and the unwritten edit.
    w.Type("EditMask", QStringLiteral("255.0.255.0"));
    for (int slot = 1; slot < 3; ++slot) {
        const ScopedCurrentSlot current(store, slot);
        // Set straight in the store, without typing or RecordChanged, so it adds an error but no
        // unwritten change. Unit 1 gets its edit from the location typed below.
        store.set_server_enebled(1);
    }
    w.SelectLine(1);
    w.Type("EditLocation", QStringLiteral("Upravená"));
    // These checks secure the starting point: three units have an error but only two have
    // something to write, so the question must count 2 and not 3.
    QVERIFY(w.Site().IsUnwritten(0, AddressesSection));
    QVERIFY(w.Site().IsUnwritten(1, AddressesSection));
    QVERIFY(!w.Site().State(2).AnyUnwritten());

    TErrorDlg::SetNextAnswer(answer);
    w.Find<QAction>("WriteAllChanges")->trigger();
    const auto question = TErrorDlg::LastQuestion();
    QVERIFY(question);
    QCOMPARE(question->lines.value(0),
             QStringLiteral("Riadiace jednotky s chybou, ktoré sa majú zapísať: 2."));
    // The job only starts inside trigger() and goes on in the event loop, so straight after a yes
    // it must still be running.
    QCOMPARE(w.Form().SiteJobs().IsRunning(), written);
    if (written)
        QVERIFY(QTest::qWaitFor([&] { return !w.Form().SiteJobs().IsRunning(); }, 60000));
    QCOMPARE(units[0]->Unit().mask(),
             written ? QStringLiteral("255.0.255.0") : QStringLiteral("255.255.255.0"));
    QCOMPARE(units[1]->Unit().location() == u"Upravená", written);
    // Unit 0's edit loses its unwritten mark only if the write went through; after a refusal it is
    // still there to be written later.
    QCOMPARE(w.Site().IsUnwritten(0, AddressesSection), !written);
}

QTEST_MAIN(TestSiteCheckWindow)
#include "TestSiteCheckWindow.moc"
