#include "LoggerPage.h"

#include "CcfElements.h"
#include "ControllerListPort.h"
#include "ControllersConfig.h"
#include "CtrlDataFrame.h"
#include "EntryEdit.h"
#include "ErrorDlg.h"
#include "FixedLayout.h"
#include "LinkJob.h"
#include "MessageBox.h"
#include "PageLimits.h"
#include "SiteModel.h"
#include "UnitFields.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace {

using PageLimits::HighestPower;
constexpr int GridColumns = 8;
constexpr int CellWidth = 108;
constexpr int RowPitch = 28;
constexpr int GridX = 16;
constexpr int GridY = 76;

} // namespace

LoggerPage::LoggerPage(TCtrlDataFrame &frame, QWidget *parent)
    : EditorPage(frame, LoggerSection, parent),
      CheckBoxActive(new QCheckBox(CcfCaption(CcfRowOf(u"logger/active")), this)),
      ButtonBalastAll(new QPushButton(QStringLiteral("Nastaviť"), this)),
      ButtonEraseLogData(new QPushButton(QStringLiteral("Zmazať"), this))
{
    setObjectName(QStringLiteral("LoggerPage"));

    CheckBoxActive->setObjectName(QStringLiteral("CheckBoxActive"));
    CheckBoxActive->setGeometry(GridX, 16, 300, 20);
    connect(CheckBoxActive, &QCheckBox::clicked, this, &LoggerPage::OnCheckBoxActiveClick);

    AddLabel(this, QStringLiteral("LabelMaxPower"), QStringLiteral("Inštalovaný príkon svietidiel"),
             GridX, 52);
    for (int luminaire = 0; luminaire < LuminaireCount; ++luminaire) {
        const int x = GridX + luminaire % GridColumns * CellWidth;
        const int y = GridY + luminaire / GridColumns * RowPitch;
        QLabel *number = AddLabel(this, QStringLiteral("LabelBalast%1").arg(luminaire + 1),
                                  QString::number(luminaire), x, y + 3);
        number->setFixedWidth(24);
        number->setAlignment(Qt::AlignRight);
        EntryEdit *edit =
            AddPowerEdit(QStringLiteral("EditBalast%1").arg(luminaire + 1), x + 30, y);
        // For screen readers the edit is named with the number shown beside it.
        edit->setAccessibleName(CcfCaption(CcfRowOf(u"logger/max_powers"), luminaire));
        connect(edit, &QLineEdit::textChanged, &frame, &TCtrlDataFrame::OnChange);
        frame.PowerEdits.append(edit);
    }

    const int allY = GridY + LuminaireCount / GridColumns * RowPitch + 16;
    QLabel *allCaption = AddLabel(this, QStringLiteral("LabelBalastAll"),
                                  QStringLiteral("Všetky svietidlá"), GridX, allY + 3);
    EditBalastAll = AddPowerEdit(QStringLiteral("EditBalastAll"), GridX + 120, allY);
    allCaption->setBuddy(EditBalastAll);
    ButtonBalastAll->setObjectName(QStringLiteral("ButtonBalastAll"));
    ButtonBalastAll->setGeometry(GridX + 200, allY - 2, 75, 25);
    connect(ButtonBalastAll, &QPushButton::clicked, this, &LoggerPage::OnButtonBalastAllClick);

    const int eraseY = allY + 48;
    AddLabel(this, QStringLiteral("LabelEraseLogData"),
             QStringLiteral("Zmazať pamäť pre záznam údajov v riadiacej jednotke"), GridX,
             eraseY + 5);
    ButtonEraseLogData->setObjectName(QStringLiteral("ButtonEraseLogData"));
    ButtonEraseLogData->setGeometry(GridX + 320, eraseY, 75, 25);
    // Like "Čítať" and "Zapísať": there is no unit to erase until a used slot is selected.
    ButtonEraseLogData->setEnabled(false);
    connect(ButtonEraseLogData, &QPushButton::clicked, this,
            &LoggerPage::OnButtonEraseLogDataClick);
    frame.SetEraseLogButton(ButtonEraseLogData);
}

