#include "CtrlDataFrame.h"

#include "AddressPage.h"
#include "Cp1250.h"
#include "ControllerListPort.h"
#include "ControllersConfig.h"
#include "EntryEdit.h"
#include "LinkJob.h"
#include "LoggerPage.h"
#include "MessageBox.h"
#include "RTCPage.h"
#include "RouterPage.h"
#include "SiteModel.h"
#include "UiFont.h"
#include "UnitFields.h"
#include "VersionInfo.h"

#include <QDateTime>
#include <QDir>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <memory>
#include <optional>

TCtrlDataFrame::TCtrlDataFrame(QWidget *parent)
    : QFrame(parent), PageControl(new QTabWidget(this)),
      ButtonResetTables(new QPushButton(QStringLiteral("Reset tabuliek"), this)),
      ButtonRead(new QPushButton(QStringLiteral("Čítať"), this)),
      ButtonWrite(new QPushButton(QStringLiteral("Zapísať"), this)), PanelWrite(new QFrame(this))
{
    setObjectName(QStringLiteral("CtrlDataFrame"));
    setFont(UiFont());
    resize(912, 690);

    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setGeometry(0, 0, 912, 648);
    // Clicking a tab takes the focus, so an edit being left stores its value before the other
    // page is filled.
    PageControl->tabBar()->setFocusPolicy(Qt::StrongFocus);
    addressPage = new AddressPage(*this);
    routerPage = new RouterPage(*this);
    rtcPage = new RTCPage(*this);
    loggerPage = new LoggerPage(*this);
    PageControl->addTab(addressPage, SectionPageTitle(AddressesSection).toString());
    PageControl->addTab(routerPage, SectionPageTitle(RoutingSection).toString());
    PageControl->addTab(rtcPage, SectionPageTitle(ClockSection).toString());
    PageControl->addTab(loggerPage, SectionPageTitle(LoggerSection).toString());
    PageControl->setCurrentIndex(0);

    ButtonResetTables->setObjectName(QStringLiteral("ButtonResetTables"));
    ButtonResetTables->setGeometry(8, 657, 100, 25);
    ButtonResetTables->hide();
    PanelWrite->setObjectName(QStringLiteral("PanelWrite"));
    PanelWrite->setGeometry(498, 654, 81, 31);
    PanelWrite->setAutoFillBackground(true);
    QPalette red = PanelWrite->palette();
    red.setColor(QPalette::Window, Qt::red);
    PanelWrite->setPalette(red);
    PanelWrite->hide();
    ButtonRead->setObjectName(QStringLiteral("ButtonRead"));
    ButtonRead->setGeometry(418, 657, 75, 25);
    ButtonRead->setEnabled(false);
    ButtonWrite->setObjectName(QStringLiteral("ButtonWrite"));
    ButtonWrite->setGeometry(501, 657, 75, 25);
    ButtonWrite->setEnabled(false);
    ButtonWrite->raise();
    // The pages were put in after the buttons were made: Tab reaches the page's fields first.
    QWidget *lastOfPages = nullptr;
    for (QWidget *w = loggerPage->nextInFocusChain(); loggerPage->isAncestorOf(w);
         w = w->nextInFocusChain())
        if (w->focusPolicy() != Qt::NoFocus)
            lastOfPages = w;
    setTabOrder(lastOfPages, ButtonResetTables);
    setTabOrder(ButtonResetTables, ButtonRead);
    setTabOrder(ButtonRead, ButtonWrite);

    // Ctrl+Tab and Ctrl+PgUp/PgDn switch pages without moving the focus out of an edit.
    PageControl->installEventFilter(this);
    connect(PageControl, &QTabWidget::currentChanged, this, [this] {
        if (store)
            RefreshPage();
    });
    connect(ButtonRead, &QPushButton::clicked, this, &TCtrlDataFrame::OnButtonReadClick);
    connect(ButtonWrite, &QPushButton::clicked, this, &TCtrlDataFrame::OnButtonWriteClick);
    connect(ButtonResetTables, &QPushButton::clicked, this,
            &TCtrlDataFrame::OnButtonResetTablesClick);
}

