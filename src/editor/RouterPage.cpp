#include "RouterPage.h"

#include "CcfElements.h"
#include "ControllersConfig.h"
#include "CtrlDataFrame.h"
#include "FixedLayout.h"
#include "IpAddressText.h"
#include "RouteLineText.h"
#include "SiteModel.h"
#include "UnitFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>

namespace {

// The route lines are columns of characters: they need a fixed pitch.
QFont RouteTableFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}

// The label of a route source; `source` is an index into the route table.
QString MessageAddressText(int source)
{
    if (source >= RouteSource::FirstController)
        return QStringLiteral("Správu od ovládača %1").arg(source - RouteSource::FirstController);
    if (source >= RouteSource::FirstLuminaire)
        return QStringLiteral("Správu pre svietidlo %1").arg(source - RouteSource::FirstLuminaire);
    if (source >= RouteSource::FirstGroup)
        return QStringLiteral("Správu pre skupinu svietidiel %1")
            .arg(source - RouteSource::FirstGroup);
    return QStringLiteral("Správu pre všetky svietidlá");
}

// What a screen reader calls an entry of the unit table; entries count from 0, as in the report.
QString UnitEntryName(int entry)
{
    return CcfCaption(CcfRowOf(u"router_address"), entry);
}

// A destination box is named after the unit it sends to, or after its entry while it has none.
void ShowDestination(QCheckBox *check, int entry, const QString &unitName)
{
    check->setText(unitName);
    check->setAccessibleName(unitName.isEmpty() ? UnitEntryName(entry) : unitName);
}

constexpr int RowPitch = 26;
constexpr int FirstRowY = 52;

} // namespace

RouterPage::RouterPage(TCtrlDataFrame &frame, QWidget *parent)
    : EditorPage(frame, RoutingSection, parent), ListBoxRouteTable(new QListWidget(this)),
      LabelMessageAddress(new QLabel(this))
{
    setObjectName(QStringLiteral("RouterPage"));

    auto *labelControllerList = AddLabel(
        this, "LabelControllerList",
        QStringLiteral("Tabuľka riadiacich jednotiek, ktorým môžu byť posielané správy."), 8, 8);
    labelControllerList->setGeometry(8, 8, 256, 36);
    labelControllerList->setAlignment(Qt::AlignCenter);
    labelControllerList->setWordWrap(true);

    AddLabel(this, "LabelRuoteTable", QStringLiteral("Smerovacia tabuľka"), 284, 8)
        ->setBuddy(ListBoxRouteTable);
    // In the page's font: its blanks place the two heads over the list's columns.
    AddLabel(this, "LabelRouteTableHeader",
             QStringLiteral("         Správy               Riadiace jednotky   "), 284, 30);
    ListBoxRouteTable->setObjectName(QStringLiteral("ListBoxRouteTable"));
    ListBoxRouteTable->setFont(RouteTableFont());
    ListBoxRouteTable->setGeometry(284, FirstRowY, 300, 16 * RowPitch - 5);
    ListBoxRouteTable->setUniformItemSizes(true);

    AddLabel(this, "LabelRouteTableRecord", QStringLiteral("Záznam smerovacej tabuľky"), 604, 8);
    LabelMessageAddress->setObjectName(QStringLiteral("LabelMessageAddress"));
    LabelMessageAddress->setGeometry(604, 26, 292, 18);
    LabelMessageAddress->setAlignment(Qt::AlignCenter);
    AddLabel(this, "LabelSend", QStringLiteral("poslať riadiacim jednotkám:"), 604, 42);

    for (int entry = 0; entry < UnitTableSize; ++entry) {
        const int y = FirstRowY + entry * RowPitch;
        auto *combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("ComboBox%1CU").arg(entry + 1));
        combo->setGeometry(16, y, 240, 21);
        combo->setAccessibleName(UnitEntryName(entry));
        // Only choosing an item changes the record; a typed text would name no slot.
        combo->setEditable(false);
        connect(combo, &QComboBox::activated, this,
                [this, entry](int item) { OnComboBoxCUSelect(entry, item); });
        frame.UnitCombos.append(combo);

        auto *check = new QCheckBox(this);
        check->setObjectName(QStringLiteral("CheckBox%1CU").arg(entry + 1));
        check->setGeometry(620, y, 276, 21);
        check->setEnabled(false);
        ShowDestination(check, entry, QString());
        connect(check, &QCheckBox::clicked, this, [this, entry] { OnCheckBoxCUClick(entry); });
        frame.DestinationChecks.append(check);
    }

    // Tab goes as the page reads: down the units' column, the route table, then its destinations.
    QList<QWidget *> order(frame.UnitCombos.begin(), frame.UnitCombos.end());
    order.append(ListBoxRouteTable);
    order.append(QList<QWidget *>(frame.DestinationChecks.begin(), frame.DestinationChecks.end()));
    for (qsizetype at = 1; at < order.size(); ++at)
        setTabOrder(order[at - 1], order[at]);

    connect(ListBoxRouteTable, &QListWidget::currentRowChanged, this,
            &RouterPage::OnListBoxRouteTableClick);
}

