// "Tabuľka lokality" and "Nastaviť pre vybrané...": the site's units in one table, and the
// settings a site shares set in many units at once, then written by "Zapísať všetky zmeny".

#include "ControllersConfig.h"
#include "SharedSettingsDialog.h"
#include "SiteJobs.h"
#include "SiteTableModel.h"
#include "SiteTableWindow.h"
#include "UnitSimulator.h"
#include "WindowDriver.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>

#include <memory>
#include <vector>

namespace {

// Simulated units on 127.0.0.1, 127.0.0.2, ... all at one port, each with a name of its own.
struct Site
{
    // Held by pointer, so a simulator keeps its place in memory when the vector grows with the
    // next unit.
    std::vector<std::unique_ptr<UnitSimulator>> units;
    // Zero until the first unit listens, then the port that all units of the site share.
    quint16 port = 0;

    bool Start(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto unit = std::make_unique<UnitSimulator>();
            if (!unit->Listen(QHostAddress(QStringLiteral("127.0.0.%1").arg(i + 1)), port))
                return false;
            // The first Listen gets port 0 and so leaves the choice to the system; taken over
            // here, the chosen port is the one asked for by the units that follow.
            port = unit->Port();
            unit->Unit().set_location(QStringLiteral("Budova %1").arg(QChar(u'A' + i)));
            units.push_back(std::move(unit));
        }
        return true;
    }
    // No range check: `i` must be below the number of units started.
    UnitSimulator &operator[](int i) { return *units[std::size_t(i)]; }
};

// Enters the address and port of each simulated unit in the store, unit i in record i, so that
// site jobs reach the simulators. Names are left out on purpose for the tests: a name such as
// "Budova A" in the table can then only have been read from the unit.
void ListUnits(WindowDriver &w, const Site &site)
{
    TControllersConfig &store = w.Store();
    for (std::size_t i = 0; i < site.units.size(); ++i) {
        // The setters below write to the current record, so the index has to be set before them.
        store.SetCurrentIndex(int(i));
        store.set_ip_address(QStringLiteral("127.0.0.%1").arg(i + 1));
        store.set_ip_port(site.port);
        // The store is written directly here, not through the editor, so the site is told of the
        // change by hand.
        w.Site().RecordChanged(int(i));
    }
    // Store and list both go back to the first unit, so that the editor and the current record
    // speak of the same one.
    store.SetCurrentIndex(0);
    w.SelectLine(0);
}

// Runs the event loop until no job is running, or gives up with false after 60 seconds. It is true
// at once when no job has started, so a test that must know that one ran checks IsRunning() first
// or looks at the job's results.
bool WaitSiteJob(WindowDriver &w)
{
    return QTest::qWaitFor([&] { return !w.Form().SiteJobs().IsRunning(); }, 60000);
}

// Opens the table by the menu action, the way a user does. Asked for again while the table is
// open, it returns the same window.
SiteTableWindow *OpenTable(WindowDriver &w)
{
    w.Find<QAction>("SiteTable")->trigger();
    return w.Form().SiteTable();
}

// A column of the table as it is shown, top to bottom.
QStringList Column(SiteTableWindow *table, int column)
{
    QStringList texts;
    // Read from the view's own model, so the rows come in the order the view has sorted them.
    const QAbstractItemModel *shown = table->Table()->model();
    for (int row = 0; row < shown->rowCount(); ++row)
        texts << shown->index(row, column).data().toString();
    return texts;
}

// Runs `action` with the dialog once it is shown, from the event loop of the dialog.
template <typename Action> void WhenDialogShown(Action action)
{
    // The action that opens the dialog returns only when the dialog is closed, so the test can't
    // drive it from the next line. This must therefore be called before the dialog is opened: the
    // timer fires in the dialog's event loop and finds it among the top-level windows. Actions
    // capture the test's locals by reference, so the dialog has to appear before the test returns.
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<SharedSettingsDialog *>(widget);
            if (dialog && dialog->isVisible()) {
                // Stopped before the action runs, because the action may let events through and a
                // further tick would run it a second time.
                poll->stop();
                // Not deleted at once, since the timer is still emitting the signal that led here.
                poll->deleteLater();
                action(dialog);
                return;
            }
        }
    });
    poll->start(20);
}

