#include "ControllersFrame.h"

#include "CcfElements.h"
#include "ControllersConfig.h"
#include "CtrlConfigThread.h"
#include "CtrlDataFrame.h"
#include "EntryEdit.h"
#include "ErrorDlg.h"
#include "FixedLayout.h"
#include "JobOutcomeText.h"
#include "LinkClient.h"
#include "LinkJob.h"
#include "MessageBox.h"
#include "QuotedValue.h"
#include "UiFont.h"
#include "UnitFields.h"
#include "UnitListModel.h"
#include "UnitMarks.h"
#include "UnitPort.h"

#include <QApplication>
#include <QDateTime>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

TControllersFrame::TControllersFrame(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ControllersFrame"));
    setFont(UiFont());
    resize(320, 689);

    AddGroup(this, 3, 3, 314, 503, QStringLiteral("BevelController"));
    QLabel *listCaption = AddLabel(this, "LabelControllerList",
                                   QStringLiteral("Zoznam riadiacich jednotiek"), 13, 16);
    ListBoxControllerList = new QListView(this);
    // A caption is the buddy's name for screen readers.
    listCaption->setBuddy(ListBoxControllerList);
    ListBoxControllerList->setObjectName(QStringLiteral("ListBoxControllerList"));
    ListBoxControllerList->setGeometry(13, 41, 294, 214);
    ListBoxControllerList->setUniformItemSizes(true);
    ListBoxControllerList->setIconSize(QSize(UnitMarks::IconSize, UnitMarks::IconSize));
    ListBoxControllerList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Several lines can be selected for "Nastaviť pre vybrané"; the current line alone is the
    // unit the editor shows.
    ListBoxControllerList->setSelectionMode(QAbstractItemView::ExtendedSelection);

    QLabel *addressCaption = AddLabel(this, "LabelIPAddress", QStringLiteral("IP adresa"), 13, 285);
    EditIPAddress = new EntryEdit(this);
    addressCaption->setBuddy(EditIPAddress);
    EditIPAddress->setObjectName(QStringLiteral("EditIPAddress"));
    EditIPAddress->setGeometry(69, 282, 94, 21);
    QLabel *portCaption = AddLabel(this, "LabelPort", QStringLiteral("Port"), 187, 285);
    EditPort = new EntryEdit(this);
    portCaption->setBuddy(EditPort);
    EditPort->setObjectName(QStringLiteral("EditPort"));
    EditPort->setGeometry(217, 282, 45, 21);
    EditPort->setAlignment(Qt::AlignRight);
    EditPort->setMaxLength(5);
    EditPort->SetDigitsOnly();

    ButtonAddRead = AddButton("ButtonAddRead", QStringLiteral("Pridať / Čítať"), 187, 319);
    ButtonMoveUp = AddButton("ButtonMoveUp", QStringLiteral("Posunúť hore"), 187, 372);
    ButtonMoveUp->setEnabled(false);
    ButtonMoveDown = AddButton("ButtonMoveDown", QStringLiteral("Posunúť dole"), 187, 407);
    ButtonMoveDown->setEnabled(false);
    ButtonDelete = AddButton("ButtonDelete", QStringLiteral("Zmazať"), 187, 461);
    ButtonDelete->setEnabled(false);

    AddGroup(this, 3, 504, 314, 69, QStringLiteral("BevelTools"));
    ButtonLumivarLogViewer =
        AddButton("ButtonLumivarLogViewer", QStringLiteral("Lumivar prehliadač"), 13, 525);
    ButtonLumivarConfig =
        AddButton("ButtonLumivarConfig", QStringLiteral("Lumivar konfigurátor"), 187, 525);
    ButtonLumivarConfig->setEnabled(false);

    AddGroup(this, 3, 571, 314, 79, QStringLiteral("Bevel"));
    AddGroup(this, 3, 648, 314, 39, QStringLiteral("BevelStatus"));
    LabelTable = AddLabel(this, "LabelTable", QStringLiteral("Tabuľka:"), 13, 652);
    LabelTableName = AddLabel(this, "LabelTableName", QString(), 69, 652);
    LabelTableName->setMinimumWidth(240);
    LabelRecord = AddLabel(this, "LabelRecord", QStringLiteral("Záznam:"), 13, 669);
    LabelRecordId = AddLabel(this, "LabelRecordId", QString(), 69, 669);
    LabelRecordId->setMinimumWidth(240);
    // The counter keeps its columns: "%5d" pads with blanks.
    QFont fixed = LabelRecordId->font();
    fixed.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                       QStringLiteral("DejaVu Sans Mono")});
    fixed.setStyleHint(QFont::Monospace);
    LabelRecordId->setFont(fixed);
    for (QLabel *label : {LabelTable, LabelTableName, LabelRecord, LabelRecordId})
        label->hide();

    setTabOrder(ListBoxControllerList, EditIPAddress);
    setTabOrder(EditIPAddress, EditPort);
    setTabOrder(EditPort, ButtonAddRead);
    setTabOrder(ButtonAddRead, ButtonMoveUp);
    setTabOrder(ButtonMoveUp, ButtonMoveDown);
    setTabOrder(ButtonMoveDown, ButtonDelete);
    setTabOrder(ButtonDelete, ButtonLumivarLogViewer);
    setTabOrder(ButtonLumivarLogViewer, ButtonLumivarConfig);

    connect(EditPort, &EntryEdit::Exited, this, &TControllersFrame::OnEditPortExit);
    connect(ButtonAddRead, &QPushButton::clicked, this, &TControllersFrame::OnButtonAddReadClick);
    connect(ButtonMoveUp, &QPushButton::clicked, this, &TControllersFrame::OnButtonMoveUpClick);
    connect(ButtonMoveDown, &QPushButton::clicked, this, &TControllersFrame::OnButtonMoveDownClick);
    connect(ButtonDelete, &QPushButton::clicked, this, &TControllersFrame::OnButtonDeleteClick);
    connect(ButtonLumivarConfig, &QPushButton::clicked, this,
            &TControllersFrame::OnButtonLumivarConfigClick);
    connect(ButtonLumivarLogViewer, &QPushButton::clicked, this,
            &TControllersFrame::OnButtonLumivorLogViewerClick);
}

