#include "ControllersConfig.h"
#include "CtrlConfigForm.h"
#include "CtrlDataFrame.h"
#include "ErrorDlg.h"
#include "FileDialogs.h"
#include "SiteModel.h"
#include "UnitFields.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSpontaneKeyEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace {

void Wheel(QWidget *target, int notches, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF at(10, 10);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(),
                      QPoint(0, notches * QWheelEvent::DefaultDeltasPerStep), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &event);
}

// A wheel turn as the window system delivers it: to the window, under the pointer over `control`.
void WheelOver(QWidget *control, int notches)
{
    QWidget *window = control->window();
    const QPointF at = control->mapTo(window, QPointF(control->rect().center()));
    QWheelEvent event(at, window->mapToGlobal(at), QPoint(),
                      QPoint(0, notches * QWheelEvent::DefaultDeltasPerStep), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // notify() as the event loop calls it: sendEvent() would take the event for the program's own.
    QSpontaneKeyEvent::setSpontaneous(&event);
    QCoreApplication::instance()->notify(window->windowHandle(), &event);
}

QString ShownValue(QWidget *control)
{
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return QString::number(combo->currentIndex()); // names of empty slots are all empty
    return static_cast<QAbstractSpinBox *>(control)->text();
}

void Enter(QWidget *window)
{
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), window->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(window, &event);
}

} // namespace

