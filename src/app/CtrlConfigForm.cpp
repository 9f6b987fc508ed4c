#include "CtrlConfigForm.h"

#include "AboutBox.h"
#include "BatchWindow.h"
#include "CompareWindow.h"
#include "ControllersConfig.h"
#include "ControllersFrame.h"
#include "CtrlConfigThread.h"
#include "CtrlDataFrame.h"
#include "EntryEdit.h"
#include "ErrorDlg.h"
#include "FileDialogs.h"
#include "HistoryWindow.h"
#include "MessageBox.h"
#include "PrintDialog.h"
#include "ReportDrawing.h"
#include "ScanDialog.h"
#include "SharedSettingsDialog.h"
#include "SingleInstance.h"
#include "SiteCheck.h"
#include "SiteFileCommands.h"
#include "SiteHistory.h"
#include "SiteJobs.h"
#include "SiteModel.h"
#include "SiteTableWindow.h"
#include "UiFont.h"
#include "UnitFields.h"
#include "WheelFocus.h"
#include "WindowCommands.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QTimer>
#include <QWheelEvent>

TCtrlConfigForm::TCtrlConfigForm(QWidget *parent)
    : QMainWindow(parent), scrollArea(new QScrollArea(this)), clientArea(new QWidget),
      ControllersFrame(new TControllersFrame(clientArea)),
      CtrlDataFrame(new TCtrlDataFrame(clientArea))
{
    setObjectName(QStringLiteral("CtrlConfigForm"));
    setWindowTitle(QStringLiteral("Lumivar konfigurátor riadiacej jednotky"));
    setFont(UiFont());

    // The client area is a fixed design that scrolls when the window is smaller than it.
    clientArea->setObjectName(QStringLiteral("ClientArea"));
    clientArea->setFixedSize(HorizontalRange, VerticalRange);
    ControllersFrame->setGeometry(12, 0, 320, 689);
    CtrlDataFrame->setGeometry(340, 0, 912, 690);
    WheelEditsOnlyFocused(clientArea);

    scrollArea->setObjectName(QStringLiteral("ScrollArea"));
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setWidget(clientArea);
    scrollArea->horizontalScrollBar()->setSingleStep(ScrollStep);
    scrollArea->verticalScrollBar()->setSingleStep(ScrollStep);
    scrollArea->horizontalScrollBar()->setTracking(true);
    scrollArea->verticalScrollBar()->setTracking(true);
    scrollArea->viewport()->installEventFilter(this);
    setCentralWidget(scrollArea);
    // A mouse press that made an edit refuse its text must not go on to click a command.
    qApp->installEventFilter(this);

    BuildMenu();
    setAcceptDrops(true);
    // An outer size of 1280 x 760 leaves a client area of the full range under the menu.
    resize(HorizontalRange, VerticalRange + menuBar()->sizeHint().height());

    OnCreate();
}

TCtrlConfigForm::~TCtrlConfigForm()
{
    OnDestroy();
}

const QString &TCtrlConfigForm::CurrentFileName() const
{
    return site->FileName();
}

TControllersConfig &TCtrlConfigForm::Store() const
{
    return site->Store();
}

