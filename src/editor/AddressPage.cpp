#include "AddressPage.h"

#include "CcfElements.h"
#include "ControllersConfig.h"
#include "CtrlDataFrame.h"
#include "EntryEdit.h"
#include "FirmwareVersion.h"
#include "FixedLayout.h"
#include "SiteModel.h"
#include "UnitFields.h"

#include <QFrame>
#include <QLabel>

#include <iterator>

namespace {

// The edits of single fields under "TCP/IP", a row each: the caption is the field's (from the
// field table) with the edit beside it; what is typed is stored through the field's row. A text
// is checked as an address, a number as one its field can hold.
struct FieldEditPlace
{
    const char *label;
    const char *edit;
    int row; // of CcfUnitElements
};
constexpr FieldEditPlace FieldEditPlaces[] = {
    {"LabelAddress", "EditAddress", CcfRowOf(u"cu_ip_addr")},
    {"LabelMask", "EditMask", CcfRowOf(u"mask")},
    {"LabelGateway", "EditGateway", CcfRowOf(u"gateway")},
    {"LabelDNS", "EditDNS", CcfRowOf(u"dns")},
    {"LabelDNS2", "EditDNS2", CcfRowOf(u"dns2")},
};
constexpr int FieldEditTop = 116;
constexpr int FieldEditPitch = 28;

constexpr bool PlacesAreFields()
{
    for (const FieldEditPlace &place : FieldEditPlaces) {
        const CcfElement &e = CcfUnitElements[place.row];
        if (e.caption.empty() || CcfSectionOf(place.row) != SectionAddresses ||
            (e.kind != CcfKind::Text && e.kind != CcfKind::Integer) || !e.member)
            return false;
    }
    return true;
}
static_assert(PlacesAreFields(), "an edit of the page shows a captioned field of the addresses");

const CcfElement &FieldOf(int index)
{
    return CcfUnitElements[FieldEditPlaces[index].row];
}

QString FieldText(const CcfElement &e, const ControllerRecord &record)
{
    return e.kind == CcfKind::Text ? e.text(record).toString()
                                   : QString::number(e.number(record, 0));
}

// The largest number of the field's bytes on the wire.
quint32 LargestNumber(const CcfElement &e)
{
    return e.wire.length >= 4 ? 0xFFFFFFFFu : (1u << (8 * e.wire.length)) - 1;
}

} // namespace

AddressPage::AddressPage(TCtrlDataFrame &frame, QWidget *parent)
    : EditorPage(frame, AddressesSection, parent)
{
    setObjectName(QStringLiteral("AddressPage"));

    AddGroup(this, 8, 8, 400, 64);
    QLabel *locationCaption =
        AddLabel(this, "LabelPosition", CcfCaption(CcfRowOf(u"location")), 20, 16);
    EditLocation = AddEdit("EditLocation", 20, 36, 376, 31);
    // Each caption is its edit's name for screen readers.
    locationCaption->setBuddy(EditLocation);

    constexpr int fieldCount = int(std::size(FieldEditPlaces));
    AddGroup(this, 8, 84, 400, FieldEditTop - 84 + fieldCount * FieldEditPitch + 8);
    AddLabel(this, "LabelTcpIp", QStringLiteral("TCP/IP"), 20, 92);
    for (int index = 0; index < fieldCount; ++index) {
        const FieldEditPlace &place = FieldEditPlaces[index];
        const CcfElement &e = FieldOf(index);
        const int y = FieldEditTop + index * FieldEditPitch;
        QLabel *caption = AddLabel(this, place.label, CcfCaption(place.row), 20, y + 3);
        EntryEdit *edit =
            AddEdit(place.edit, 100, y, 120,
                    e.kind == CcfKind::Text ? AddressTextField - 1
                                            : int(QString::number(LargestNumber(e)).size()));
        if (e.kind != CcfKind::Text)
            edit->SetDigitsOnly();
        caption->setBuddy(edit);
        connect(edit, &EntryEdit::Exited, this, [this, index] { OnEditFieldExit(index); });
        FieldEdits.append(edit);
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

QWidget *AddressPage::FieldControl(const UnitField &field)
{
    if (field.row == CcfRowOf(u"location"))
        return EditLocation;
    for (int index = 0; index < FieldEdits.size(); ++index) {
        if (FieldEditPlaces[index].row == field.row)
            return FieldEdits[index];
    }
    return nullptr;
}

void AddressPage::OnAddressPageShow()
{
    TControllersConfig &store = frame.Store();
    frame.BeginPageShow(AddressesSection);
    const QString location = store.location();
    EditLocation->setText(location);
    for (int index = 0; index < FieldEdits.size(); ++index)
        FieldEdits[index]->setText(FieldText(FieldOf(index), store.CurrentRecord()));
    EditVersion->setText(
        FirmwareVersionText(store.version_major(), store.version_minor(), VersionStyle::Aligned));
    frame.EndPageShow();
}

void AddressPage::OnEditLocationExit()
{
    if (EditLocation->text() == frame.EntryTextValue())
        return; // not changed here: the record keeps its own text
    frame.TakeEditText(UnitFieldAt(CcfRowOf(u"location")), *EditLocation);
}

void AddressPage::OnEditFieldExit(int index)
{
    // The field's rule decides, as for the tool; a new own address of the unit moves the other
    // units' references to it along.
    frame.TakeEditText(UnitFieldAt(FieldEditPlaces[index].row), *FieldEdits[index]);
}