TControllersFrame::~TControllersFrame() = default;

QPushButton *TControllersFrame::AddButton(const char *name, const QString &caption, int x, int y)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(x, y, 120, 25);
    return button;
}

void TControllersFrame::Attach(TCtrlDataFrame *editorFrame, SiteModel *siteModel,
                               TCtrlConfigThread *linkWorker)
{
    editor = editorFrame;
    site = siteModel;
    store = &site->Store();
    worker = linkWorker;
    lines = new UnitListModel(*site, this);
    ListBoxControllerList->setModel(lines);
    // Selecting a line in code blocks these signals, so only the user's choice runs the handler:
    // a click (also on the line already selected) or a move with the keys.
    connect(ListBoxControllerList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TControllersFrame::OnListBoxControllerListClick);
    connect(ListBoxControllerList, &QAbstractItemView::clicked, this,
            &TControllersFrame::OnListBoxControllerListClick);
    connect(ListBoxControllerList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TControllersFrame::SelectionUsed);
    connect(worker, &TCtrlConfigThread::JobRunning, this, &TControllersFrame::OnJobRunning);
    client = std::make_unique<LinkClient>();
    companions.Reset();
    SelectLine(0);
}

void TControllersFrame::SetTimeouts(const LinkTimeouts &timeouts)
{
    client = std::make_unique<LinkClient>(timeouts);
}

void TControllersFrame::ReleaseClient()
{
    client.reset();
    // The site goes next: nothing here may reach it any more.
    jobHold.reset();
    ListBoxControllerList->setModel(nullptr);
}

void TControllersFrame::SetSiteJobRunning(bool running)
{
    siteJobRunning = running;
    LockList(running);
    // The current unit may have changed under the editor: show it anew.
    if (!running)
        OnListBoxControllerListClick();
    editor->SetSiteJobRunning(running);
    Q_EMIT JobRunning(running);
}

void TControllersFrame::LockList(bool locked)
{
    if (locked)
        DisableCommands();
    for (QWidget *control :
         {static_cast<QWidget *>(ListBoxControllerList), static_cast<QWidget *>(EditIPAddress),
          static_cast<QWidget *>(EditPort)})
        control->setEnabled(!locked);
}

void TControllersFrame::SelectLine(int line)
{
    const QSignalBlocker inCode(ListBoxControllerList->selectionModel());
    ListBoxControllerList->setCurrentIndex(lines->index(line));
    // The blocked signals would have told the view to draw the new line.
    ListBoxControllerList->viewport()->update();
}

int TControllersFrame::SelectedLine() const
{
    const QModelIndex current = ListBoxControllerList->currentIndex();
    return current.isValid() ? current.row() : 0;
}

QList<int> TControllersFrame::SelectedLines() const
{
    QList<int> selected;
    for (const QModelIndex &index : ListBoxControllerList->selectionModel()->selectedIndexes())
        selected << index.row();
    std::sort(selected.begin(), selected.end());
    if (selected.isEmpty())
        selected << SelectedLine();
    return selected;
}