void TCtrlConfigForm::OnCreate()
{
    worker = std::make_unique<TCtrlConfigThread>();
    site = std::make_unique<SiteModel>();
    unitHistory = std::make_unique<SiteHistory>(*site);
    // Told once the job's end step has returned.
    connect(unitHistory.get(), &SiteHistory::NotRecorded, this, [this](const QString &message) {
        QTimer::singleShot(0, this, [message] { ShowErrorMessage(message); });
    });
    worker->SetPriorReadKeeper(unitHistory.get());
    ControllersFrame->Attach(CtrlDataFrame, site.get(), worker.get());
    CtrlDataFrame->Attach(ControllersFrame, site.get());
    worker->Attach(ControllersFrame, CtrlDataFrame, &site->Store());
    connect(worker.get(), &TCtrlConfigThread::JobRunning, this, &TCtrlConfigForm::OnJobRunning);
    connect(site.get(), &SiteModel::FileNameChanged, this, &TCtrlConfigForm::ShowFileName);
    connect(site.get(), &SiteModel::SiteChanged, this, &TCtrlConfigForm::EnableCommands);
    connect(site.get(), &SiteModel::SlotChanged, this, &TCtrlConfigForm::EnableCommands);
    fileCommands = new SiteFileCommands(*site, CtrlDataFrame, this, Command(u"Open"), Recent);
    connect(fileCommands, &SiteFileCommands::Opened, this,
            [this] { ControllersFrame->SelectUnit(0); });
    siteJobs = new TSiteJobs(ControllersFrame, site.get(), worker.get(), this);
    siteJobs->SetHistory(unitHistory.get());
    connect(siteJobs, &TSiteJobs::Running, this, &TCtrlConfigForm::OnJobRunning);
    EnableCommands();
    // Which selection "Nastaviť pre vybrané..." takes: the one the user worked with last.
    connect(ControllersFrame, &TControllersFrame::SelectionUsed, this,
            [this] { selectionFromTable = false; });
    // F6 goes between the list and the shown page's first field, as it goes between the panes of
    // a window elsewhere: the list's own Tab order is long.
    auto *switchPane = new QShortcut(QKeySequence(Qt::Key_F6), this);
    switchPane->setObjectName(QStringLiteral("SwitchPane"));
    connect(switchPane, &QShortcut::activated, this, [this] {
        if (ControllersFrame->isAncestorOf(QApplication::focusWidget()))
            CtrlDataFrame->FocusFirstField();
        else
            ControllersFrame->FocusList();
    });
    focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (!now)
            return;
        if (siteTable && siteTable->isAncestorOf(now))
            selectionFromTable = true;
        else if (ControllersFrame->isAncestorOf(now))
            selectionFromTable = false;
    });
}

void TCtrlConfigForm::OnDestroy()
{
    // Focus moves while the window's parts go: nothing may look at them any more.
    disconnect(focusWatch);
    // The site's windows are views of the site: they go before the site does.
    for (QWidget *window : SiteWindows())
        delete window;
    // The site's units let go first; their threads copy from the store.
    delete siteJobs;
    siteJobs = nullptr;
    // A running job is completed first; its steps are still served while we wait.
    worker->Stop();
    worker.reset();
    ControllersFrame->ReleaseClient();
    unitHistory.reset();
    site.reset();
}

