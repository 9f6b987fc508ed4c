#include "ScanDialog.h"

#include "DialogFlags.h"
#include "MessageBox.h"
#include "SiteModel.h"
#include "UiFont.h"
#include "UnitPort.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

enum Column
{
    AddressColumn,
    PortColumn,
    NameColumn,
    OwnAddressColumn,
    VersionColumn,
    InListColumn
};

} // namespace

TScanDialog::TScanDialog(SiteModel &site, QWidget *parent)
    : QDialog(parent), site(site), hold(site), EditFrom(new QLineEdit(this)),
      EditTo(new QLineEdit(this)), EditScanPort(new QLineEdit(this)),
      ButtonSearch(new QPushButton(QStringLiteral("Hľadať"), this)),
      LabelScanState(new QLabel(this)), ListFoundUnits(new QTreeWidget(this)),
      ButtonAddSelected(new QPushButton(QStringLiteral("Pridať vybrané"), this)),
      ButtonClose(new QPushButton(QStringLiteral("Zavrieť"), this))
{
    setObjectName(QStringLiteral("ScanDialog"));
    setWindowTitle(QStringLiteral("Vyhľadať jednotky"));
    setFont(UiFont());
    setWindowFlags(DialogWindowFlags);
    resize(700, 400);

    EditFrom->setObjectName(QStringLiteral("EditFrom"));
    EditTo->setObjectName(QStringLiteral("EditTo"));
    EditScanPort->setObjectName(QStringLiteral("EditScanPort"));
    EditScanPort->setValidator(new QIntValidator(1, 65535, EditScanPort));
    EditScanPort->setMaxLength(5);
    EditScanPort->setText(QString::number(DefaultUnitPort));
    for (QLineEdit *edit : {EditFrom, EditTo})
        edit->setMaxLength(15);
    ButtonSearch->setObjectName(QStringLiteral("ButtonSearch"));
    ButtonSearch->setDefault(true);
    LabelScanState->setObjectName(QStringLiteral("LabelScanState"));
    ListFoundUnits->setObjectName(QStringLiteral("ListFoundUnits"));
    ListFoundUnits->setRootIsDecorated(false);
    ListFoundUnits->setUniformRowHeights(true);
    ListFoundUnits->setHeaderLabels({QStringLiteral("Adresa"), QStringLiteral("Port"),
                                     QStringLiteral("Názov"), QStringLiteral("Vlastná adresa"),
                                     QStringLiteral("Verzia"), QStringLiteral("V zozname")});
    ListFoundUnits->setColumnWidth(AddressColumn, 120);
    ListFoundUnits->setColumnWidth(PortColumn, 55);
    ListFoundUnits->setColumnWidth(NameColumn, 180);
    ListFoundUnits->setColumnWidth(OwnAddressColumn, 110);
    ListFoundUnits->setColumnWidth(VersionColumn, 60);
    // The name takes what the other columns leave: every column fits the dialog's width.
    ListFoundUnits->header()->setStretchLastSection(false);
    ListFoundUnits->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    ListFoundUnits->header()->setSectionResizeMode(InListColumn, QHeaderView::ResizeToContents);
    ButtonAddSelected->setObjectName(QStringLiteral("ButtonAddSelected"));
    ButtonAddSelected->setEnabled(false);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));

    auto *range = new QHBoxLayout;
    const auto caption = [this](const char *name, const QString &text, QWidget *buddy) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setBuddy(buddy);
        return label;
    };
    range->addWidget(caption("LabelFrom", QStringLiteral("&Od"), EditFrom));
    range->addWidget(EditFrom);
    range->addWidget(caption("LabelTo", QStringLiteral("&Do"), EditTo));
    range->addWidget(EditTo);
    range->addWidget(caption("LabelScanPort", QStringLiteral("&Port"), EditScanPort));
    range->addWidget(EditScanPort);
    EditScanPort->setMaximumWidth(60);
    range->addWidget(ButtonSearch);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(LabelScanState, 1);
    buttons->addWidget(ButtonAddSelected);
    buttons->addWidget(ButtonClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(range);
    layout->addWidget(ListFoundUnits, 1);
    layout->addLayout(buttons);

    connect(ButtonSearch, &QPushButton::clicked, this, &TScanDialog::OnButtonSearchClick);
    for (QLineEdit *edit : {EditFrom, EditTo, EditScanPort})
        connect(edit, &QLineEdit::textEdited, this, [this] { ButtonSearch->setDefault(true); });
    connect(ButtonAddSelected, &QPushButton::clicked, this, &TScanDialog::OnButtonAddSelectedClick);
    connect(ButtonClose, &QPushButton::clicked, this, &TScanDialog::reject);
    connect(ListFoundUnits, &QTreeWidget::itemChanged, this, [this] {
        bool any = false;
        for (int i = 0; i < ListFoundUnits->topLevelItemCount(); ++i)
            any = any || ListFoundUnits->topLevelItem(i)->checkState(AddressColumn) == Qt::Checked;
        ButtonAddSelected->setEnabled(any && !IsScanning());
    });
    SuggestRange();
}

