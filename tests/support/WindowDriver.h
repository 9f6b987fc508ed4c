#pragma once

// Drives the real main window in tests: finds controls by their names, types into edits the way
// a user does (entering and leaving them), and waits for the link worker's jobs.

#include "ControllersFrame.h"
#include "CtrlConfigForm.h"
#include "CtrlDataFrame.h"
#include "ErrorDlg.h"
#include "LinkTimeouts.h"
#include "ScratchHistory.h"
#include "SiteModel.h"

#include <QApplication>
#include <QEventLoop>
#include <QIcon>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class WindowDriver
{
public:
    // Short waits, so that fault tests do not take the program's 10 s per item.
    static LinkTimeouts TestTimeouts() { return LinkTimeouts{1500, 1500, 2000}; }

    WindowDriver() : form((UseScratchSettings(), std::make_unique<TCtrlConfigForm>()))
    {
        List()->SetTimeouts(TestTimeouts());
        QObject::connect(List(), &TControllersFrame::JobRunning, List(), [this](bool running) {
            if (!running)
                ++jobsFinished;
        });
        // Messages are answered "Cancel" and recorded unless a test answers otherwise.
        TErrorDlg::SetDefaultAnswer(TErrorDlg::ResultCancel);
        form->show();
        QApplication::setActiveWindow(form.get());
    }
    ~WindowDriver() { TErrorDlg::ClearNextAnswer(); }

    // The window keeps recent files and folders in the user's settings: tests keep theirs in a
    // folder of their own, emptied for each window. (On Windows the native settings are the
    // registry, one for every test running at once; a file is the test's own.) The history is
    // the case's own.
    static void UseScratchSettings()
    {
        static QTemporaryDir folder;
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
        QSettings().clear();
        UseScratchHistory();
    }

    bool WaitShown() { return QTest::qWaitForWindowActive(form.get()); }

    TCtrlConfigForm &Form() { return *form; }
    TControllersConfig &Store() { return form->Store(); }
    SiteModel &Site() { return form->Site(); }
    TControllersFrame *List() { return form->findChild<TControllersFrame *>("ControllersFrame"); }
    TCtrlDataFrame *Editor() { return form->findChild<TCtrlDataFrame *>("CtrlDataFrame"); }

    template <typename T = QWidget> T *Find(const char *name)
    {
        T *found = form->findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control named %s", name);
        return found;
    }

    QListView *ListBox() { return Find<QListView>("ListBoxControllerList"); }

    // A line of the list as the user sees it.
    struct ListLine
    {
        QModelIndex index;
        QString text() const { return index.data(Qt::DisplayRole).toString(); }
        QString toolTip() const { return index.data(Qt::ToolTipRole).toString(); }
        QIcon icon() const { return index.data(Qt::DecorationRole).value<QIcon>(); }
    };
    ListLine Line(int line) { return {ListBox()->model()->index(line, 0)}; }
    int CurrentLine() { return ListBox()->currentIndex().row(); }

    // Enters the edit, replaces its text as typed keys, and leaves it.
    void Type(const char *editName, const QString &text)
    {
        auto *edit = Find<QLineEdit>(editName);
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        for (QChar c : text) // also letters outside ASCII, as a Slovak keyboard types them
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        Leave(edit);
    }
    void Leave(QWidget *edit)
    {
        if (edit->hasFocus())
            ListBox()->setFocus(Qt::MouseFocusReason);
    }

    void Click(const char *buttonName)
    {
        auto *button = Find<QPushButton>(buttonName);
        button->setFocus(Qt::MouseFocusReason); // a click takes the focus first
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Clicks on list line `line` as a user does.
    void SelectLine(int line)
    {
        QListView *list = ListBox();
        const QModelIndex index = list->model()->index(line, 0);
        list->scrollTo(index);
        const QRect rect = list->visualRect(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Types the address and the port, and presses "Pridať / Čítať".
    void AddRead(const QString &address, quint16 port)
    {
        Type("EditIPAddress", address);
        Type("EditPort", QString::number(port));
        Click("ButtonAddRead");
    }

    bool Busy() { return !ListBox()->isEnabled(); }
    // Jobs whose end step has run so far.
    int JobsFinished() const { return jobsFinished; }
    // Waits until `count` jobs have ended.
    bool WaitJobsFinished(int count, int timeoutMs = 60000)
    {
        // An event loop that wakes for every worker step: polling with sleeps in between would
        // hold each of the job's steps back by the sleep.
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        const auto connection = QObject::connect(
            List(), &TControllersFrame::JobRunning, &loop,
            [&](bool running) {
                if (!running && jobsFinished >= count)
                    loop.quit();
            },
            Qt::QueuedConnection);
        if (jobsFinished < count) {
            deadline.start(timeoutMs);
            loop.exec();
        }
        QObject::disconnect(connection);
        return jobsFinished >= count;
    }
    // Runs `action`, which starts one job, and waits for its end.
    template <typename Action> bool RunJob(Action action)
    {
        const int before = jobsFinished;
        action();
        return WaitJobsFinished(before + 1);
    }

    std::unique_ptr<TCtrlConfigForm> form;

private:
    int jobsFinished = 0;
};

// Editor pages: switching pages, choosing in combo boxes and ticking boxes as a user does.
namespace EditorPages {
inline constexpr int Addresses = 0;
inline constexpr int Routing = 1;
inline constexpr int Clock = 2;
inline constexpr int Logger = 3;
} // namespace EditorPages

#include "ControllersConfig.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QTabWidget>

// Brings editor page `page` to the front, which runs its show handler.
inline void ShowEditorPage(WindowDriver &w, int page)
{
    w.Find<QTabWidget>("PageControl")->setCurrentIndex(page);
}

// Opens the combo box's list, moves to line `item` and takes it with Enter; the box's `activated`
// runs even when the line is the one shown already.
inline void Choose(WindowDriver &w, const char *comboName, int item)
{
    auto *combo = w.Find<QComboBox>(comboName);
    combo->setFocus(Qt::MouseFocusReason);
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    view->setCurrentIndex(combo->model()->index(item, 0));
    QTest::keyClick(view, Qt::Key_Return);
}

// Clicks on the indicator of a check box or radio button, where a click always lands.
inline void Tick(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}
inline void Tick(WindowDriver &w, const char *buttonName)
{
    Tick(w.Find<QAbstractButton>(buttonName));
}

// Slots 0..count-1 as if their units had been read: address 10.0.0.(i+1), the unit's own address
// 10.1.0.(i+1), name "Jednotka i"; slot 0 is current afterwards.
inline void FillEditorUnits(WindowDriver &w, int count)
{
    TControllersConfig &store = w.Store();
    for (int i = 0; i < count; ++i) {
        store.SetCurrentIndex(i);
        store.set_ip_address(QStringLiteral("10.0.0.%1").arg(i + 1));
        store.set_ip_port(50000);
        store.set_cu_ip_addr_plain(QStringLiteral("10.1.0.%1").arg(i + 1));
        store.set_location(QStringLiteral("Jednotka %1").arg(i));
        w.Site().RecordChanged(i);
    }
    store.SetCurrentIndex(0);
}