void TCtrlConfigForm::OnJobRunning(bool running)
{
    // The file commands move the current unit over all slots: never while the worker uses it.
    jobRunning = running;
    EnableCommands();
    fileCommands->SetEnabled(!running);
    if (siteTable)
        siteTable->SetLocked(running);
    if (siteCheck)
        siteCheck->SetJobRunning(running);
    CtrlDataFrame->SetJobRunning(running);
    if (!running && closeWhenJobEnds) {
        closeWhenJobEnds = false;
        // After the worker's end step has returned: the close prompt may wait for the user.
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

void TCtrlConfigForm::EnableCommands()
{
    // With no unit in the list, the commands that work on units are not offered at all.
    bool anyUnit = false;
    for (int slot = 0; slot < TControllersConfig::SlotCount && !anyUnit; ++slot)
        anyUnit = site->HoldsUnit(slot);
    for (const WindowCommand &row : Commands()) {
        if (QAction *command = Command(row.name)) {
            command->setEnabled(
                row.offered == WindowCommand::Always ||
                (!jobRunning && (row.offered == WindowCommand::WithoutJob || anyUnit)));
        }
    }
}

QList<QWidget *> TCtrlConfigForm::SiteWindows() const
{
    QList<QWidget *> windows;
    for (QWidget *window : std::initializer_list<QWidget *>{siteTable, siteCheck, routingMap}) {
        if (window)
            windows << window;
    }
    return windows;
}

void TCtrlConfigForm::BuildMenu()
{
    QMenu *menus[] = {menuBar()->addMenu(QStringLiteral("&Súbor")),
                      menuBar()->addMenu(QStringLiteral("&Jednotky")),
                      menuBar()->addMenu(QStringLiteral("&Pomocník"))};
    menus[WindowCommand::FileMenu]->setObjectName(QStringLiteral("File"));
    menus[WindowCommand::UnitsMenu]->setObjectName(QStringLiteral("Units"));
    menus[WindowCommand::HelpMenu]->setObjectName(QStringLiteral("Help"));
    for (const WindowCommand &row : Commands()) {
        QMenu *menu = menus[row.menu];
        if (row.separatorBefore)
            menu->addSeparator();
        if (!row.handler) {
            Recent = menu->addMenu(row.text.toString());
            Recent->setObjectName(row.name.toString());
            continue;
        }
        QAction *command = menu->addAction(row.text.toString());
        command->setObjectName(row.name.toString());
        if (row.key.key() != Qt::Key_unknown)
            command->setShortcut(QKeySequence(row.key));
        connect(command, &QAction::triggered, this,
                [this, handler = row.handler] { handler(*this); });
        commands.insert(row.name.toString(), command);
    }
}

QAction *TCtrlConfigForm::Command(QStringView name) const
{
    return commands.value(name.toString());
}

void TCtrlConfigForm::Activate()
{
    if (isMinimized() || isMaximized() || isFullScreen())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void TCtrlConfigForm::ScrollBy(bool horizontal, int notches)
{
    if (!MouseInside)
        return;
    QScrollBar *bar =
        horizontal ? scrollArea->horizontalScrollBar() : scrollArea->verticalScrollBar();
    // QScrollBar::setValue keeps the position within its range.
    bar->setValue(bar->value() + notches * ScrollStep);
}

bool TCtrlConfigForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only what reaches windows and widgets: events of other objects may have been made on the
    // link worker's thread and are theirs to look at first.
    const bool userInterface = watched->isWidgetType() || watched->isWindowType();
    if (userInterface && event->type() == QEvent::MouseButtonPress) {
        // A press comes to the window first, then (after the focus has moved) to the widget.
        if (watched->isWindowType())
            EntryEdit::NewMousePress();
        else if (EntryEdit::TakeRefusalOnPress())
            return true;
    }
    if (watched == scrollArea->viewport() && event->type() == QEvent::Wheel) {
        // One step per notch; high-resolution wheels add up to whole notches.
        auto *wheel = static_cast<QWheelEvent *>(event);
        const QPoint delta = wheel->angleDelta();
        wheelRemainder += delta.y() != 0 ? delta.y() : delta.x();
        const int notches = wheelRemainder / QWheelEvent::DefaultDeltasPerStep;
        wheelRemainder %= QWheelEvent::DefaultDeltasPerStep;
        const bool ctrl = wheel->modifiers().testFlag(Qt::ControlModifier);
        for (int i = 0; i < std::abs(notches); ++i) {
            if (notches < 0)
                OnMouseWheelDown(ctrl); // turned towards the user
            else
                OnMouseWheelUp(ctrl);
        }
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TCtrlConfigForm::enterEvent(QEnterEvent *event)
{
    OnMouseEnter();
    QMainWindow::enterEvent(event);
}

void TCtrlConfigForm::leaveEvent(QEvent *event)
{
    OnMouseLeave();
    QMainWindow::leaveEvent(event);
}

void TCtrlConfigForm::closeEvent(QCloseEvent *event)
{
    if (siteJobs->IsRunning()) {
        // The units still at work stop where no unit is left half-written; the window closes
        // when they have.
        event->ignore();
        closeWhenJobEnds = true;
        siteJobs->Stop();
        return;
    }
    if (worker->IsBusy()) {
        // The job finishes first, its progress still shown; the window closes when the worker
        // says it is free.
        event->ignore();
        closeWhenJobEnds = true;
        return;
    }
    // A save that was cancelled or failed keeps the window open with its data.
    if (fileCommands->KeepUnsavedChanges()) {
        event->accept();
        // The site's table goes with the window.
        if (siteTable)
            siteTable->close();
    } else {
        event->ignore();
    }
}

void TCtrlConfigForm::ShowFileName(const QString &path)
{
    setWindowTitle(QStringLiteral("Lumivar konfigurátor riadiacej jednotky - ") +
                   QFileInfo(path).fileName());
}

void TCtrlConfigForm::dragEnterEvent(QDragEnterEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.first().isLocalFile() &&
        urls.first().toLocalFile().endsWith(QStringLiteral(".ccf"), Qt::CaseInsensitive))
        event->acceptProposedAction();
}

void TCtrlConfigForm::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    const QString path = urls.first().toLocalFile();
    // The drag source waits for the drop to end: open once it has.
    QTimer::singleShot(0, this, [this, path] { OpenFile(path); });
}

bool TCtrlConfigForm::OpenFile(const QString &path)
{
    return fileCommands->OpenFile(path);
}

void TCtrlConfigForm::ServeLaterStarts(SingleInstance &instance)
{
    instance.SetOpenCheck(
        [commands = QPointer(fileCommands)] { return commands && commands->CanOpenNow(); });
    connect(fileCommands, &SiteFileCommands::MayOpenNow, &instance, &SingleInstance::ServeWaiting);
    connect(&instance, &SingleInstance::ActivationRequested, this, [this] {
        qInfo("Aktivované ďalším spustením programu");
        Activate();
    });
    // Direct: the next file handed over waits until this one is open or refused.
    connect(&instance, &SingleInstance::OpenRequested, this, [this](const QString &path) {
        if (OpenFile(path))
            qInfo("Otvorený súbor %s", qUtf8Printable(path));
    });
}

void TCtrlConfigForm::OnMenuFileExitCick()
{
    close();
}

void TCtrlConfigForm::OnMenuHelpAboutClick()
{
    TAboutBox about(this);
    about.exec();
}

void TCtrlConfigForm::OnMenuUnitsFindClick()
{
    if (!EntryEdit::CommitFocusedEdit())
        return;
    QList<int> added;
    {
        TScanDialog dialog(*site, this);
        connect(&dialog, &TScanDialog::UnitsAdded, this, [this, &added](const QList<int> &slots) {
            if (!slots.isEmpty())
                ControllersFrame->SelectUnit(slots.constFirst());
            added << slots;
        });
        dialog.exec();
    }
    // The added units stay selected for what is usually set next in all of them at once.
    ControllersFrame->SelectUnits(added);
    // A found unit is in the list with its name and addresses only: its configuration is read
    // next, before anyone edits or writes it. It has nothing unwritten that a read could replace.
    siteJobs->ReadUnits(added);
}

void TCtrlConfigForm::OnMenuUnitsReadAllClick()
{
    siteJobs->ReadAll();
}

void TCtrlConfigForm::OnMenuUnitsWriteAllClick()
{
    siteJobs->WriteAllChanges();
}

void TCtrlConfigForm::OnMenuUnitsSetTimeAllClick()
{
    siteJobs->SetComputerTimeInAll();
}

void TCtrlConfigForm::OnMenuUnitsCompareClick()
{
    if (!EntryEdit::CommitFocusedEdit())
        return;
    if (!site->HoldsUnit(site->Store().CurrentIndex())) {
        ShowErrorMessage(QStringLiteral("Vyberte v zozname riadiacu jednotku s adresou."));
        return;
    }
    TCompareWindow window(ControllersFrame, CtrlDataFrame, *site, this, unitHistory.get());
    window.Run();
}

void TCtrlConfigForm::OnMenuUnitsHistoryClick()
{
    if (jobRunning || site->IsHeld() || !CommitEdits())
        return;
    if (!site->HoldsUnit(site->Store().CurrentIndex())) {
        ShowErrorMessage(QStringLiteral("Vyberte v zozname riadiacu jednotku s adresou."));
        return;
    }
    THistoryWindow window(*site, *unitHistory, this);
    window.Run();
}

bool TCtrlConfigForm::CommitEdits()
{
    if (!EntryEdit::CommitFocusedEdit())
        return false;
    // While the table has the focus, the window's edit keeps what was typed into it.
    auto *edit = qobject_cast<EntryEdit *>(focusWidget());
    if (!edit || edit == QApplication::focusWidget() || !edit->isEnabled() || edit->isReadOnly())
        return true;
    return edit->Commit();
}

void TCtrlConfigForm::OnMenuUnitsSiteTableClick()
{
    if (!siteTable) {
        siteTable = new SiteTableWindow(*site, this);
        siteTable->SetLocked(jobRunning);
        connect(siteTable, &SiteTableWindow::UnitChosen, this,
                &TCtrlConfigForm::OnSiteTableUnitChosen);
        connect(siteTable, &SiteTableWindow::SetForSelectedRequested, this, [this] {
            selectionFromTable = true;
            OnMenuUnitsSetForSelectedClick();
        });
        connect(siteTable, &SiteTableWindow::SelectionUsed, this,
                [this] { selectionFromTable = true; });
        ShareMenuKeys(siteTable);
    }
    // Opened, it starts from the units selected in the list (the ones a search just added);
    // once open, its own selection is the user's.
    if (!siteTable->isVisible())
        siteTable->SelectSlots(ControllersFrame->SelectedLines());
    siteTable->show();
    siteTable->raise();
    siteTable->activateWindow();
}

void TCtrlConfigForm::OnMenuUnitsRoutingMapClick()
{
    if (!routingMap) {
        routingMap = new RoutingMapWindow(*site, this);
        // A click on a unit's box shows it as a row of the table does.
        connect(routingMap, &RoutingMapWindow::UnitChosen, this,
                &TCtrlConfigForm::OnSiteTableUnitChosen);
        ShareMenuKeys(routingMap);
    }
    routingMap->show();
    routingMap->raise();
    routingMap->activateWindow();
}

void TCtrlConfigForm::ShareMenuKeys(QWidget *window)
{
    // The site's windows beside this one take the menus' keys too: Ctrl+E sets for the rows
    // selected there, Ctrl+Shift+W writes and Ctrl+S saves wherever the user is.
    for (const WindowCommand &row : Commands()) {
        if (row.menu != WindowCommand::HelpMenu && row.key.key() != Qt::Key_unknown)
            window->addAction(Command(row.name));
    }
}

void TCtrlConfigForm::OnSiteTableUnitChosen(int slot)
{
    // The current unit is the worker's while a job runs, as the locked list says.
    if (jobRunning || !CommitEdits())
        return;
    ControllersFrame->SelectUnit(slot);
}

void TCtrlConfigForm::OnMenuUnitsSetForSelectedClick()
{
    if (jobRunning || site->IsHeld() || !CommitEdits())
        return;
    // The table's rows when the command comes from the table (its button, or a key while it is
    // the active window) or when they were selected last.
    const bool fromTable = siteTable && siteTable->isVisible() &&
                           (selectionFromTable || siteTable->isActiveWindow()) &&
                           !siteTable->SelectedSlots().isEmpty();
    const QList<int> slots =
        fromTable ? siteTable->SelectedSlots() : ControllersFrame->SelectedLines();
    QWidget *over = fromTable ? static_cast<QWidget *>(siteTable) : this;
    // Over the table the result is said under it: the changed rows show it already.
    std::function<void(const QString &)> tell;
    if (fromTable)
        tell = [this](const QString &text) { siteTable->ShowResult(text); };
    SetForSelectedUnits(*site, slots, site->Store().CurrentIndex(), over, tell);
}

void TCtrlConfigForm::OnMenuUnitsCheckSiteClick()
{
    // The check reads every record, the current one too, which a job's worker owns.
    if (jobRunning || !CommitEdits())
        return;
    if (CheckSite(site->Store()).isEmpty()) {
        if (siteCheck)
            siteCheck->hide();
        ShowInfoMessage(QStringLiteral("Kontrola lokality nenašla žiadnu chybu ani upozornenie."));
        return;
    }
    if (!siteCheck) {
        siteCheck = new TSiteCheckWindow(*site, this);
        connect(siteCheck, &TSiteCheckWindow::FindingChosen, this,
                &TCtrlConfigForm::OnSiteCheckFindingChosen);
        ShareMenuKeys(siteCheck);
    }
    siteCheck->show();
    siteCheck->Refresh();
    siteCheck->raise();
    siteCheck->activateWindow();
}

void TCtrlConfigForm::OnSiteCheckFindingChosen(int slot, const QString &field)
{
    if (jobRunning || !CommitEdits() || !site->HoldsUnit(slot))
        return;
    ControllersFrame->SelectUnit(slot);
    activateWindow();
    raise();
    if (const UnitField *unitField = FindUnitField(field);
        unitField && !CtrlDataFrame->ShowField(*unitField))
        ControllersFrame->FocusUnitField(*unitField);
}