TCtrlDataFrame::~TCtrlDataFrame() = default;

bool TCtrlDataFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PageControl && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool switchesPage = key->modifiers().testFlag(Qt::ControlModifier) &&
                                  (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
                                   key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown);
        if (switchesPage && !EntryEdit::CommitFocusedEdit())
            return true;
    }
    return QFrame::eventFilter(watched, event);
}

void TCtrlDataFrame::Attach(ControllerListPort *list, SiteModel *siteModel)
{
    listFrame = list;
    site = siteModel;
    store = &site->Store();
    site->Reset();
    connect(site, &SiteModel::SlotChanged, this, [this](int slot) {
        if (slot == store->CurrentIndex())
            OnCurrentUnitChanged();
    });
    connect(site, &SiteModel::SiteChanged, this, &TCtrlDataFrame::OnCurrentUnitChanged);
    RefreshPage();
}

EditorPage *TCtrlDataFrame::ActivePage() const
{
    return qobject_cast<EditorPage *>(PageControl->currentWidget());
}

void TCtrlDataFrame::RefreshPage()
{
    if (EditorPage *page = ActivePage())
        page->ShowPage();
}

void TCtrlDataFrame::FocusFirstField()
{
    if (EditorPage *page = ActivePage())
        if (QWidget *field = page->FirstField())
            field->setFocus(Qt::TabFocusReason);
}

void TCtrlDataFrame::BeginPageShow(EditorSection section)
{
    Refreshing = true;
    ButtonResetTables->setVisible(section == RoutingSection);
    PanelWrite->setVisible(site->IsUnwritten(store->CurrentIndex(), section));
}

void TCtrlDataFrame::ShowWriteMark()
{
    if (EditorPage *page = ActivePage())
        PanelWrite->setVisible(site->IsUnwritten(store->CurrentIndex(), page->PageSection()));
}

void TCtrlDataFrame::OnCurrentUnitChanged()
{
    if (OwnEdit || Refreshing || jobRunning)
        ShowWriteMark();
    else
        RefreshPage();
}

bool TCtrlDataFrame::SetField(const UnitField &field, const QString &value)
{
    return SetFields({{&field, value}});
}

bool TCtrlDataFrame::SetFields(const QList<std::pair<const UnitField *, QString>> &values)
{
    QList<FieldAssignment> assignments;
    for (const auto &[field, value] : values)
        assignments.append({store->CurrentIndex(), field->name, value});
    const QScopedValueRollback own(OwnEdit, true);
    return site->SetFields(assignments, AssignedSlots::Any).Ok();
}

bool TCtrlDataFrame::TakeEditText(const UnitField &field, EntryEdit &edit)
{
    const QScopedValueRollback own(OwnEdit, true);
    const FieldAssignmentResult result =
        site->SetFields({{store->CurrentIndex(), field.name, edit.text()}}, AssignedSlots::Any);
    if (result.Ok()) {
        edit.setText(UnitFieldText(store->CurrentRecord(), field));
        return true;
    }
    // An address that is none is put back as the page always did; a text the unit cannot keep
    // (a character outside its code page, pasted) would look refused for no reason.
    const bool tell = FirstNotInCp1250(edit.text()) >= 0;
    edit.setText(EntryTextValue());
    edit.Refuse();
    if (tell) {
        const QString reason = result.refusal->reason;
        QTimer::singleShot(0, this, [reason] {
            ShowErrorMessage(QStringLiteral("Text sa nedá uložiť: %1.").arg(reason));
        });
    }
    return false;
}

int TCtrlDataFrame::CurrentSlot() const
{
    return store->CurrentIndex();
}

void TCtrlDataFrame::OnChange()
{
    if (Refreshing)
        return;
    const EditorSection section = ActivePage()->PageSection();
    const QScopedValueRollback own(OwnEdit, true);
    // The addresses of a slot without a unit are no write of any unit's.
    if (section != AddressesSection || ButtonWrite->isEnabled())
        site->FieldEdited(store->CurrentIndex(), section);
    else
        site->UnitEdited(store->CurrentIndex());
}

