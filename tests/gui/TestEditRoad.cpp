// The road from a typed value to the file and to the unit: nothing typed is lost, every change
// is saved, nothing stale or foreign is sent.

#include "ControllersConfig.h"
#include "FileContents.h"
#include "FileDialogs.h"
#include "IpAddressText.h"
#include "LinkFrame.h"
#include "PrintDialog.h"
#include "UnitSimulator.h"
#include "WindowDriver.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Typed = QStringLiteral("Nový názov – Žilina");

QString Fixture(const char *name)
{
    return QStringLiteral(LUMIVAR_FILES_DATA "/") + QString::fromLatin1(name);
}

// Types into the edit as a user does and stays in it.
QLineEdit *TypeAndStay(WindowDriver &w, const char *editName, const QString &text)
{
    auto *edit = w.Find<QLineEdit>(editName);
    edit->setFocus(Qt::MouseFocusReason);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    return edit;
}

void ClickTab(WindowDriver &w, int page)
{
    QTabBar *tabs = w.Find<QTabWidget>("PageControl")->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
}

// The clock write's item `item` as the unit received it.
std::optional<quint32> ClockItemSent(const UnitSimulator &unit, int item)
{
    for (const QByteArray &bytes : unit.ReceivedFrames()) {
        LinkFrame frame;
        frame.Assign(bytes);
        if (frame.code() == SectionClock && frame.item() == item && frame.length() > 0)
            return frame.DataU32(0);
    }
    return std::nullopt;
}

} // namespace

class TestEditRoad final : public QObject
{
    Q_OBJECT

    UnitSimulator *unit = nullptr;

    bool ReadUnit(WindowDriver &w)
    {
        return w.RunJob([&] { w.AddRead(QStringLiteral("127.0.0.1"), unit->Port()); });
    }

private Q_SLOTS:
    void init()
    {
        unit = new UnitSimulator(this);
        QVERIFY(unit->Listen(QHostAddress::LocalHost, 0));
    }
    void cleanup()
    {
        delete unit;
        unit = nullptr;
        SetNextFileName(std::nullopt);
        SetNextPrintAnswer(std::nullopt);
        TErrorDlg::ClearNextAnswer();
    }