void TControllersFrame::SelectUnit(int line)
{
    if (line < 0 || line >= TControllersConfig::SlotCount)
        return;
    SelectLine(line);
    OnListBoxControllerListClick();
}

void TControllersFrame::SelectUnits(const QList<int> &lines)
{
    if (lines.isEmpty())
        return;
    SelectUnit(lines.constFirst());
    QItemSelection selection;
    for (const int line : lines) {
        if (line >= 0 && line < TControllersConfig::SlotCount)
            selection.select(this->lines->index(line), this->lines->index(line));
    }
    ListBoxControllerList->selectionModel()->select(selection, QItemSelectionModel::Select);
}

void TControllersFrame::FocusUnitField(const UnitField &field)
{
    if (field.row == CcfRowOf(u"ip_address"))
        EditIPAddress->setFocus(Qt::OtherFocusReason);
    else if (field.row == CcfRowOf(u"ip_port"))
        EditPort->setFocus(Qt::OtherFocusReason);
}

void TControllersFrame::OnListBoxControllerListClick()
{
    store->SetCurrentIndex(SelectedLine());
    const QString address = store->ip_address();
    EditIPAddress->setText(address);
    if (!address.isEmpty()) {
        EditPort->setText(QString::number(store->ip_port()));
        EnableCommands();
    } else {
        EditPort->clear();
        DisableCommands();
        ButtonAddRead->setEnabled(true);
    }
    editor->RefreshPage();
}

void TControllersFrame::DisableCommands()
{
    for (QPushButton *button :
         {ButtonAddRead, ButtonMoveUp, ButtonMoveDown, ButtonDelete, ButtonLumivarConfig})
        button->setEnabled(false);
    editor->DisableCommands();
}

void TControllersFrame::EnableCommands()
{
    const int line = SelectedLine();
    ButtonAddRead->setEnabled(true);
    ButtonMoveUp->setEnabled(line > 0);
    ButtonMoveDown->setEnabled(line < TControllersConfig::SlotCount - 1);
    ButtonDelete->setEnabled(site->HoldsUnit(line));
    ButtonLumivarConfig->setEnabled(true);
    editor->EnableCommands();
}

std::optional<quint16> TControllersFrame::PortShown() const
{
    return UnitPortFromText(EditPort->text());
}

void TControllersFrame::OnButtonAddReadClick()
{
    if (!EntryEdit::CommitFocusedEdit())
        return;
    const QString address = EditIPAddress->text();
    if (!TControllersConfig::IsValidIpText(address) || address.isEmpty())
        return;
    // The unit is reached on the port shown beside its address, whichever slot it goes to.
    const std::optional<quint16> port = PortShown();
    if (!port) {
        ShowErrorMessage(UnitPortRequest.toString());
        return;
    }
    const int slot = site->PlaceUnit(address, *port);
    if (slot < 0)
        return;
    const bool otherSlot = slot != SelectedLine();
    SelectLine(slot);
    if (!ReadCurrentUnit() && otherSlot) {
        // The list shows the chosen slot; the editor follows it, so both show the same unit.
        editor->RefreshPage();
    }
}

bool TControllersFrame::ReadCurrentUnit()
{
    return RunJob(JobReadAll);
}

bool TControllersFrame::RunJob(int job)
{
    // A second command before the first job's start step has run (a quick double click) must
    // not touch the connection, which already belongs to the worker.
    if (worker->IsBusy() || siteJobRunning)
        return false;
    const UnitId unit = site->IdOf(store->CurrentIndex());
    // The worker connects: the window goes on drawing meanwhile, locked from the hand-over.
    client->SetUnit(store->ip_address(), store->ip_port());
    // Held from the hand-over: the worker owns the current record until the job's end step.
    auto hold = std::make_unique<SiteModel::Hold>(*site);
    if (!worker->RequestJob(client.get(), job))
        return false;
    jobUnit = unit;
    jobHold = std::move(hold);
    return true;
}

void TControllersFrame::OnJobRunning(bool running)
{
    // Locked at the hand-over, so that no click queued before the job's start step changes the
    // unit; the end step has given the controls back already.
    if (running)
        LockList(true);
    Q_EMIT JobRunning(running);
}

void TControllersFrame::JobStarted()
{
    LockList(true);
    LabelTableName->clear();
    LabelRecordId->clear();
    for (QLabel *label : {LabelTable, LabelRecord, LabelTableName, LabelRecordId})
        label->show();
}

QString TControllersFrame::ProgressText(int itemNumber, int itemTotal)
{
    return QStringLiteral("%1 / %2").arg(quint16(itemNumber), 5).arg(quint16(itemTotal));
}