QWidget *LoggerPage::FieldControl(const UnitField &field)
{
    if (field.row == CcfRowOf(u"logger/active"))
        return CheckBoxActive;
    if (field.row == CcfRowOf(u"logger/max_powers"))
        return frame.PowerEdits.value(field.item);
    return nullptr;
}

EntryEdit *LoggerPage::AddPowerEdit(const QString &name, int x, int y)
{
    auto *edit = new EntryEdit(this);
    edit->setObjectName(name);
    edit->setGeometry(x, y, 56, 21);
    edit->setAlignment(Qt::AlignRight);
    edit->SetDigitsOnly();
    edit->setMaxLength(5);
    connect(edit, &EntryEdit::Entered, this, [this, edit] { frame.OnEditEnter(edit->text()); });
    connect(edit, &EntryEdit::Exited, this, [this, edit] { OnEditBalastPowerExit(edit); });
    return edit;
}

void LoggerPage::OnLoggerPageShow()
{
    const TControllersConfig &store = frame.Store();
    frame.BeginPageShow(LoggerSection);
    for (int luminaire = 0; luminaire < LuminaireCount; ++luminaire)
        frame.PowerEdits[luminaire]->setText(QString::number(store.max_powers(luminaire)));
    CheckBoxActive->setChecked(store.active() != 0);
    frame.EndPageShow();
}

void LoggerPage::OnCheckBoxActiveClick()
{
    frame.SetField(UnitFieldAt(CcfRowOf(u"logger/active")),
                   CheckBoxActive->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

std::optional<quint32> LoggerPage::PowerValue(const QString &text)
{
    if (text.isEmpty()) {
        ShowErrorMessage(PageLimits::PowerMissing());
        return std::nullopt;
    }
    bool number = false;
    const quint32 value = text.toUInt(&number, 10);
    if (!number) {
        ShowErrorMessage(PageLimits::NotAWholeNumber(text));
        return std::nullopt;
    }
    return value;
}

void LoggerPage::OnEditBalastPowerExit(EntryEdit *edit)
{
    const QString text = edit->text();
    if (text.isEmpty()) {
        edit->setText(frame.EntryTextValue());
        edit->Refuse();
        return;
    }
    // A text that is no number can only have been pasted past the digit filter; it stays to be
    // corrected.
    const std::optional<quint32> value = PowerValue(text);
    if (!value) {
        edit->Refuse();
        return;
    }
    if (*value > HighestPower) {
        edit->setText(frame.EntryTextValue());
        edit->Refuse();
        return;
    }
    const qsizetype luminaire = frame.PowerEdits.indexOf(edit);
    if (luminaire >= 0 &&
        !frame.SetField(UnitFieldAt(CcfRowOf(u"logger/max_powers"), int(luminaire)), text)) {
        edit->setText(frame.EntryTextValue());
        edit->Refuse();
    }
}

void LoggerPage::OnButtonBalastAllClick()
{
    if (!EntryEdit::CommitFocusedEdit())
        return;
    const QString text = EditBalastAll->text();
    const std::optional<quint32> value = PowerValue(text);
    if (!value)
        return;
    // The edit has refused a larger value when it was left; this guards a click that did not
    // take the focus from it.
    if (*value > HighestPower) {
        ShowErrorMessage(PageLimits::PowerTooHigh(text));
        return;
    }
    const QString shown = QString::number(*value);
    QList<std::pair<const UnitField *, QString>> powers;
    for (int luminaire = 0; luminaire < LuminaireCount; ++luminaire) {
        frame.PowerEdits[luminaire]->setText(shown);
        powers.append({&UnitFieldAt(CcfRowOf(u"logger/max_powers"), luminaire), shown});
    }
    frame.SetFields(powers);
}

void LoggerPage::OnButtonEraseLogDataClick()
{
    // The erase goes to the unit asked about: the site stays as it is while the question is
    // open (a file handed over meanwhile waits), and the unit must still be the one shown.
    const UnitId unit = frame.Site().IdOf(frame.CurrentSlot());
    {
        const SiteModel::Hold hold(frame.Site());
        if (!TErrorDlg::ConfirmDestructive(
                window(), QStringLiteral("Všetky zaznamenané údaje budú vymazané.")))
            return;
    }
    if (frame.Site().IdOf(frame.CurrentSlot()) == unit)
        frame.ListFrame().RunJob(JobEraseLog);
}