class TestCtrlConfigForm final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void menuHasCaptionsAndShortcuts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::newRow("Open") << "Open"
                              << "&Otvoriť" << QKeySequence(Qt::CTRL | Qt::Key_O);
        QTest::newRow("Save") << "Save"
                              << "&Uložiť" << QKeySequence(Qt::CTRL | Qt::Key_S);
        QTest::newRow("SaveAs") << "SaveAs"
                                << "Uložiť &ako..." << QKeySequence();
        QTest::newRow("Print") << "Print"
                               << "&Tlač" << QKeySequence(Qt::CTRL | Qt::Key_P);
        QTest::newRow("Exit") << "Exit"
                              << "&Koniec" << QKeySequence();
        QTest::newRow("About") << "About"
                               << "&O programe" << QKeySequence();
        QTest::newRow("FindUnits") << "FindUnits"
                                   << "&Vyhľadať jednotky..." << QKeySequence(Qt::CTRL | Qt::Key_F);
        QTest::newRow("ReadAll") << "ReadAll"
                                 << "Čí&tať všetky" << QKeySequence(Qt::CTRL | Qt::Key_R);
        QTest::newRow("WriteAllChanges")
            << "WriteAllChanges"
            << "&Zapísať všetky zmeny" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W);
        QTest::newRow("CompareUnit")
            << "CompareUnit"
            << "Po&rovnať s jednotkou" << QKeySequence(Qt::CTRL | Qt::Key_K);
        QTest::newRow("SetForSelected")
            << "SetForSelected"
            << "&Nastaviť pre vybrané..." << QKeySequence(Qt::CTRL | Qt::Key_E);
        QTest::newRow("RoutingMap") << "RoutingMap"
                                    << "&Mapa smerovania" << QKeySequence();
    }

    // Two commands on one key would leave the key to neither.
    void shortcutsAreDistinct()
    {
        TCtrlConfigForm form;
        QSet<QKeySequence> used;
        for (const QAction *action : form.findChildren<QAction *>()) {
            if (action->shortcut().isEmpty())
                continue;
            QVERIFY2(!used.contains(action->shortcut()), qPrintable(action->shortcut().toString()));
            used.insert(action->shortcut());
        }
    }
    // Every menu and every item is reached from the keyboard by a letter of its own: Alt and the
    // menu's letter, then the item's letter.
    void menusHaveDistinctMnemonics()
    {
        TCtrlConfigForm form;
        const auto mnemonic = [](const QString &text) {
            const qsizetype at = text.indexOf(QLatin1Char('&'));
            return at < 0 || at + 1 >= text.size() ? QChar() : text.at(at + 1).toLower();
        };
        QList<QList<QAction *>> menus{form.menuBar()->actions()};
        for (const QAction *title : form.menuBar()->actions())
            menus.append(title->menu()->actions());
        for (const QList<QAction *> &items : menus) {
            QSet<QChar> used;
            for (const QAction *item : items) {
                if (item->isSeparator() || item->text().isEmpty())
                    continue;
                const QChar letter = mnemonic(item->text());
                QVERIFY2(!letter.isNull(), qPrintable(item->text()));
                QVERIFY2(!used.contains(letter), qPrintable(item->text()));
                used.insert(letter);
            }
        }
    }
    // With no unit in the list the commands that work on units are not offered; those that
    // bring units in or show the site are.
    void unitCommandsWaitForAUnit()
    {
        TCtrlConfigForm form;
        const QStringList onUnits{"ReadAll",     "WriteAllChanges", "SetTimeAll",
                                  "CompareUnit", "SetForSelected",  "UnitHistory"};
        const QStringList always{"Open",       "FindUnits", "SiteTable", "CheckSite",
                                 "RoutingMap", "Exit",      "About"};
        for (const QString &name : onUnits)
            QVERIFY2(!form.Command(name)->isEnabled(), qPrintable(name));
        for (const QString &name : always)
            QVERIFY2(form.Command(name)->isEnabled(), qPrintable(name));
        QVERIFY(form.Site()
                    .SetFields({{0, QStringLiteral("ip_address"), QStringLiteral("127.0.0.1")}},
                               AssignedSlots::Any)
                    .Ok());
        for (const QString &name : onUnits)
            QVERIFY2(form.Command(name)->isEnabled(), qPrintable(name));
    }
    // The site's windows take the keys of the file and unit commands, and go before the site
    // does when the window closes.
    void siteWindowsShareKeysAndGoFirst()
    {
        auto form = std::make_unique<TCtrlConfigForm>();
        form->Command(u"SiteTable")->trigger();
        form->Command(u"RoutingMap")->trigger();
        QList<QWidget *> windows{form->SiteTable(), form->RoutingMap()};
        for (QWidget *window : windows) {
            QVERIFY(window);
            for (const char *menu : {"File", "Units"}) {
                for (QAction *action : form->findChild<QMenu *>(menu)->actions()) {
                    if (!action->shortcut().isEmpty())
                        QVERIFY2(window->actions().contains(action), qPrintable(action->text()));
                }
            }
        }
        const QPointer<QWidget> map = form->RoutingMap();
        form.reset();
        QVERIFY(!map);
    }
    void menuHasCaptionsAndShortcuts()
    {
        QFETCH(QString, name);
        TCtrlConfigForm form;
        auto *action = form.findChild<QAction *>(name);
        QVERIFY(action);
        QTEST(action->text(), "caption");
        QTEST(action->shortcut(), "shortcut");
    }

    void keyboardReachesPageFields_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("firstField");
        QTest::newRow("addresses") << 0 << "EditLocation";
        QTest::newRow("routing") << 1 << "ComboBox1CU";
        QTest::newRow("clock") << 2 << "RadioGroupDateTime";
        QTest::newRow("logging") << 3 << "CheckBoxActive";
    }

    // From the list one key (F6) reaches the page's first field, and F6 there goes back to the
    // list; a page's Tab order starts at that field.
    void keyboardReachesPageFields()
    {
        QFETCH(int, page);
        QFETCH(QString, firstField);
        TCtrlConfigForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *pages = form.findChild<QTabWidget *>(QStringLiteral("PageControl"));
        pages->setCurrentIndex(page);
        QWidget *list = form.findChild<QWidget *>(QStringLiteral("ListBoxControllerList"));
        list->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), list);

        QTest::keyClick(list, Qt::Key_F6);
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QVERIFY2(
            focused->objectName() == firstField ||
                (focused->parentWidget() && focused->parentWidget()->objectName() == firstField),
            qPrintable(focused->objectName()));
        QTest::keyClick(focused, Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), list);

        pages->tabBar()->setFocus();
        QTest::keyClick(pages->tabBar(), Qt::Key_Tab);
        focused = QApplication::focusWidget();
        QVERIFY(focused);
        QVERIFY2(
            focused->objectName() == firstField ||
                (focused->parentWidget() && focused->parentWidget()->objectName() == firstField),
            qPrintable(focused->objectName()));
    }

    void windowLayout()
    {
        TCtrlConfigForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Lumivar konfigurátor riadiacej jednotky"));
        QCOMPARE(form.findChild<QWidget *>(QStringLiteral("ControllersFrame"))->geometry(),
                 QRect(12, 0, 320, 689));
        QCOMPARE(form.findChild<QWidget *>(QStringLiteral("CtrlDataFrame"))->geometry(),
                 QRect(340, 0, 912, 690));
        QCOMPARE(form.findChild<QMenu *>(QStringLiteral("File"))->title(),
                 QStringLiteral("&Súbor"));
        QCOMPARE(form.findChild<QMenu *>(QStringLiteral("Help"))->title(),
                 QStringLiteral("&Pomocník"));
        QCOMPARE(form.font().pixelSize(), 11);
    }

    void closePrompt_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("chosenFile");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("closed");
        QTest::newRow("not modified: nothing asked") << false << 0 << "" << false << false << true;
        QTest::newRow("Áno saves through Save As")
            << true << int(TErrorDlg::ResultOk) << "site" << true << true << true;
        QTest::newRow("Áno, Save As cancelled: the window stays")
            << true << int(TErrorDlg::ResultOk) << "" << true << false << false;
        QTest::newRow("Nie closes without saving")
            << true << int(TErrorDlg::ResultCancel) << "site" << true << false << true;
        QTest::newRow("Escape or the close box keeps the window and the site")
            << true << int(TErrorDlg::ResultClosed) << "site" << true << false << false;
    }
    void closePrompt()
    {
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(QString, chosenFile);
        QTemporaryDir folder;
        const QString path = chosenFile.isEmpty() ? QString() : folder.filePath(chosenFile);
        TCtrlConfigForm form;
        if (modified)
            form.Site().SetModified();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TErrorDlg::SetNextAnswer(answer);
        SetNextFileName(path);
        // "Koniec" closes the window exactly as its close box does.
        form.findChild<QAction *>(QStringLiteral("Exit"))->trigger();
        QTEST(!form.isVisible(), "closed");
        QTEST(QFile::exists(folder.filePath(QStringLiteral("site.ccf"))), "saved");
        const auto question = TErrorDlg::LastQuestion();
        QFETCH(bool, asked);
        QCOMPARE(bool(question), asked);
        if (question) {
            QCOMPARE(question->caption, QStringLiteral("Správa"));
            QCOMPARE(question->lines.value(0),
                     QStringLiteral("Konfigurácia nie je uložená. Uložiť?"));
        }
        TErrorDlg::ClearNextAnswer();
        SetNextFileName(std::nullopt);
    }

    void wheelScrollsByStepsWithinRange()
    {
        TCtrlConfigForm form;
        form.resize(600, 400);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *area = form.findChild<QScrollArea *>(QStringLiteral("ScrollArea"));
        QScrollBar *vertical = area->verticalScrollBar();
        QScrollBar *horizontal = area->horizontalScrollBar();
        QCOMPARE(vertical->singleStep(), 8);
        QWidget *viewport = area->viewport();

        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&form, &leave);
        Wheel(viewport, -1);
        QCOMPARE(vertical->value(), 0); // the pointer is not over the window

        Enter(&form);
        QVERIFY(form.IsMouseInside());
        Wheel(viewport, -1);
        QCOMPARE(vertical->value(), 8);
        Wheel(viewport, -3);
        QCOMPARE(vertical->value(), 32);
        Wheel(viewport, 1);
        QCOMPARE(vertical->value(), 24);
        Wheel(viewport, 10);
        QCOMPARE(vertical->value(), 0);

        Wheel(viewport, -2, Qt::ControlModifier);
        QCOMPARE(horizontal->value(), 16);
        QCOMPARE(vertical->value(), 0);

        Wheel(viewport, -1000);
        QCOMPARE(vertical->value(), vertical->maximum());
        QCOMPARE(vertical->maximum(), TCtrlConfigForm::VerticalRange - viewport->height());
        Wheel(viewport, -1);
        QCOMPARE(vertical->value(), vertical->maximum());

        QCoreApplication::sendEvent(&form, &leave);
        Wheel(viewport, 1);
        QCOMPARE(vertical->value(), vertical->maximum());
    }

    void wheelEditsOnlyAFocusedControl_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("name");
        QTest::newRow("time-zone hours") << 2 << "ComboBoxHour";
        QTest::newRow("summer-time month") << 2 << "ComboBoxDLBMonth";
        QTest::newRow("date picker") << 2 << "DatePicker";
        QTest::newRow("unit of the unit table") << 1 << "ComboBox1CU";
    }
    void wheelEditsOnlyAFocusedControl()
    {
        QFETCH(int, page);
        QFETCH(QString, name);
        TCtrlConfigForm form;
        form.resize(1100, 500); // the controls in sight, the window still scrolls
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        Enter(&form);
        form.findChild<QTabWidget *>(QStringLiteral("PageControl"))->setCurrentIndex(page);
        // The date picker takes dates in the manual mode only.
        const auto modes = form.findChild<QWidget *>(QStringLiteral("RadioGroupDateTime"))
                               ->findChildren<QAbstractButton *>();
        for (QAbstractButton *mode : modes) {
            if (mode->text() == QStringLiteral("Nastaviť manuálne"))
                mode->click();
        }
        form.findChild<QDateEdit *>(QStringLiteral("DatePicker"))->setDate(QDate(2024, 5, 15));
        auto *control = form.findChild<QWidget *>(name);
        QScrollBar *vertical =
            form.findChild<QScrollArea *>(QStringLiteral("ScrollArea"))->verticalScrollBar();
        const TControllersConfig &store = form.Store();
        const qint32 zone = store.time_zone();
        const QString value = ShownValue(control);

        WheelOver(control, -2);
        QCOMPARE(vertical->value(), 16); // two notches of the window's own scrolling
        QCOMPARE(ShownValue(control), value);
        QVERIFY(!control->hasFocus());
        QCOMPARE(store.time_zone(), zone);

        vertical->setValue(0);
        control->setFocus(Qt::TabFocusReason);
        WheelOver(control, -1);
        QVERIFY(ShownValue(control) != value);
        QCOMPARE(vertical->value(), 0);
    }
};

QTEST_MAIN(TestCtrlConfigForm)
#include "TestCtrlConfigForm.moc"