    // Each command is issued while the name is still being typed: shortcuts and menu items move
    // no focus, yet the name must reach the record first.
    void typedNameReachesEveryCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Ctrl+S") << "Ctrl+S";
        QTest::newRow("Save As") << "Save As";
        QTest::newRow("close, Áno") << "close";
        QTest::newRow("Print to PDF") << "print";
        QTest::newRow("Zapísať") << "write";
        QTest::newRow("page tab") << "tab";
        QTest::newRow("Ctrl+Tab") << "Ctrl+Tab";
    }
    void typedNameReachesEveryCommand()
    {
        QFETCH(QString, command);
        QTemporaryDir folder;
        const QString site = folder.filePath(QStringLiteral("site.ccf"));
        const QString pdf = folder.filePath(QStringLiteral("site.pdf"));
        WindowDriver w;
        QVERIFY(w.WaitShown());
        QVERIFY(ReadUnit(w));
        QLineEdit *edit = TypeAndStay(w, "EditLocation", Typed);

        if (command == "Ctrl+S" || command == "Save As") {
            SetNextFileName(site);
            if (command == "Ctrl+S")
                QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
            else
                w.Find<QAction>("SaveAs")->trigger();
            QVERIFY(QString::fromUtf8(Contents(site)).contains(Typed));
            QVERIFY(!w.Site().IsModified());
        } else if (command == "close") {
            TErrorDlg::SetNextAnswer(TErrorDlg::ResultOk);
            SetNextFileName(site);
            w.Form().close();
            QVERIFY(!w.Form().isVisible());
            QVERIFY(QString::fromUtf8(Contents(site)).contains(Typed));
        } else if (command == "print") {
            SetNextPrintAnswer(pdf);
            QTest::keyClick(edit, Qt::Key_P, Qt::ControlModifier);
            QVERIFY(PdfText(pdf).contains(Typed));
        } else if (command == "write") {
            QVERIFY(w.RunJob([&] { w.Find<QPushButton>("ButtonWrite")->click(); }));
            QCOMPARE(unit->Unit().location(), Typed);
        } else {
            if (command == "tab")
                ClickTab(w, EditorPages::Routing);
            else
                QTest::keyClick(edit, Qt::Key_Tab, Qt::ControlModifier);
            QCOMPARE(w.Find<QTabWidget>("PageControl")->currentIndex(), EditorPages::Routing);
            // The routing page was filled after the name was taken.
            QCOMPARE(w.Editor()->UnitCombos[0]->itemText(1), Typed);
        }
        QCOMPARE(w.Store().Record(0).location.Text(), Typed);
        QCOMPARE(w.Line(0).text(), Typed);
    }

    void refusedValueStopsTheCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Ctrl+S") << "Ctrl+S";
        QTest::newRow("page tab") << "tab";
    }
    void refusedValueStopsTheCommand()
    {
        QFETCH(QString, command);
        QTemporaryDir folder;
        const QString site = folder.filePath(QStringLiteral("site.ccf"));
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillEditorUnits(w, 1);
        w.SelectLine(0);
        QLineEdit *edit = TypeAndStay(w, "EditAddress", QStringLiteral("10.1.0.300"));
        SetNextFileName(site);
        if (command == "Ctrl+S")
            QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
        else
            ClickTab(w, EditorPages::Routing);
        QCOMPARE(edit->text(), QStringLiteral("10.1.0.1")); // the text it had when entered
        QVERIFY(!QFile::exists(site));
        QCOMPARE(w.Find<QTabWidget>("PageControl")->currentIndex(), EditorPages::Addresses);
    }

    // The controls that are chosen or clicked rather than typed; each change is one a save
    // writes and a write sends.
    void everyChoiceMarksTheSection_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("item"); // the line to choose in a combo box; -1 for a click
        QTest::addColumn<int>("section");
        const int routing = EditorPages::Routing;
        const int clock = EditorPages::Clock;
        QTest::newRow("unit combo box") << routing << "ComboBox2CU" << 3 << int(RoutingSection);
        QTest::newRow("destination check box")
            << routing << "CheckBox1CU" << -1 << int(RoutingSection);
        QTest::newRow("Reset tabuliek")
            << routing << "ButtonResetTables" << -1 << int(RoutingSection);
        QTest::newRow("mode Nastaviť čas PC") << clock << "mode 1" << -1 << int(ClockSection);
        QTest::newRow("mode Nastaviť manuálne") << clock << "mode 2" << -1 << int(ClockSection);
        QTest::newRow("mode NTP") << clock << "mode 3" << -1 << int(ClockSection);
        QTest::newRow("time zone sign") << clock << "ComboBoxPlusMinus" << 1 << int(ClockSection);
        QTest::newRow("time zone hours") << clock << "ComboBoxHour" << 3 << int(ClockSection);
        QTest::newRow("time zone minutes") << clock << "ComboBoxMinute" << 2 << int(ClockSection);
        QTest::newRow("summer time switch")
            << clock << "CheckBoxAutomaticDLTime" << -1 << int(ClockSection);
        QTest::newRow("every year") << clock << "CheckBoxDLYear" << -1 << int(ClockSection);
        QTest::newRow("summer time month") << clock << "ComboBoxDLBMonth" << 4 << int(ClockSection);
    }
    void everyChoiceMarksTheSection()
    {
        QFETCH(int, page);
        QFETCH(QString, control);
        QFETCH(int, item);
        QFETCH(int, section);
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillEditorUnits(w, 3);
        TControllersConfig &store = w.Store();
        store.set_router_address(0, {PackedIp(QStringLiteral("10.1.0.2")), 50004, 1, 0});
        w.SelectLine(0);
        ShowEditorPage(w, page);
        if (page == EditorPages::Routing)
            w.Find<QListWidget>("ListBoxRouteTable")->setCurrentRow(3);
        QVERIFY(!w.Site().IsModified());

        if (control.startsWith(QStringLiteral("mode "))) {
            const int mode = control.right(1).toInt();
            Tick(w.Find<QGroupBox>("RadioGroupDateTime")->findChildren<QRadioButton *>()[mode]);
        } else if (item >= 0) {
            Choose(w, qPrintable(control), item);
        } else if (control == QStringLiteral("ButtonResetTables")) {
            w.Click("ButtonResetTables");
        } else {
            Tick(w, qPrintable(control));
        }
        QVERIFY(w.Site().IsModified());
        QVERIFY(w.Site().IsUnwritten(0, EditorSection(section)));
        QVERIFY(w.Find<QWidget>("PanelWrite")->isVisible());
    }

    // "Nechať aktuálny čas" already chosen when the page is shown after a read: the write tells
    // the unit to keep its clock, it does not send the moment of the read.
    void keepTimeWriteLeavesUnitClock()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        unit->Unit().set_server_enebled(0);
        QVERIFY(ReadUnit(w));
        QVERIFY(w.Store().clock_date().isValid());
        ShowEditorPage(w, EditorPages::Clock);
        const QDateTime later(QDate(2031, 6, 1), QTime(15, 30));
        unit->SetClock(later);
        unit->ClearReceivedFrames();
        QVERIFY(w.RunJob([&] { w.Click("ButtonWrite"); }));
        QCOMPARE(ClockItemSent(*unit, 8), std::optional<quint32>(0u)); // date unset
        QCOMPARE(ClockItemSent(*unit, 9), std::optional<quint32>(0u)); // midnight
        QCOMPARE(unit->Clock().date(), later.date());
    }

    // A unit keeps up to 31 characters of the server name; the edit takes 30 when typed, but
    // shows and keeps the unit's whole name.
    void longServerNameSurvivesShowingAndWriting()
    {
        const QString full = QStringLiteral("ntp1.casove-sluzby.example.sk.x");
        QCOMPARE(full.size(), 31);
        WindowDriver w;
        QVERIFY(w.WaitShown());
        unit->Unit().set_server_enebled(1);
        unit->Unit().set_server_name(full);
        QVERIFY(ReadUnit(w));
        ShowEditorPage(w, EditorPages::Clock);
        auto *edit = w.Find<QLineEdit>("EditNTPServer");
        QCOMPARE(edit->text(), full);
        edit->setFocus(Qt::MouseFocusReason);
        w.Leave(edit);
        QCOMPARE(w.Store().server_name(), full);
        unit->Unit().set_server_name(u"");
        QVERIFY(w.RunJob([&] { w.Click("ButtonWrite"); }));
        QCOMPARE(unit->Unit().server_name(), full);
    }

    // Marks a unit's logger and clock sections as unwritten through its pages.
    static void EditLoggerAndClock(WindowDriver &w, int line)
    {
        w.SelectLine(line);
        ShowEditorPage(w, EditorPages::Logger);
        Tick(w, "CheckBoxActive");
        ShowEditorPage(w, EditorPages::Clock);
        Tick(w, "CheckBoxAutomaticDLTime");
    }

    void unwrittenMarksMoveWithTheirUnit()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillEditorUnits(w, 4);
        EditLoggerAndClock(w, 2);
        const auto marked = [&](int slot) {
            return w.Site().IsUnwritten(slot, LoggerSection) &&
                   w.Site().IsUnwritten(slot, ClockSection);
        };
        w.SelectLine(2);
        w.Click("ButtonMoveUp");
        QVERIFY(marked(1));
        QVERIFY(!marked(2));
        QVERIFY(w.Find<QWidget>("PanelWrite")->isVisible()); // the clock page of the same unit
        w.Click("ButtonMoveDown");
        w.Click("ButtonMoveDown");
        QVERIFY(marked(3));
        QVERIFY(!marked(1) && !marked(2));

        w.SelectLine(0);
        TErrorDlg::SetNextAnswer(TErrorDlg::ResultOk);
        w.Click("ButtonDelete");
        QVERIFY(marked(2));
        QVERIFY(!marked(3));

        // A file opened marks nothing unwritten.
        TErrorDlg::SetNextAnswer(TErrorDlg::ResultCancel); // do not save the edits
        SetNextFileName(Fixture("three-units.ccf"));
        w.Find<QAction>("Open")->trigger();
        for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot)
            for (int section = 0; section < EditorSectionCount; ++section)
                QVERIFY(!w.Site().IsUnwritten(slot, EditorSection(section)));
    }

    // The connection drops in the clock section: the sections read before it are the unit's
    // now, the clock and logger edits are still to be written.
    void partialReadClearsOnlyWholeSections()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        QVERIFY(ReadUnit(w));
        ShowEditorPage(w, EditorPages::Routing);
        w.Click("ButtonResetTables");
        EditLoggerAndClock(w, 0);
        unit->SetDisconnectAfter(1 + 13 + 16 + 145 + 3);
        QVERIFY(w.RunJob([&] { w.Click("ButtonRead"); }));
        QVERIFY(TErrorDlg::LastQuestion().has_value()); // the stop was told
        QVERIFY(!w.Site().IsUnwritten(0, RoutingSection));
        QVERIFY(w.Site().IsUnwritten(0, ClockSection));
        QVERIFY(w.Site().IsUnwritten(0, LoggerSection));
    }

    void closeStaysOpenWhenTheSaveFails()
    {
        QTemporaryDir folder;
        // A folder where the file would go: the save fails for every user, root included.
        const QString blocked = folder.filePath(QStringLiteral("site.ccf"));
        QVERIFY(QDir().mkdir(blocked));
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillEditorUnits(w, 1);
        w.Site().SetModified();
        TErrorDlg::SetNextAnswer(TErrorDlg::ResultOk);
        SetNextFileName(blocked);
        w.Form().close();
        QVERIFY(w.Form().isVisible());
        QVERIFY(w.Site().IsModified());
        QCOMPARE(TErrorDlg::LastQuestion()->caption, QStringLiteral("Chyba"));
        QCOMPARE(w.Store().Record(0).location.Text(), QStringLiteral("Jednotka 0"));
    }

    // The third unit of a site holds a bad number: the site loaded before stays whole.
    void openWithBadValueChangesNothing()
    {
        QTemporaryDir folder;
        QByteArray text = Contents(Fixture("three-units.ccf"));
        const QByteArray port = "<ip_port>50000</ip_port>";
        const qsizetype third = text.indexOf(port, text.indexOf(port, text.indexOf(port) + 1) + 1);
        QVERIFY(third > 0);
        text.replace(third, port.size(), "<ip_port>5OOOO</ip_port>");
        const QString bad = folder.filePath(QStringLiteral("bad.ccf"));
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
        file.close();

        WindowDriver w;
        QVERIFY(w.WaitShown());
        SetNextFileName(Fixture("two-units.ccf"));
        w.Find<QAction>("Open")->trigger();
        const QString title = w.Form().windowTitle();
        w.SelectLine(1);
        w.Type("EditLocation", QStringLiteral("Zmenená"));
        SetNextFileName(bad);
        TErrorDlg::SetNextAnswer(TErrorDlg::ResultCancel); // "Nie": do not save first
        w.Find<QAction>("Open")->trigger();
        QVERIFY(TErrorDlg::LastQuestion()->lines.join(u' ').contains(QStringLiteral("5OOOO")));
        QCOMPARE(w.Form().CurrentFileName(), Fixture("two-units.ccf"));
        QCOMPARE(w.Form().windowTitle(), title);
        QVERIFY(w.Site().IsModified());
        QCOMPARE(w.Store().Record(0).location.Text(), QStringLiteral("Prvá"));
        QCOMPARE(w.Store().Record(1).location.Text(), QStringLiteral("Zmenená"));
        QCOMPARE(w.Line(0).text(), QStringLiteral("Prvá"));
    }

    void openAsksAboutUnsavedChanges_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("saveTo"); // where "Áno" saves; a folder makes it fail
        QTest::addColumn<bool>("opened");
        QTest::newRow("Nie opens") << int(TErrorDlg::ResultCancel) << "" << true;
        QTest::newRow("Áno saves, then opens") << int(TErrorDlg::ResultOk) << "saved.ccf" << true;
        QTest::newRow("Áno, the save fails: nothing opens")
            << int(TErrorDlg::ResultOk) << "folder.ccf" << false;
    }
    void openAsksAboutUnsavedChanges()
    {
        QFETCH(int, answer);
        QFETCH(QString, saveTo);
        QTemporaryDir folder;
        QVERIFY(QDir().mkdir(folder.filePath(QStringLiteral("folder.ccf"))));
        WindowDriver w;
        QVERIFY(w.WaitShown());
        FillEditorUnits(w, 5);
        w.Site().SetModified();
        TErrorDlg::SetNextAnswer(answer);
        // "Áno" asks for a file name to save to first, then the open dialog comes.
        if (!saveTo.isEmpty())
            SetNextFileName(folder.filePath(saveTo));
        AddNextFileName(Fixture("two-units.ccf"));
        w.Find<QAction>("Open")->trigger();
        const auto asked = TErrorDlg::AnsweredQuestions();
        QVERIFY(!asked.isEmpty());
        QCOMPARE(asked.first().lines.value(0),
                 QStringLiteral("Konfigurácia nie je uložená. Uložiť?"));
        if (saveTo == QStringLiteral("saved.ccf"))
            QVERIFY(QString::fromUtf8(Contents(folder.filePath(saveTo))).contains(u"Jednotka 4"));
        QFETCH(bool, opened);
        QCOMPARE(w.Form().CurrentFileName() == Fixture("two-units.ccf"), opened);
        if (opened) {
            // Exactly the file's site: the slots it does not hold are empty, as at start-up.
            QCOMPARE(w.Store().Record(1).location.Text(), QStringLiteral("Druhá"));
            QVERIFY(w.Store().Record(2).ip_address.IsEmpty());
            QVERIFY(w.Store().Record(4).location.IsEmpty());
            QVERIFY(w.Line(4).text().isEmpty());
            QVERIFY(!w.Site().IsModified());
        } else {
            QCOMPARE(w.Store().Record(4).location.Text(), QStringLiteral("Jednotka 4"));
        }
    }

    // Two units on two loopback addresses: the second is added with its own port while the
    // first is selected.
    void addReadConnectsOnThePortShown()
    {
        UnitSimulator second;
        if (!second.Listen(QHostAddress(QStringLiteral("127.0.0.2")), 0))
            QSKIP("127.0.0.2 is not available");
        second.Unit().set_location(u"Druhá jednotka");
        WindowDriver w;
        QVERIFY(w.WaitShown());
        QVERIFY(ReadUnit(w));
        QVERIFY(w.RunJob([&] { w.AddRead(QStringLiteral("127.0.0.2"), second.Port()); }));
        QCOMPARE(w.Store().Record(0).ip_port, unit->Port());
        QCOMPARE(w.Store().Record(1).ip_port, second.Port());
        QCOMPARE(w.Line(1).text(), QStringLiteral("Druhá jednotka"));
        QCOMPARE(second.AcceptedConnections(), 1);
        QVERIFY(TErrorDlg::AnsweredQuestions().isEmpty());
    }

    void addReadRefusesAPortNoUnitHas_data()
    {
        QTest::addColumn<QString>("port");
        QTest::newRow("empty") << "";
        QTest::newRow("0") << "0";
        QTest::newRow("above 65535") << "70000";
    }
    void addReadRefusesAPortNoUnitHas()
    {
        QFETCH(QString, port);
        WindowDriver w;
        QVERIFY(w.WaitShown());
        w.Type("EditIPAddress", QStringLiteral("127.0.0.1"));
        w.Type("EditPort", port);
        TErrorDlg::ClearNextAnswer();
        TErrorDlg::SetDefaultAnswer(TErrorDlg::ResultCancel);
        w.Click("ButtonAddRead");
        QVERIFY(!w.Busy());
        QCOMPARE(unit->AcceptedConnections(), 0);
        QVERIFY(TErrorDlg::LastQuestion()->lines.join(u' ').contains(QStringLiteral("65535")));
        QVERIFY(!w.Site().IsModified());
    }

    void eraseNeedsAUnit()
    {
        WindowDriver w;
        QVERIFY(w.WaitShown());
        ShowEditorPage(w, EditorPages::Logger);
        auto *erase = w.Find<QPushButton>("ButtonEraseLogData");
        QVERIFY(!erase->isEnabled());
        FillEditorUnits(w, 1);
        w.SelectLine(0);
        QVERIFY(erase->isEnabled());
        w.SelectLine(1);
        QVERIFY(!erase->isEnabled());
    }

    // The unit leaves an item unanswered and then takes no new connection: the message says
    // why the read stopped.
    void failedReconnectNamesItsReason()
    {
        unit->SetSilent({{SectionAddresses, 4}});
        WindowDriver w;
        QVERIFY(w.WaitShown());
        QObject::connect(w.List(), &TControllersFrame::ProgressShown, unit,
                         [this](const QString &section) {
                             if (section == QStringLiteral("Adresy ethernet a DALI"))
                                 unit->StopListening();
                         });
        QVERIFY(ReadUnit(w));
        QTRY_VERIFY(TErrorDlg::LastQuestion().has_value());
        const QString told = TErrorDlg::LastQuestion()->lines.join(u' ');
        QVERIFY2(told.contains(QStringLiteral("odmietnuté")), qPrintable(told));
    }
};

QTEST_MAIN(TestEditRoad)
#include "TestEditRoad.moc"
