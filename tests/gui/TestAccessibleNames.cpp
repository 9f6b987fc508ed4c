/*
 * Drives the real window through WindowDriver and reads its controls back as assistive technology
 * and the Tab key meet them. SpokenName gives the text a control is announced by; the naming tests
 * hold it against fixed strings, or against captions generated from the CcfUnitElements table.
 * Tests that depend on unit names first call ShowRoutingOfNamedUnits to fill the store and open
 * the routing page. The last test follows the focus chain instead. Each test function creates its
 * own window for every row it runs.
 */
#include "CcfElements.h"
#include "ControllersConfig.h"
#include "EditorSection.h"
#include "RouterPage.h"
#include "WindowDriver.h"
#include "WireSections.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>

// What a screen reader announces for the inputs of the window, and the keyboard's way through the
// controller list.

namespace {

// What a screen reader is told an input is. Qt gives a combo box's current item as its name on
// Linux and macOS, and its caption as the label it is labelled by; elsewhere, and while the box
// shows nothing, the name set on it or its label.
QString SpokenName(QWidget *widget)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    if (!accessible)
        return QString();
    // Asked for its own name, an unlabelled box could answer with its current item and seem to be
    // named. The label is therefore asked instead, and a box without one yields an empty string.
    if (qobject_cast<QComboBox *>(widget) && widget->accessibleName().isEmpty()) {
        const auto labels = accessible->relations(QAccessible::Label);
        return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
    }
    if (qobject_cast<QComboBox *>(widget))
        return widget->accessibleName();
    return accessible->text(QAccessible::Name);
}

// Slots 0 to 2 named "Jednotka 0" to "Jednotka 2"; entry 0 of slot 0 sends to slot 1; the
// routing page is shown.
void ShowRoutingOfNamedUnits(WindowDriver &w)
{
    FillEditorUnits(w, 3);
    TControllersConfig &store = w.Store();
    // The address is read from whichever slot is current, so slot 1 is selected just for the
    // reading. Slot 0 must be current again before the entry is written, or the route would land
    // in the wrong unit.
    store.SetCurrentIndex(1);
    const quint32 address = store.CuIpAddrPacked();
    store.SetCurrentIndex(0);
    store.set_router_address(0, {address, UnitMessagePort, 1, 0});
    // Selecting the line and showing the page come last, when the store already holds the route.
    w.SelectLine(0);
    ShowEditorPage(w, EditorPages::Routing);
}

} // namespace