void TControllersFrame::JobProgress(const QString &sectionTitle, int itemNumber, int itemTotal)
{
    LabelTableName->setText(sectionTitle);
    LabelRecordId->setText(ProgressText(itemNumber, itemTotal));
    Q_EMIT ProgressShown(sectionTitle, LabelRecordId->text());
}

void TControllersFrame::JobFinished(const JobOutcome &outcome)
{
    LockList(false);
    EnableCommands();
    for (QLabel *label : {LabelTable, LabelRecord, LabelTableName, LabelRecordId})
        label->hide();
    client->Disconnect();
    OnTCPClientDisconnected();

    QString message;
    if (!outcome.connected) {
        // Nothing reached the unit: the message is the connection's error alone.
        message = outcome.detail;
        site->JobNotStarted(jobUnit, {outcome.job, true, message, QDateTime::currentDateTime()});
    } else {
        message = OutcomeMessage(outcome, store->location(), client->Host(), client->Port());
        site->JobEnded(jobUnit, outcome,
                       {outcome.job, !outcome.Succeeded(), message, QDateTime::currentDateTime(),
                        false, outcome.check == JobOutcome::WriteCheck::NotVerified});
        if (outcome.job == JobReadAll)
            site->SetModified();
    }
    jobUnit = 0;
    // Let go after the worker's end step has returned: a file waiting for the site may open.
    QTimer::singleShot(0, this, [this] { jobHold.reset(); });
    if (!message.isEmpty()) {
        // Told once the job's end step has returned and the worker is free again.
        QTimer::singleShot(0, this, [message] { ShowErrorMessage(message); });
    }
}

QString TControllersFrame::OutcomeMessage(const JobOutcome &outcome, const QString &unitName,
                                          const QString &address, quint16 port)
{
    const JobOutcomeText text = DescribeJobOutcome(outcome, UnitLabel(unitName, address, port));
    QStringList lines = text.sentences;
    if (text.stopped)
        lines << JobNotCompleted.toString();
    return lines.join(u'\n');
}

void TControllersFrame::OnTCPClientDisconnected()
{
    EnableCommands();
}

void TControllersFrame::OnButtonMoveUpClick()
{
    const int line = SelectedLine();
    if (line <= 0 || !EntryEdit::CommitFocusedEdit())
        return;
    if (!site->Swap(line - 1, line))
        return;
    SelectLine(line - 1);
    OnListBoxControllerListClick();
}

void TControllersFrame::OnButtonMoveDownClick()
{
    const int line = SelectedLine();
    if (line > TControllersConfig::SlotCount - 2 || !EntryEdit::CommitFocusedEdit())
        return;
    if (!site->Swap(line, line + 1))
        return;
    SelectLine(line + 1);
    OnListBoxControllerListClick();
}

void TControllersFrame::OnButtonDeleteClick()
{
    if (!EntryEdit::CommitFocusedEdit())
        return;
    // The question is about this unit: while it is asked, the site is neither replaced nor
    // reordered (a file handed over meanwhile waits), and the answer finds the unit again.
    const UnitId unit = site->IdOf(SelectedLine());
    {
        const SiteModel::Hold hold(*site);
        if (!TErrorDlg::ConfirmDestructive(
                window(), QStringLiteral("Vybraná riadiaca jednotka bude odstránená zo zoznamu.")))
            return;
    }
    const int line = site->SlotOf(unit);
    if (line < 0 || !site->Delete(line))
        return;
    SelectLine(line);
    OnListBoxControllerListClick();
}

void TControllersFrame::OnEditPortExit()
{
    // A port typed beside another unit's address is that unit's: "Pridať / Čítať" takes it.
    if (EditIPAddress->text() != store->ip_address())
        return;
    const QString text = EditPort->text();
    bool isNumber = false;
    const uint value = text.toUInt(&isNumber);
    if (!isNumber) {
        EditPort->Refuse();
        ShowErrorMessage(QStringLiteral("%1 nie je platné číslo portu.").arg(QuotedValue(text)));
        return;
    }
    if (UnitPortFromText(text)) {
        if (value != store->ip_port()) {
            store->set_ip_port(quint16(value));
            site->UnitEdited(store->CurrentIndex());
        }
    } else {
        EditPort->setText(QString::number(store->ip_port()));
        EditPort->Refuse();
    }
}

// A program that cannot be started is not reported: the button simply does nothing.
void TControllersFrame::OnButtonLumivarConfigClick()
{
    companions.OpenConfigurator(store->CurrentIndex(), store->location(), store->ip_address(),
                                store->ip_port());
}

void TControllersFrame::OnButtonLumivorLogViewerClick()
{
    companions.OpenLogViewer();
}

void TControllersFrame::FocusList()
{
    ListBoxControllerList->setFocus(Qt::ShortcutFocusReason);
}
