#include "AddressPage.h"

#include "ControllerListPort.h"
#include "ControllersConfig.h"
#include "CtrlDataFrame.h"
#include "EntryEdit.h"
#include "FirmwareVersion.h"
#include "FixedLayout.h"
#include "SiteModel.h"

#include <QFrame>
#include <QLabel>

AddressPage::AddressPage(TCtrlDataFrame &frame, QWidget *parent)
    : EditorPage(frame, AddressesSection, parent)
{
    setObjectName(QStringLiteral("AddressPage"));

    AddGroup(this, 8, 8, 400, 64);
    QLabel *locationCaption = AddLabel(
        this, "LabelPosition", QStringLiteral("Názov - umiestnenie riadiacej jednotky"), 20, 16);
    EditLocation = AddEdit("EditLocation", 20, 36, 376, 31);
    // Each caption is its edit's name for screen readers.
    locationCaption->setBuddy(EditLocation);

    AddGroup(this, 8, 84, 400, 180);
    AddLabel(this, "LabelTcpIp", QStringLiteral("TCP/IP"), 20, 92);
    struct AddressRow
    {
        const char *label;
        const char *caption;
        const char *edit;
        EntryEdit **member;
    };
    const AddressRow rows[] = {
        {"LabelAddress", "Adresa", "EditAddress", &EditAddress},
        {"LabelMask", "Mask", "EditMask", &EditMask},
        {"LabelGateway", "Gateway", "EditGateway", &EditGateway},
        {"LabelDNS", "DNS", "EditDNS", &EditDNS},
        {"LabelDNS2", "DNS 2", "EditDNS2", &EditDNS2},
    };
    int y = 116;
    for (const AddressRow &row : rows) {
        QLabel *caption = AddLabel(this, row.label, QString::fromUtf8(row.caption), 20, y + 3);
        *row.member = AddEdit(row.edit, 100, y, 120, 15);
        EntryEdit *edit = *row.member;
        caption->setBuddy(edit);
        connect(edit, &EntryEdit::Exited, this, [this, edit] { OnEditIpAddressExit(edit); });
        y += 28;
    }
    connect(EditLocation, &EntryEdit::Exited, this, &AddressPage::OnEditLocationExit);

    AddGroup(this, 424, 8, 240, 64);
    QLabel *versionCaption = AddLabel(
        this, "LabelVersion", QStringLiteral("Verzia firmvéru riadiacej jednotky"), 436, 16);
    EditVersion = new QLineEdit(this);
    versionCaption->setBuddy(EditVersion);
    EditVersion->setObjectName(QStringLiteral("EditVersion"));
    EditVersion->setGeometry(436, 36, 120, 21);
    EditVersion->setReadOnly(true);
    EditVersion->setAlignment(Qt::AlignCenter);
}

EntryEdit *AddressPage::AddEdit(const char *name, int x, int y, int width, int maxLength)
{
    auto *edit = new EntryEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(x, y, width, 21);
    edit->setMaxLength(maxLength);
    connect(edit, &EntryEdit::Entered, this, [this, edit] { frame.OnEditEnter(edit->text()); });
    connect(edit, &QLineEdit::textChanged, &frame, &TCtrlDataFrame::OnChange);
    return edit;
}

void AddressPage::OnAddressPageShow()
{
    TControllersConfig &store = frame.Store();
    frame.BeginPageShow(AddressesSection);
    const QString location = store.location();
    EditLocation->setText(location);
    EditAddress->setText(store.cu_ip_addr());
    EditMask->setText(store.mask());
    EditGateway->setText(store.gateway());
    EditDNS->setText(store.dns());
    EditDNS2->setText(store.dns2());
    EditVersion->setText(
        FirmwareVersionText(store.version_major(), store.version_minor(), VersionStyle::Aligned));
    frame.EndPageShow();
}

void AddressPage::OnEditLocationExit()
{
    if (EditLocation->text() == frame.EntryTextValue())
        return; // not changed here: the record keeps its own text
    TControllersConfig &store = frame.Store();
    store.set_location(EditLocation->text());
    frame.Site().RecordChanged(store.CurrentIndex());
}

void AddressPage::OnEditIpAddressExit(EntryEdit *edit)
{
    const QString text = edit->text();
    if (!TControllersConfig::IsValidIpText(text)) {
        edit->setText(frame.EntryTextValue());
        edit->Refuse();
        return;
    }
    TControllersConfig &store = frame.Store();
    if (edit == EditAddress)
        store.set_cu_ip_addr(text);
    else if (edit == EditMask)
        store.set_mask(text);
    else if (edit == EditGateway)
        store.set_gateway(text);
    else if (edit == EditDNS)
        store.set_dns(text);
    else if (edit == EditDNS2)
        store.set_dns2(text);
}