class TestAccessibleNames final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyInputHasAName()
    {
        WindowDriver w;
        ShowRoutingOfNamedUnits(w);
        QStringList nameless;
        const QList<QWidget *> widgets = w.Form().findChildren<QWidget *>();
        for (QWidget *widget : widgets) {
            // The line edit inside a spin box is part of that spin box, which is counted itself,
            // so it is left out by looking at its parent.
            const bool input = qobject_cast<QComboBox *>(widget) ||
                               qobject_cast<QAbstractSpinBox *>(widget) ||
                               qobject_cast<QCheckBox *>(widget) ||
                               (qobject_cast<QLineEdit *>(widget) &&
                                !qobject_cast<QAbstractSpinBox *>(widget->parentWidget()));
            // A name of nothing but spaces counts as none. Names are gathered rather than checked
            // one by one, so a failure lists every offending control.
            if (input && SpokenName(widget).trimmed().isEmpty())
                nameless << widget->objectName();
        }
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(u' ')));
    }

    void nameSaysWhatIsEntered_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::newRow("address of a unit to add") << "EditIPAddress"
                                                  << "IP adresa";
        QTest::newRow("port") << "EditPort"
                              << "Port";
        QTest::newRow("unit's name") << "EditLocation"
                                     << "Názov - umiestnenie riadiacej jednotky";
        QTest::newRow("second DNS server") << "EditDNS2"
                                           << "DNS 2";
        // Object names count from 1 and spoken names from 0: ComboBox1CU is unit 0 and
        // ComboBox16CU is unit 15.
        QTest::newRow("first entry of the unit table") << "ComboBox1CU"
                                                       << "Riadiaca jednotka 0";
        QTest::newRow("last entry of the unit table") << "ComboBox16CU"
                                                      << "Riadiaca jednotka 15";
        // Entry 0 sends to slot 1, so its box takes that unit's name, Jednotka 1. Entry 15 has no
        // destination and falls back to its numbered caption.
        QTest::newRow("destination: the unit of the entry") << "CheckBox1CU"
                                                            << "Jednotka 1";
        QTest::newRow("destination of an empty entry") << "CheckBox16CU"
                                                       << "Riadiaca jednotka 15";
        QTest::newRow("date") << "DatePicker"
                              << "Dátum";
        QTest::newRow("time-zone sign") << "ComboBoxPlusMinus"
                                        << "Časové pásmo UTC";
        // The month and weekday captions occur for both the start and the end of summer time, so
        // the spoken name puts the group's caption in front.
        QTest::newRow("month summer time ends") << "ComboBoxDLEMonth"
                                                << "Koniec letného času – Mesiac";
        QTest::newRow("weekday summer time begins") << "ComboBoxDLBWeekDay"
                                                    << "Začiatok letného času – Deň v týždni";
        QTest::newRow("power of luminaire 0") << "EditBalast1"
                                              << "Svietidlo 0";
        QTest::newRow("power of luminaire 63") << "EditBalast64"
                                               << "Svietidlo 63";
        QTest::newRow("power for all") << "EditBalastAll"
                                       << "Všetky svietidlá";
    }
    void nameSaysWhatIsEntered()
    {
        QFETCH(QString, control);
        WindowDriver w;
        ShowRoutingOfNamedUnits(w);
        QTEST(SpokenName(w.Find(qPrintable(control))), "name");
    }

    void everyCaptionedFieldIsNamedOnItsPage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("names"); // the field's own caption or its whole one

        // Indexed by the same number that is cast to EditorSection below, so the order here must
        // follow that enumeration.
        constexpr const char *Pages[EditorSectionCount] = {"AddressPage", "RouterPage", "RTCPage",
                                                           "LoggerPage"};
        for (int row = 0; row < CcfRowCount; ++row) {
            // Rows without a caption, or belonging to no section, have nothing to look for on a
            // page.
            const CcfElement &e = CcfUnitElements[row];
            const int section = CcfSectionOf(row);
            if (e.caption.empty() || section < 0)
                continue;
            // Finds the first page whose write job covers the field's section, with one bit for
            // each section. For section 2, job bits 0110 shifted right by 2 leave 01, whose lowest
            // bit is set, so the search stops there.
            int page = 0;
            while (page < EditorSectionCount &&
                   (StepsOfJob(WriteJobOf(EditorSection(page))).SectionBits() >> section & 1u) == 0)
                ++page;
            // When no page covers the section, page equals EditorSectionCount, and using it would
            // read past the end of Pages.
            QVERIFY(page < EditorSectionCount);
            // A table is sampled at its first and last element, so a count of 16 gives 0 and 15. A
            // plain field uses -1 for no index.
            for (const int k : e.IsTable() ? QList<int>{0, e.count - 1} : QList<int>{-1}) {
                // The captions of the rows above, the outermost first, then the field's own.
                QList<int> above;
                // Walks up the table, taking a row only when it is shallower than the last one
                // taken. From a field at depth 2, rows above at depths 2, 1, 1 and 0 yield the
                // nearer depth 1 row and then the depth 0 row. Siblings are passed over, and
                // prepending puts the outermost first.
                for (int up = row - 1, depth = e.Depth(); up >= 0 && depth > 0; --up) {
                    if (CcfUnitElements[up].Depth() < depth) {
                        above.prepend(up);
                        depth = CcfUnitElements[up].Depth();
                    }
                }
                QString whole;
                for (const int up : above)
                    whole = CcfCaptionJoin(whole, CcfUnitElements[up].caption);
                whole = CcfCaptionJoin(whole, e.caption, k);
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QStringView(e.path)).arg(k)))
                    << QString::fromLatin1(Pages[page]) << QStringList{CcfCaption(row, k), whole};
            }
        }
    }
    // A field the table gives a caption has a control on its page that shows it or is named by
    // it, so that the comparison's captions are what the user sees.
    void everyCaptionedFieldIsNamedOnItsPage()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, names);
        WindowDriver w;
        QWidget *pageWidget = w.Find(qPrintable(page));
        QStringList shown;
        // Label texts, button texts and spoken names go into one list, since a caption may appear
        // in any of these forms.
        for (QWidget *widget : pageWidget->findChildren<QWidget *>()) {
            if (auto *label = qobject_cast<QLabel *>(widget))
                shown << label->text();
            if (auto *button = qobject_cast<QAbstractButton *>(widget))
                shown << button->text();
            shown << SpokenName(widget);
        }
        // Entries are compared whole, not as substrings. Either the field's own caption or the one
        // joined with its parents' will do.
        QVERIFY2(shown.contains(names[0]) || shown.contains(names[1]),
                 qPrintable(names.join(QStringLiteral(" / "))));
    }

    void controllerListKeepsItsTabOrder()
    {
        WindowDriver w;
        const QStringList order = {
            "ListBoxControllerList", "EditIPAddress",          "EditPort",
            "ButtonAddRead",         "ButtonMoveUp",           "ButtonMoveDown",
            "ButtonDelete",          "ButtonLumivarLogViewer", "ButtonLumivarConfig"};
        QStringList seen;
        // The focus chain is a ring with no natural beginning, so the walk starts at the first
        // expected control and ends on returning to it. The body runs before the test so that this
        // control is recorded too.
        QWidget *first = w.Find(qPrintable(order.first()));
        QWidget *widget = first;
        do {
            // The ring passes through the whole window. Only direct children of the list that
            // accept Tab are kept; controls elsewhere, or focusable by click alone, do not disturb
            // the order.
            if (widget->parentWidget() == w.List() && (widget->focusPolicy() & Qt::TabFocus))
                seen << widget->objectName();
            widget = widget->nextInFocusChain();
        } while (widget != first);
        QCOMPARE(seen, order);
    }
};

QTEST_MAIN(TestAccessibleNames)
#include "TestAccessibleNames.moc"