TScanDialog::~TScanDialog() = default;

namespace {

// The computer's first IPv4 address on a network that is up, loopback aside; empty without one.
QString OwnNetworkAddress()
{
    for (const QNetworkInterface &face : QNetworkInterface::allInterfaces()) {
        const auto flags = face.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : face.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return entry.ip().toString();
        }
    }
    return QString();
}

} // namespace

void TScanDialog::SuggestRange()
{
    QString network = QStringLiteral("192.168.1");
    const int current = site.Store().CurrentIndex();
    int used = site.HoldsUnit(current) ? current : -1;
    for (int slot = 0; used < 0 && slot < SiteModel::SlotCount; ++slot) {
        if (site.HoldsUnit(slot))
            used = slot;
    }
    if (used >= 0) {
        const ControllerRecord &unit = site.Record(used);
        const QString address = unit.ip_address.Text();
        network = address.left(address.lastIndexOf(u'.'));
        EditScanPort->setText(QString::number(unit.ip_port));
    } else if (const QString own = OwnNetworkAddress(); !own.isEmpty()) {
        // An empty list: the units are most likely on the computer's own network. Only proposed:
        // nothing is sent before the user asks (on an office network it would probe the office).
        network = own.left(own.lastIndexOf(u'.'));
    }
    EditFrom->setText(network + QStringLiteral(".1"));
    EditTo->setText(network + QStringLiteral(".254"));
}