// Finds a control at any depth below the dialog by its object name and type. A missing one ends
// the whole run with its name, so callers use the result without a null check.
template <typename T = QWidget> T *In(QWidget *dialog, const char *name)
{
    T *found = dialog->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control named %s", name);
    return found;
}

// Types into the edit as a user does (which ticks its "Zmeniť").
void TypeInto(QWidget *dialog, const char *name, const QString &text)
{
    auto *edit = In<QLineEdit>(dialog, name);
    edit->setFocus(Qt::MouseFocusReason);
    // The old text is selected and deleted first, so a second call replaces the value instead of
    // adding to it. Key events are used because setText() doesn't emit textEdited, the signal of a
    // user's edit.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// The lines of the last message joined by spaces, so a text broken over several lines compares as
// one; empty when there has been none.
QString LastMessage()
{
    const auto question = TErrorDlg::LastQuestion();
    return question ? question->lines.join(u' ') : QString();
}

} // namespace

// Each test builds a window driver of its own and fills it anew. What outlives a test is the
// static state of TErrorDlg: the prepared answer, which cleanup() drops, and the questions already
// answered, which is why a test compares their number before and after a step.
class TestSiteTable final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test, a failed one too, so an answer prepared but not used
    // can't answer a question in the next test.
    void cleanup() { TErrorDlg::ClearNextAnswer(); }

    // The road of a site's commissioning: read all, select all in the table, set the NTP server
    // and the time zone, rename one unit in its cell, write all changes; every unit holds them.
    void setForAllThenWriteAll()
    {
        // Declared before the window, so it is destroyed after it and the units are there as long
        // as the window may talk to them.
        Site site;
        QVERIFY(site.Start(3));
        WindowDriver w;
        QVERIFY(w.WaitShown());
        BatchOptions options;
        options.timeouts = WindowDriver::TestTimeouts();
        // Set before the first job starts, so both the read and the write run with the test's
        // timeouts.
        w.Form().SiteJobs().SetOptions(options);
        ListUnits(w, site);
        SiteTableWindow *table = OpenTable(w);
        QVERIFY(table && table->isVisible());
        QCOMPARE(table->windowTitle(), QStringLiteral("Tabuľka lokality"));

        // Locked while the job runs.
        w.Find<QAction>("ReadAll")->trigger();
        // The trigger returns with the job still going. The checks of the lock below run before
        // any event loop turns, so the job can't end in between.
        QVERIFY(w.Form().SiteJobs().IsRunning());
        QVERIFY(!w.Find<QAction>("SetForSelected")->isEnabled());
        QVERIFY(table->IsLocked());
        // One index serves both checks: flags() asks the model anew at each call. A plain index
        // doesn't follow moved rows, so this holds only while the read keeps the rows in place.
        const QModelIndex name = table->Table()->model()->index(0, SiteTableModel::NameColumn);
        QVERIFY(!(name.flags() & Qt::ItemIsEditable));
        QVERIFY(WaitSiteJob(w));
        QVERIFY(w.Find<QAction>("SetForSelected")->isEnabled());
        QVERIFY(name.flags() & Qt::ItemIsEditable);
        // These names were given to the simulators alone, so seeing them here shows that the read
        // went through the store to the table.
        QCOMPARE(Column(table, SiteTableModel::NameColumn),
                 QStringList({"Budova A", "Budova B", "Budova C"}));
        QVERIFY(Column(table, SiteTableModel::LastJobColumn)
                    .value(2)
                    .startsWith(QStringLiteral("Čítanie – v poriadku (")));

        QTableView *view = table->Table();
        view->setFocus(Qt::MouseFocusReason);
        // Ctrl+A in the view selects all rows; slots count from 0, so three units are 0, 1 and 2.
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(table->SelectedSlots(), QList<int>({0, 1, 2}));
        bool driven = false;
        WhenDialogShown([&](SharedSettingsDialog *dialog) {
            // Set first, so the check of `driven` after the click tells whether the dialog came at
            // all, apart from any check that fails in here and leaves only this lambda.
            driven = true;
            QCOMPARE(In<QLabel>(dialog, "LabelSelectedUnits")->text(),
                     QStringLiteral("Vybrané riadiace jednotky: 3 (Budova A, Budova B, Budova C)"));
            TypeInto(dialog, "ValueNtpServer", QStringLiteral("ntp.lumivar.sk"));
            QVERIFY(In<QCheckBox>(dialog, "ChangeNtpServer")->isChecked());
            // The three boxes make one offset: sign at index 0 is plus, hour 2, minute 0, shown in
            // the table as "UTC + 2:00".
            Choose(w, "ValueTimeZoneSign", 0);
            Choose(w, "ValueTimeZoneHour", 2);
            Choose(w, "ValueTimeZoneMinute", 0);
            QVERIFY(In<QCheckBox>(dialog, "ChangeTimeZone")->isChecked());
            // Left unticked, the mask must stay out of the change; the check of AddressesSection
            // below relies on it.
            QVERIFY(!In<QCheckBox>(dialog, "ChangeMask")->isChecked());
            QTest::mouseClick(In<QPushButton>(dialog, "ButtonOk"), Qt::LeftButton);
        });
        // The number of questions is compared, as the last question alone could be one from an
        // earlier step.
        const qsizetype asked = TErrorDlg::AnsweredQuestions().size();
        // Returns only after the dialog is closed, so the results can be checked right below.
        QTest::mouseClick(table->findChild<QPushButton *>("ButtonSetForSelected"), Qt::LeftButton);
        QVERIFY(driven);
        // Said under the table, nothing to confirm.
        QCOMPARE(TErrorDlg::AnsweredQuestions().size(), asked);
        QVERIFY(
            table->findChild<QLabel *>("LabelTableResult")
                ->text()
                .startsWith(QStringLiteral("Nastavenia sa zmenili v 3 riadiacich jednotkách.")));
        QCOMPARE(Column(table, SiteTableModel::NtpServerColumn),
                 QStringList({"ntp.lumivar.sk", "ntp.lumivar.sk", "ntp.lumivar.sk"}));
        QCOMPARE(Column(table, SiteTableModel::TimeZoneColumn),
                 QStringList({"UTC + 2:00", "UTC + 2:00", "UTC + 2:00"}));
        for (int slot = 0; slot < 3; ++slot) {
            // The server and the time zone both belong to the clock section. The addresses section
            // stays written, as nothing in it was ticked.
            QVERIFY(w.Site().IsUnwritten(slot, ClockSection));
            QVERIFY(!w.Site().IsUnwritten(slot, AddressesSection));
        }
        // The editor's page of the current unit shows them.
        ShowEditorPage(w, EditorPages::Clock);
        QCOMPARE(w.Find<QLineEdit>("EditNTPServer")->text(), QStringLiteral("ntp.lumivar.sk"));

        // One unit renamed by typing into its cell.
        const QModelIndex second = view->model()->index(1, SiteTableModel::NameColumn);
        view->setCurrentIndex(second);
        view->edit(second);
        // edit() opens the line edit in the cell and indexWidget() returns it; null would mean
        // that the cell refused to be edited.
        auto *cell = qobject_cast<QLineEdit *>(view->indexWidget(second));
        QVERIFY(cell);
        cell->setText(QStringLiteral("Hala 2"));
        QTest::keyClick(cell, Qt::Key_Return); // taken once the key's handling has returned
        QTRY_COMPARE(w.Store().Record(1).location.Text(), QStringLiteral("Hala 2"));
        // The name belongs to the addresses section, so unit 1 now has two sections to write and
        // the others one.
        QVERIFY(w.Site().IsUnwritten(1, AddressesSection));
        QCOMPARE(w.Line(1).text(), QStringLiteral("Hala 2"));

        // The simulated units send to neighbours that are no units of this site: the check's
        // question before the write is answered "Áno".
        TErrorDlg::SetNextAnswer(TErrorDlg::ResultOk);
        // The answer is prepared before this line, because the question is asked and answered
        // within the trigger.
        w.Find<QAction>("WriteAllChanges")->trigger();
        const auto question = TErrorDlg::LastQuestion();
        QVERIFY(question &&
                question->lines.value(0).startsWith(QStringLiteral("Riadiace jednotky s chybou")));
        QVERIFY(WaitSiteJob(w));
        for (int i = 0; i < 3; ++i) {
            // Read from the simulators, not from the store, so this shows what really arrived over
            // the connection.
            QCOMPARE(site[i].Unit().server_name(), QStringLiteral("ntp.lumivar.sk"));
            // The unit holds minutes with the sign turned round: UTC + 2:00 is 2 * 60 + 0 = 120,
            // held as -120.
            QCOMPARE(site[i].Unit().time_zone(), -120);
            QVERIFY(!w.Site().State(i).AnyUnwritten());
        }
        QCOMPARE(site[1].Unit().location(), QStringLiteral("Hala 2"));
        // The rename stayed with its own unit, although all three were written in the same job.
        QCOMPARE(site[0].Unit().location(), QStringLiteral("Budova A"));
        // Unit 0 had only its clock section unwritten, so that is the section its last job names.
        // The text is compared by its start, and the whole of it is printed on failure.
        QVERIFY2(Column(table, SiteTableModel::LastJobColumn)
                     .value(0)
                     .startsWith(QStringLiteral("Zápis – Nastavenie dátumu a času – v poriadku")),
                 qPrintable(Column(table, SiteTableModel::LastJobColumn).value(0)));
    }

    // Lines selected in the list with Ctrl: a refused value keeps the dialog open and, cancelled,
    // changes nothing; accepted, only the selected units change.
    void refusedValueChangesNothing()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillEditorUnits(w, 3);
        // From here the site counts as unmodified, so IsModified() below answers for the dialog
        // alone.
        w.Site().Saved(QStringLiteral("site.ccf"));
        const QString mask = w.Store().Record(0).mask.Text();
        w.SelectLine(0);
        QListView *list = w.ListBox();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list->visualRect(list->model()->index(2, 0)).center());
        QCOMPARE(w.List()->SelectedLines(), QList<int>({0, 2}));
        QCOMPARE(w.CurrentLine(), 2); // the editor follows the line clicked last
        QCOMPARE(w.Find<QLineEdit>("EditLocation")->text(), QStringLiteral("Jednotka 2"));

        bool driven = false;
        WhenDialogShown([&](SharedSettingsDialog *dialog) {
            driven = true;
            QVERIFY(In<QLabel>(dialog, "LabelSelectedUnits")
                        ->text()
                        .startsWith(QStringLiteral("Vybrané riadiace jednotky: 2 (")));
            // A good value beside the bad one: server_name must still be empty after the cancel,
            // so a valid field isn't taken while another is refused.
            TypeInto(dialog, "ValueNtpServer", QStringLiteral("ntp.lumivar.sk"));
            // The third part, 300, is above 255, the most a part of an IPv4 address can hold.
            TypeInto(dialog, "ValueMask", QStringLiteral("255.255.300.0"));
            QTest::mouseClick(In<QPushButton>(dialog, "ButtonOk"), Qt::LeftButton);
            QVERIFY(dialog->isVisible());
            QVERIFY2(LastMessage().contains(QStringLiteral("„255.255.300.0“ nie je platná adresa")),
                     qPrintable(LastMessage()));
            TypeInto(dialog, "ValueMask", QStringLiteral("255.255.0.0"));
            // The mask is now good, so the refusal has to come from the powers: 100 fits, 70000 is
            // above 65535, the largest 16-bit value.
            TypeInto(dialog, "ValuePowers", QStringLiteral("100, 70000"));
            QTest::mouseClick(In<QPushButton>(dialog, "ButtonOk"), Qt::LeftButton);
            QVERIFY(dialog->isVisible());
            QCOMPARE(LastMessage(), QStringLiteral("„70000“ nie je platný príkon: najviac 65535."));
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        w.Find<QAction>("SetForSelected")->trigger();
        QVERIFY(driven);
        // All three slots are checked, selected or not, since a cancelled dialog leaves no trace
        // in values, unwritten sections or the modified state.
        for (int slot = 0; slot < 3; ++slot) {
            QCOMPARE(w.Store().Record(slot).mask.Text(), mask);
            QVERIFY(w.Store().Record(slot).server_name.IsEmpty());
            QVERIFY(!w.Site().State(slot).AnyUnwritten());
        }
        QVERIFY(!w.Site().IsModified());

        // Reset, or the flag left from the first dialog would hide that the second never came.
        driven = false;
        WhenDialogShown([&](SharedSettingsDialog *dialog) {
            driven = true;
            TypeInto(dialog, "ValueMask", QStringLiteral("255.255.0.0"));
            TypeInto(dialog, "ValuePowers", QStringLiteral("100, 60"));
            QTest::mouseClick(In<QPushButton>(dialog, "ButtonOk"), Qt::LeftButton);
        });
        w.Find<QAction>("SetForSelected")->trigger();
        QVERIFY(driven);
        // Set from the main window, the outcome comes as a message; set from the table's button,
        // it is said in the label under the table.
        QCOMPARE(LastMessage(),
                 QStringLiteral("Nastavenia sa zmenili v 2 riadiacich jednotkách. Do "
                                "jednotiek ich zapíše „Zapísať všetky zmeny“ v "
                                "ponuke Jednotky."));
        for (const int slot : {0, 2}) {
            QCOMPARE(w.Store().Record(slot).mask.Text(), QStringLiteral("255.255.0.0"));
            // The powers are a list parted by commas: "100, 60" puts 100 at index 0 and 60 at
            // index 1.
            QCOMPARE(w.Store().Record(slot).max_powers[1], quint16(60));
            QVERIFY(w.Site().IsUnwritten(slot, AddressesSection));
            // The mask marks the addresses section and the powers the logger section; the clock
            // section had no change and stays written.
            QVERIFY(w.Site().IsUnwritten(slot, LoggerSection));
            QVERIFY(!w.Site().IsUnwritten(slot, ClockSection));
        }
        QCOMPARE(w.Store().Record(1).mask.Text(), mask);
        QVERIFY(!w.Site().State(1).AnyUnwritten());
        QVERIFY(w.Site().IsModified());
        // The editor shows unit 2, the line clicked last, and has to take the new mask without the
        // line being selected again.
        QCOMPARE(w.Find<QLineEdit>("EditMask")->text(), QStringLiteral("255.255.0.0"));
    }

    // Opened, the table selects the units selected in the list; once open, its own selection
    // stays when it is asked for again. The menus' keys work in it.
    void tableOpensOnTheListsSelectionAndTakesTheMenusKeys()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillEditorUnits(w, 3);
        w.List()->SelectUnits({0, 2});
        SiteTableWindow *table = OpenTable(w);
        QCOMPARE(table->SelectedSlots(), QList<int>({0, 2}));
        // Chosen to differ from the list's {0, 2}, so a selection copied from the list again would
        // show.
        table->SelectSlots({1});
        QCOMPARE(OpenTable(w), table);
        QCOMPARE(table->SelectedSlots(), QList<int>({1}));
        // The pointer is used again after this, so closing must only hide the window and not
        // destroy it.
        table->close();
        w.List()->SelectUnits({2});
        OpenTable(w);
        QCOMPARE(table->SelectedSlots(), QList<int>({2}));

        // The menus' keys work in the table: Ctrl+E sets for its selected rows.
        QVERIFY(QTest::qWaitForWindowActive(table));
        bool driven = false;
        WhenDialogShown([&](SharedSettingsDialog *dialog) {
            driven = true;
            QCOMPARE(In<QLabel>(dialog, "LabelSelectedUnits")->text(),
                     QStringLiteral("Vybrané riadiace jednotky: 1 (Jednotka 2)"));
            dialog->reject();
        });
        QTest::keyClick(table->Table(), Qt::Key_E, Qt::ControlModifier);
        QVERIFY(driven);
    }

    // The rows belong to the units: they follow a move and a delete, selection and all, and sort
    // by any column.
    void rowsFollowMovesAndDeletes()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillEditorUnits(w, 3);
        SiteTableWindow *table = OpenTable(w);
        QCOMPARE(Column(table, SiteTableModel::NameColumn),
                 QStringList({"Jednotka 0", "Jednotka 1", "Jednotka 2"}));
        // Selects the unit named "Jednotka 0", which is then followed through the move and the
        // delete.
        table->SelectSlots({0});

        w.SelectLine(0);
        w.Click("ButtonMoveDown");
        QCOMPARE(Column(table, SiteTableModel::NameColumn),
                 QStringList({"Jednotka 1", "Jednotka 0", "Jednotka 2"}));
        // The selected unit went from slot 0 to slot 1 and the selection went with it; a selection
        // kept by row would still say 0.
        QCOMPARE(table->SelectedSlots(), QList<int>({1}));

        TErrorDlg::SetNextAnswer(TErrorDlg::ResultOk);
        w.SelectLine(0);
        w.Click("ButtonDelete");
        QCOMPARE(Column(table, SiteTableModel::NameColumn),
                 QStringList({"Jednotka 0", "Jednotka 2"}));
        QCOMPARE(table->SelectedSlots(), QList<int>({0}));
        // Row heads are slot numbers from 0 and close up after a delete: the last row reads 1, not
        // 2.
        QCOMPARE(table->Table()->model()->headerData(1, Qt::Vertical).toInt(), 1);

        table->Table()->sortByColumn(SiteTableModel::OwnAddressColumn, Qt::DescendingOrder);
        QCOMPARE(Column(table, SiteTableModel::OwnAddressColumn),
                 QStringList({"10.1.0.3", "10.1.0.1"}));
        QCOMPARE(table->findChild<QLabel *>("LabelTableCount")->text(),
                 QStringLiteral("Riadiace jednotky: 2, vybrané: 1"));
    }

    // Enter on a row makes its unit the editor's.
    void enterOnARowShowsTheUnit()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillEditorUnits(w, 3);
        SiteTableWindow *table = OpenTable(w);
        QTableView *view = table->Table();
        view->setFocus(Qt::MouseFocusReason);
        view->setCurrentIndex(view->model()->index(2, SiteTableModel::AddressColumn));
        QTest::keyClick(view, Qt::Key_Return);
        // The list, the store and the editor's page are checked one by one, as all three have to
        // move to the same unit.
        QCOMPARE(w.CurrentLine(), 2);
        QCOMPARE(w.Store().CurrentIndex(), 2);
        QCOMPARE(w.Find<QLineEdit>("EditLocation")->text(), QStringLiteral("Jednotka 2"));

        // An own address the page refuses is refused in its cell too.
        const QModelIndex own = view->model()->index(0, SiteTableModel::OwnAddressColumn);
        // Set through the model, as a cell's editor does. The address has three parts instead of
        // four, so setData() returns false and the record keeps its value.
        QVERIFY(!view->model()->setData(own, QStringLiteral("10.1.0")));
        // Tried repeatedly, because the message may come only after setData() has returned.
        QTRY_VERIFY(LastMessage().contains(QStringLiteral("„10.1.0“ nie je platná IP adresa")));
        QCOMPARE(w.Store().Record(0).cu_ip_addr.Text(), QStringLiteral("10.1.0.1"));
        QVERIFY(!w.Site().State(0).AnyUnwritten());
    }

    // Tests find the controls of both windows by their names.
    void everyControlHasAName()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillEditorUnits(w, 2);
        SiteTableWindow *table = OpenTable(w);
        QStringList nameless;
        // Collects the class names of nameless controls from both windows, so one failure lists
        // them all. Only inputs placed directly in the window or in a group box are looked at; for
        // another kind of container, add it to `placed`.
        const auto check = [&nameless](QWidget *window) {
            for (QWidget *control : window->findChildren<QWidget *>()) {
                // The parts of a control (a box's list, a table's heads) are the control's own.
                const bool placed = control->parentWidget() == window ||
                                    qobject_cast<QGroupBox *>(control->parentWidget());
                const bool input = qobject_cast<QAbstractButton *>(control) ||
                                   qobject_cast<QLineEdit *>(control) ||
                                   qobject_cast<QComboBox *>(control) ||
                                   qobject_cast<QAbstractItemView *>(control);
                if (placed && input && control->objectName().isEmpty())
                    nameless << QString::fromLatin1(control->metaObject()->className());
            }
        };
        check(table);
        bool driven = false;
        WhenDialogShown([&](SharedSettingsDialog *dialog) {
            driven = true;
            check(dialog);
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        // The dialog needs units to set, so both are selected before the button is clicked.
        table->SelectSlots({0, 1});
        QTest::mouseClick(table->findChild<QPushButton *>("ButtonSetForSelected"), Qt::LeftButton);
        QVERIFY(driven);
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(u' ')));
        // Opening the table and leaving the dialog with Escape must not count as a change to the
        // site.
        QVERIFY(!w.Site().IsModified());
    }
};

// Makes the main function with the application object and runs the private slots as tests. The
// class with Q_OBJECT is defined in a source file, so its moc output has to be included after it.
QTEST_MAIN(TestSiteTable)
#include "TestSiteTable.moc"