QWidget *RouterPage::FieldControl(const UnitField &field)
{
    switch (field.row) {
    case CcfRowOf(u"router_address/address"):
    case CcfRowOf(u"router_address/port"):
    case CcfRowOf(u"router_address/index"):
        return frame.UnitCombos.value(field.item);
    case CcfRowOf(u"router_routes"):
        if (field.item >= RouteSource::ShownCount)
            return nullptr;
        ListBoxRouteTable->setCurrentRow(field.item);
        return ListBoxRouteTable;
    default:
        return nullptr;
    }
}

void RouterPage::OnRouterPageShow()
{
    TControllersConfig &store = frame.Store();
    frame.BeginPageShow(RoutingSection);

    QStringList names;
    QList<quint32> packedAddresses;
    names << QString();
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
        const ControllerRecord &unit = store.Record(slot);
        names << unit.location.Text();
        packedAddresses << PackedIp(unit.cu_ip_addr.View());
    }

    for (int entry = 0; entry < UnitTableSize; ++entry) {
        QComboBox *combo = frame.UnitCombos[entry];
        combo->clear();
        combo->addItems(names);
        const int slot = int(packedAddresses.indexOf(store.router_address_address(entry)));
        combo->setCurrentIndex(slot < 0 ? -1 : slot + 1);
        QCheckBox *check = frame.DestinationChecks[entry];
        check->setEnabled(!store.router_address(entry).IsEmpty());
        ShowDestination(check, entry, combo->currentText());
    }

    {
        const QSignalBlocker blocker(ListBoxRouteTable);
        ListBoxRouteTable->clear();
        for (int source = 0; source < RouteSource::ShownCount; ++source)
            ListBoxRouteTable->addItem(RouteLineText(store.CurrentRecord(), source, false));
        ListBoxRouteTable->setCurrentRow(0);
    }
    OnListBoxRouteTableClick();
    frame.EndPageShow();
}

// Setting the check boxes here runs no click handler, so filling them marks nothing.
void RouterPage::OnListBoxRouteTableClick()
{
    const int source = ListBoxRouteTable->currentRow();
    if (source < 0)
        return;
    LabelMessageAddress->setText(MessageAddressText(source));
    const quint16 destinations = frame.Store().router_routes(source);
    for (int entry = 0; entry < UnitTableSize; ++entry)
        frame.DestinationChecks[entry]->setChecked((destinations >> entry) & 1u);
}

void RouterPage::OnCheckBoxCUClick(int entry)
{
    const int source = ListBoxRouteTable->currentRow();
    if (frame.IsRefreshing() || source < 0)
        return;
    quint16 destinations = frame.Store().router_routes(source);
    if (frame.DestinationChecks[entry]->isChecked())
        destinations |= quint16(1u << entry);
    else
        destinations &= quint16(~(1u << entry));
    if (!frame.SetField(UnitFieldAt(CcfRowOf(u"router_routes"), source),
                        QString::number(destinations))) {
        OnListBoxRouteTableClick(); // the box shows the route as it is
        return;
    }
    UpdateRouteLine();
}

void RouterPage::UpdateRouteLine()
{
    const int source = ListBoxRouteTable->currentRow();
    if (source >= 0)
        ListBoxRouteTable->item(source)->setText(
            RouteLineText(frame.Store().CurrentRecord(), source, false));
}

void RouterPage::OnComboBoxCUSelect(int entry, int item)
{
    const int slot = item == 0 ? TControllersConfig::NotFound : item - 1;
    using Choice = TControllersConfig::DestinationChoice;
    const Choice choice = frame.PageEdit([entry, slot](SiteModel &site, int current) {
        return site.ChooseDestination(current, entry, slot);
    });
    switch (choice) {
    case Choice::Stored:
    case Choice::Emptied:
        break;
    case Choice::RefusedItself:
    case Choice::RefusedAlreadyChosen:
    case Choice::RefusedNoOwnAddress:
        ShowStoredEntry(entry);
        break;
    }
    FollowCombo(entry);
}

void RouterPage::ShowStoredEntry(int entry)
{
    const quint8 index = frame.Store().router_address_index(entry);
    QComboBox *combo = frame.UnitCombos[entry];
    if (index == UnitTableEntry::EmptyEntryIndex)
        combo->setCurrentIndex(0);
    else if (index < TControllersConfig::SlotCount)
        combo->setCurrentIndex(index + 1);
    else
        combo->setCurrentIndex(-1); // an index from a unit or a file that names no slot
}

void RouterPage::FollowCombo(int entry)
{
    QComboBox *combo = frame.UnitCombos[entry];
    QCheckBox *check = frame.DestinationChecks[entry];
    check->setEnabled(combo->currentIndex() > 0);
    ShowDestination(check, entry, combo->currentText());
}

void RouterPage::ResetTables()
{
    // The site's announcement fills the page again.
    frame.Site().ClearUnitTables(frame.CurrentSlot());
}