void TScanDialog::keyPressEvent(QKeyEvent *event)
{
    // Enter searches until a search of the range as it stands found units to add; then it adds
    // them and closes (they are then read). Editing the range makes it search again.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::NoModifier) {
        if (ButtonAddSelected->isEnabled() && ButtonAddSelected->isDefault() && !IsScanning()) {
            OnButtonAddSelectedClick();
            ButtonClose->click();
            return;
        }
        QWidget *focused = focusWidget();
        if (focused == EditFrom || focused == EditTo || focused == EditScanPort) {
            OnButtonSearchClick();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void TScanDialog::OnButtonSearchClick()
{
    const QString to = EditTo->text().trimmed().isEmpty() ? EditFrom->text() : EditTo->text();
    const std::optional<ScanRange> range = ScanRangeOf(EditFrom->text().trimmed(), to.trimmed());
    if (!range) {
        ShowErrorMessage(QStringLiteral("Zadajte rozsah adries, napríklad od 192.168.1.1 do "
                                        "192.168.1.254."));
        return;
    }
    if (range->Count() > MaxScanAddresses) {
        ShowErrorMessage(QStringLiteral("Rozsah má %1 adries; prehľadať možno najviac %2 naraz.")
                             .arg(range->Count())
                             .arg(MaxScanAddresses));
        return;
    }
    const std::optional<quint16> port = UnitPortFromText(EditScanPort->text());
    if (!port) {
        ShowErrorMessage(UnitPortRequest.toString());
        return;
    }
    // "Hľadať" during a search starts over with the range as it stands now.
    LetRunningScanGo();
    found.clear();
    ListFoundUnits->clear();
    ButtonAddSelected->setEnabled(false);
    ButtonSearch->setDefault(true);
    scan = std::make_unique<UnitScan>(*range, *port, options);
    const int number = ++scanNumber;
    connect(scan.get(), &UnitScan::Progress, this, &TScanDialog::OnScanProgress);
    // Queued: the handler lets the scan go. The number keeps a search given up from ending the
    // one that replaced it.
    connect(
        scan.get(), &UnitScan::Finished, this,
        [this, number] {
            if (number == scanNumber)
                OnScanFinished();
        },
        Qt::QueuedConnection);
    scan->Start();
    OnScanProgress();
}

void TScanDialog::LetRunningScanGo()
{
    if (!scan)
        return;
    // Its addresses being tried end on their own time; the dialog does not wait for them, and
    // takes what is left along when it goes.
    UnitScan *old = scan.release();
    old->disconnect(this);
    old->setParent(this);
    old->Stop();
    if (old->IsRunning())
        connect(old, &UnitScan::Finished, old, &QObject::deleteLater);
    else
        old->deleteLater();
}

void TScanDialog::OnScanProgress()
{
    if (!scan)
        return;
    LabelScanState->setText(QStringLiteral("Hľadá sa… %1 / %2 adries, nájdené: %3")
                                .arg(scan->AddressesDone())
                                .arg(scan->AddressesTotal())
                                .arg(scan->Found().size()));
}

void TScanDialog::OnScanFinished()
{
    if (!scan)
        return;
    found = scan->Found();
    scan.release()->deleteLater();
    LabelScanState->setText(
        found.isEmpty() ? QStringLiteral("Nenašla sa žiadna riadiaca jednotka.")
                        : QStringLiteral("Nájdené riadiace jednotky: %1").arg(found.size()));
    ShowFound();
    // Found units to add: Enter adds them.
    if (ButtonAddSelected->isEnabled())
        ButtonAddSelected->setDefault(true);
    Q_EMIT ScanFinished();
}

void TScanDialog::ShowFound()
{
    const QSignalBlocker filling(ListFoundUnits);
    ListFoundUnits->clear();
    bool any = false;
    for (const FoundUnit &unit : found) {
        auto *line = new QTreeWidgetItem(ListFoundUnits);
        line->setText(AddressColumn, unit.host);
        line->setText(PortColumn, QString::number(unit.port));
        line->setText(NameColumn, unit.name);
        line->setText(OwnAddressColumn, unit.ownAddress);
        line->setText(VersionColumn, unit.VersionText());
        const bool inList = site.SlotOfAddress(unit.host) >= 0;
        line->setText(InListColumn, !inList                         ? QString()
                                    : justAdded.contains(unit.host) ? QStringLiteral("pridaná")
                                                                    : QStringLiteral("áno"));
        line->setFlags(line->flags() | Qt::ItemIsUserCheckable);
        line->setCheckState(AddressColumn, inList ? Qt::Unchecked : Qt::Checked);
        if (inList) {
            for (int column = 0; column < ListFoundUnits->columnCount(); ++column)
                line->setForeground(column, palette().brush(QPalette::Disabled, QPalette::Text));
        }
        any = any || !inList;
    }
    ButtonAddSelected->setEnabled(any);
}

void TScanDialog::OnButtonAddSelectedClick()
{
    QList<NewUnit> chosen;
    for (int i = 0; i < ListFoundUnits->topLevelItemCount() && i < found.size(); ++i) {
        if (ListFoundUnits->topLevelItem(i)->checkState(AddressColumn) != Qt::Checked)
            continue;
        const FoundUnit &unit = found.at(i);
        chosen << NewUnit{unit.host, unit.port, unit.name, unit.ownAddress};
    }
    QList<NewUnit> noRoom;
    const QList<int> added = site.AddUnits(chosen, &noRoom);
    for (const int slot : added)
        justAdded.insert(site.Record(slot).ip_address.Text());
    ShowFound();
    if (!added.isEmpty())
        Q_EMIT UnitsAdded(added);
    // Said in the dialog, which stays open: nothing to confirm.
    QString message = QStringLiteral("Pridané riadiace jednotky: %1.").arg(added.size());
    if (!added.isEmpty())
        message += u' ' + QStringLiteral("Ich konfigurácia sa prečíta po zatvorení okna.");
    if (!noRoom.isEmpty()) {
        QStringList left;
        for (const NewUnit &unit : noRoom)
            left << unit.host;
        message += u' ' + QStringLiteral("V zozname nie je voľné miesto pre ďalšie riadiace "
                                         "jednotky; nepridané: %1 (%2).")
                              .arg(noRoom.size())
                              .arg(left.join(QStringLiteral(", ")));
    }
    LabelScanState->setText(message);
}

void TScanDialog::reject()
{
    // Closing stops the scan; its threads are let go before the dialog goes.
    if (scan) {
        scan->Stop();
        scan.reset();
    }
    QDialog::reject();
}