void TCtrlDataFrame::EnableCommands()
{
    if (ButtonEraseLogData)
        ButtonEraseLogData->setEnabled(true);
    ButtonRead->setEnabled(true);
    ButtonWrite->setEnabled(true);
}

void TCtrlDataFrame::DisableCommands()
{
    if (ButtonEraseLogData)
        ButtonEraseLogData->setEnabled(false);
    ButtonRead->setEnabled(false);
    ButtonWrite->setEnabled(false);
}

void TCtrlDataFrame::SetJobRunning(bool running)
{
    jobRunning = running;
    ButtonResetTables->setEnabled(!running);
}

void TCtrlDataFrame::OnButtonReadClick()
{
    if (!EntryEdit::CommitFocusedEdit())
        return;
    listFrame->ReadCurrentUnit();
}

void TCtrlDataFrame::OnButtonWriteClick()
{
    if (!EntryEdit::CommitFocusedEdit())
        return;
    WriteShownSection();
}

bool TCtrlDataFrame::WriteShownSection()
{
    const EditorSection section = ActivePage()->PageSection();
    if (section == ClockSection && rtcPage->SetsComputerTime()) {
        store->SetClock(QDateTime::currentDateTime());
    } else if (section == ClockSection && rtcPage->KeepsUnitTime()) {
        // The date and time last read from the unit would set its clock back.
        store->SetClockKept();
    }
    // The section stays marked until the unit is found holding it.
    return listFrame->RunJob(WriteJobOf(section));
}

void TCtrlDataFrame::OnButtonResetTablesClick()
{
    if (jobRunning)
        return;
    routerPage->ResetTables();
}

ReadConfigurationResult TCtrlDataFrame::ReadConfiguration(const QString &path)
{
    // Read whole into a site of its own first: a file with a bad value anywhere changes nothing,
    // and slots the file does not hold are empty afterwards, as at start-up.
    auto site = std::make_unique<TControllersConfig>();
    site->ResetToStartUp();
    ReadConfigurationResult result = ::ReadConfiguration(*site, path);
    if (result.ok && !result.rootMatched) {
        result.ok = false;
        result.error = QStringLiteral("Súbor „%1“ nie je konfigurácia riadiacich jednotiek.")
                           .arg(QDir::toNativeSeparators(path));
    }
    if (!result.ok)
        return result;
    if (!this->site->Open(*site, path)) {
        result.ok = false;
        result.error = QStringLiteral("Súbor možno otvoriť až po skončení práce s jednotkou.");
        return result;
    }
    return result;
}

void TCtrlDataFrame::SetSiteJobRunning(bool running)
{
    PageControl->setEnabled(!running);
    SetJobRunning(running);
    if (!running)
        RefreshPage();
}

bool TCtrlDataFrame::WriteSection(EditorSection section)
{
    if (!EntryEdit::CommitFocusedEdit())
        return false;
    PageControl->setCurrentIndex(int(section));
    return WriteShownSection();
}

bool TCtrlDataFrame::ShowField(const UnitField &field)
{
    const std::optional<EditorSection> section = EditorSectionOf(field);
    if (!section || !EntryEdit::CommitFocusedEdit())
        return false;
    PageControl->setCurrentIndex(int(*section));
    QWidget *control = ActivePage()->FieldControl(field);
    if (!control)
        return false;
    control->setFocus(Qt::OtherFocusReason);
    return true;
}

FileResult TCtrlDataFrame::WriteConfiguration(const QString &path)
{
    const FileResult result = ::WriteConfiguration(*store, path, TVersionInfo().FileVersion(),
                                                   QDateTime::currentDateTime());
    if (result.ok)
        site->Saved(path);
    return result;
}

int TCtrlDataFrame::BuildReport(ReportPages &pages)
{
    return ::BuildReport(*store, pages);
}

void TCtrlDataFrame::JobStarted()
{
    PageControl->setEnabled(false);
}

void TCtrlDataFrame::JobFinished(const JobOutcome &)
{
    // The unit's marks are the site model's, which the list has told of the job's end.
    PageControl->setEnabled(true);
    RefreshPage();
}
