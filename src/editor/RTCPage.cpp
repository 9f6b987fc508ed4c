#include "RTCPage.h"

#include "CalendarNames.h"
#include "CcfElements.h"
#include "CtrlDataFrame.h"
#include "EntryEdit.h"
#include "FixedLayout.h"
#include "PageLimits.h"
#include "SiteModel.h"
#include "UnitFields.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimeEdit>

#include <array>

namespace {

using Rule = TControllersConfig::Rule;

// A unit keeps the year in two digits, so its dates lie from 2000 on; the day before stands for
// a date that is not set and shows blank.
const QDate UnsetDate(1999, 12, 31);
const QDate LastDate(9999, 12, 31);

using PageLimits::FirstDLYear;
using PageLimits::Items;
using PageLimits::LastDLYear;
using PageLimits::MinuteStep;
using PageLimits::NtpServerTypingLimit;
using PageLimits::NumberItems;

QComboBox *AddCombo(QWidget *parent, const QString &name, const QStringList &items, int x, int y,
                    int width)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItems(items);
    combo->setCurrentIndex(0);
    combo->setGeometry(x, y, width, 21);
    return combo;
}

QStringList PartItems(RTCPage::RulePart part)
{
    switch (part) {
    case RTCPage::RulePart::Month:
        return Items(MonthNames);
    case RTCPage::RulePart::Day:
        return {QStringLiteral("1."), QStringLiteral("2."), QStringLiteral("3."),
                QStringLiteral("4."), QStringLiteral("5.")};
    case RTCPage::RulePart::WeekDay:
        return Items(WeekdayNames);
    case RTCPage::RulePart::Hour:
        return NumberItems(0, 23, 1, 1);
    case RTCPage::RulePart::Minute:
        return NumberItems(0, 55, MinuteStep, 2);
    }
    return {};
}

int ItemOfPart(RTCPage::RulePart part, const TransitionRule &rule)
{
    switch (part) {
    case RTCPage::RulePart::Month:
        return rule.month - 1;
    case RTCPage::RulePart::Day:
        return rule.day - 1;
    case RTCPage::RulePart::WeekDay:
        return WeekdayNameIndex(rule.weekday);
    case RTCPage::RulePart::Hour:
        return rule.hour;
    case RTCPage::RulePart::Minute:
        return rule.minute / MinuteStep;
    }
    return -1;
}

// The field of the rule's part and the value of the box's item for it.
std::pair<const UnitField *, QString> PartValue(Rule rule, RTCPage::RulePart part, int item)
{
    const bool begin = rule == Rule::Begin;
    const auto field = [begin](int beginRow, int endRow) {
        return &UnitFieldAt(begin ? beginRow : endRow);
    };
    switch (part) {
    case RTCPage::RulePart::Month:
        return {field(CcfRowOf(u"date_time/dlt_begin/month"), CcfRowOf(u"date_time/dlt_end/month")),
                QString::number(item + 1)};
    case RTCPage::RulePart::Day:
        return {field(CcfRowOf(u"date_time/dlt_begin/day"), CcfRowOf(u"date_time/dlt_end/day")),
                QString::number(item + 1)};
    case RTCPage::RulePart::WeekDay:
        return {
            field(CcfRowOf(u"date_time/dlt_begin/weekday"), CcfRowOf(u"date_time/dlt_end/weekday")),
            QString::number(WeekdayOfNameIndex(item))};
    case RTCPage::RulePart::Hour:
        return {field(CcfRowOf(u"date_time/dlt_begin/hour"), CcfRowOf(u"date_time/dlt_end/hour")),
                QString::number(item)};
    case RTCPage::RulePart::Minute:
        return {
            field(CcfRowOf(u"date_time/dlt_begin/minute"), CcfRowOf(u"date_time/dlt_end/minute")),
            QString::number(item * MinuteStep)};
    }
    Q_UNREACHABLE();
}

// Both rules' years: the page has one year for the two.
QList<std::pair<const UnitField *, QString>> YearValues(int year)
{
    const QString value = QString::number(year);
    return {{&UnitFieldAt(CcfRowOf(u"date_time/dlt_begin/year")), value},
            {&UnitFieldAt(CcfRowOf(u"date_time/dlt_end/year")), value}};
}

} // namespace

RTCPage::RTCPage(TCtrlDataFrame &frame, QWidget *parent) : EditorPage(frame, ClockSection, parent)
{
    setObjectName(QStringLiteral("RTCPage"));
    BuildDateTimeGroup();
    BuildTimeZoneGroup();
    BuildSummerTimeGroup();
}

void RTCPage::BuildDateTimeGroup()
{
    AddGroup(this, 8, 8, 440, 204);

    RadioGroupDateTime = new QGroupBox(QStringLiteral("Možnosti nastavenia dátumu a času"), this);
    RadioGroupDateTime->setObjectName(QStringLiteral("RadioGroupDateTime"));
    RadioGroupDateTime->setGeometry(16, 16, 232, 132);
    dateTimeModes = new QButtonGroup(this);
    const QString modes[] = {QStringLiteral("Nechať aktuálny čas"),
                             QStringLiteral("Nastaviť čas PC"), QStringLiteral("Nastaviť manuálne"),
                             CcfCaption(CcfRowOf(u"date_time/server_enebled"))};
    for (int mode = ModeKeepTime; mode <= ModeNtp; ++mode) {
        auto *button = new QRadioButton(modes[mode], RadioGroupDateTime);
        button->setGeometry(12, 24 + mode * 26, 212, 20);
        dateTimeModes->addButton(button, mode);
    }
    dateTimeModes->button(ModeKeepTime)->setChecked(true);
    // Runs when the chosen item changes, also when the page chooses it for the unit shown.
    connect(dateTimeModes, &QButtonGroup::idToggled, this, [this](int mode, bool checked) {
        if (checked)
            OnRadioGroupDateTimeClick(mode);
    });

    // Each caption is its control's name for screen readers.
    QLabel *dateCaption = AddLabel(this, "LabelDate", QStringLiteral("Dátum"), 268, 24);
    DatePicker = new QDateEdit(this);
    dateCaption->setBuddy(DatePicker);
    DatePicker->setObjectName(QStringLiteral("DatePicker"));
    DatePicker->setGeometry(268, 42, 160, 21);
    DatePicker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    DatePicker->setDateRange(UnsetDate, LastDate);
    DatePicker->setSpecialValueText(QStringLiteral(" "));
    DatePicker->setCalendarPopup(true);
    DatePicker->setDate(UnsetDate);
    connect(DatePicker, &QDateEdit::dateChanged, this, &RTCPage::OnDatePickerChange);

    QLabel *timeCaption = AddLabel(this, "LabelTime", QStringLiteral("Čas"), 268, 76);
    TimePicker = new QTimeEdit(this);
    timeCaption->setBuddy(TimePicker);
    TimePicker->setObjectName(QStringLiteral("TimePicker"));
    TimePicker->setGeometry(268, 94, 160, 21);
    TimePicker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    connect(TimePicker, &QTimeEdit::timeChanged, this, &RTCPage::OnTimePickerChange);

    QLabel *serverCaption =
        AddLabel(this, "LabelNTPServer", CcfCaption(CcfRowOf(u"date_time/server_name")), 16, 166);
    EditNTPServer = new EntryEdit(this);
    serverCaption->setBuddy(EditNTPServer);
    EditNTPServer->setObjectName(QStringLiteral("EditNTPServer"));
    EditNTPServer->setGeometry(80, 162, 348, 21);
    EditNTPServer->setMaxLength(NtpServerTypingLimit);
    connect(EditNTPServer, &QLineEdit::textChanged, &frame, &TCtrlDataFrame::OnChange);
    connect(EditNTPServer, &EntryEdit::Entered, this,
            [this] { frame.OnEditEnter(EditNTPServer->text()); });
    connect(EditNTPServer, &EntryEdit::Exited, this, &RTCPage::OnEditNTPServerExit);
    EnableModeControls(ModeKeepTime);
}

void RTCPage::BuildTimeZoneGroup()
{
    AddGroup(this, 8, 220, 440, 52);
    QLabel *zoneCaption =
        AddLabel(this, "LabelTimeZone", CcfCaption(CcfRowOf(u"date_time/time_zone")), 16, 240);
    ComboBoxPlusMinus = AddCombo(this, QStringLiteral("ComboBoxPlusMinus"),
                                 {QStringLiteral("+"), QStringLiteral("-")}, 140, 236, 44);
    ComboBoxHour =
        AddCombo(this, QStringLiteral("ComboBoxHour"), NumberItems(0, 12, 1, 1), 196, 236, 52);
    ComboBoxHour->setCurrentIndex(1);
    AddLabel(this, "LabelHour", QStringLiteral("hod."), 252, 240)->setBuddy(ComboBoxHour);
    ComboBoxMinute = AddCombo(this, QStringLiteral("ComboBoxMinute"),
                              NumberItems(0, 55, MinuteStep, 2), 292, 236, 52);
    AddLabel(this, "LabelMinute", QStringLiteral("min."), 348, 240)->setBuddy(ComboBoxMinute);
    zoneCaption->setBuddy(ComboBoxPlusMinus);
    for (QComboBox *box : {ComboBoxPlusMinus, ComboBoxHour, ComboBoxMinute})
        connect(box, &QComboBox::activated, this, &RTCPage::OnTimeZoneSelect);
}

void RTCPage::BuildSummerTimeGroup()
{
    AddGroup(this, 456, 8, 440, 264);
    CheckBoxAutomaticDLTime =
        new QCheckBox(CcfCaption(CcfRowOf(u"date_time/dst_dlt_change")), this);
    CheckBoxAutomaticDLTime->setObjectName(QStringLiteral("CheckBoxAutomaticDLTime"));
    CheckBoxAutomaticDLTime->setGeometry(468, 16, 300, 20);
    connect(CheckBoxAutomaticDLTime, &QCheckBox::clicked, this,
            &RTCPage::OnCheckBoxAutomaticDLTimeClick);

    CheckBoxDLYear = new QCheckBox(QStringLiteral("Každý rok"), this);
    CheckBoxDLYear->setObjectName(QStringLiteral("CheckBoxDLYear"));
    CheckBoxDLYear->setGeometry(468, 46, 120, 20);
    connect(CheckBoxDLYear, &QCheckBox::clicked, this, &RTCPage::OnCheckBoxDLYearClick);
    // One year for both rules.
    QLabel *yearCaption =
        AddLabel(this, "LabelDLYear", CcfCaption(CcfRowOf(u"date_time/dlt_begin/year")), 600, 49);
    EditDLYear = new EntryEdit(this);
    yearCaption->setBuddy(EditDLYear);
    EditDLYear->setObjectName(QStringLiteral("EditDLYear"));
    EditDLYear->setGeometry(632, 46, 56, 21);
    EditDLYear->setAlignment(Qt::AlignRight);
    EditDLYear->SetDigitsOnly();
    EditDLYear->setMaxLength(4);
    EditDLYear->setText(QStringLiteral("0000"));
    connect(EditDLYear, &QLineEdit::textChanged, &frame, &TCtrlDataFrame::OnChange);
    connect(EditDLYear, &EntryEdit::Entered, this,
            [this] { frame.OnEditEnter(EditDLYear->text()); });
    connect(EditDLYear, &EntryEdit::Exited, this, &RTCPage::OnEditDLYearExit);

    constexpr int BeginX = 600;
    constexpr int EndX = 750;
    const QLabel *beginHead =
        AddLabel(this, "LabelDLBegin", CcfCaption(CcfRowOf(u"date_time/dlt_begin")), BeginX, 84);
    const QLabel *endHead =
        AddLabel(this, "LabelDLEnd", CcfCaption(CcfRowOf(u"date_time/dlt_end")), EndX, 84);
    const QLabel *monthRow = AddLabel(this, "LabelDLMonth",
                                      CcfCaption(CcfRowOf(u"date_time/dlt_begin/month")), 468, 110);
    const QLabel *dayRow =
        AddLabel(this, "LabelDLDay", CcfCaption(CcfRowOf(u"date_time/dlt_begin/day")), 468, 142);
    AddLabel(this, "LabelDLTime", QStringLiteral("Hodina : minúta"), 468, 206);

    struct BoxPlace
    {
        const char *part;
        RulePart rulePart;
        int dx;
        int y;
        int width;
        QString spoken; // with the column's head, the box's name for screen readers
    };
    const BoxPlace places[] = {
        {"Month", RulePart::Month, 0, 106, 130, monthRow->text()},
        {"Day", RulePart::Day, 0, 138, 130, dayRow->text()},
        {"WeekDay", RulePart::WeekDay, 0, 170, 130,
         CcfCaption(CcfRowOf(u"date_time/dlt_begin/weekday"))},
        {"Hour", RulePart::Hour, 0, 202, 52, CcfCaption(CcfRowOf(u"date_time/dlt_begin/hour"))},
        {"Minute", RulePart::Minute, 70, 202, 52,
         CcfCaption(CcfRowOf(u"date_time/dlt_begin/minute"))},
    };
    for (const Rule rule : {Rule::Begin, Rule::End}) {
        const QString letter = rule == Rule::Begin ? QStringLiteral("B") : QStringLiteral("E");
        const int x = rule == Rule::Begin ? BeginX : EndX;
        const QString head = (rule == Rule::Begin ? beginHead : endHead)->text();
        for (const BoxPlace &place : places) {
            QComboBox *box = AddCombo(
                this, QStringLiteral("ComboBoxDL%1%2").arg(letter, QString::fromLatin1(place.part)),
                PartItems(place.rulePart), x + place.dx, place.y, place.width);
            box->setAccessibleName(QStringLiteral("%1 – %2").arg(head, place.spoken));
            const int boxNumber = int(ruleBoxes.size());
            ruleBoxes.append({box, rule, place.rulePart});
            connect(box, &QComboBox::activated, this,
                    [this, boxNumber] { OnRuleBoxSelect(boxNumber); });
        }
        auto *colon = AddLabel(this, rule == Rule::Begin ? "LabelDLBColon" : "LabelDLEColon",
                               QStringLiteral(":"), x + 58, 206);
        colon->setFixedWidth(8);
    }
}

QWidget *RTCPage::FieldControl(const UnitField &field)
{
    struct RuleRow
    {
        int row;
        Rule rule;
        RulePart part;
    };
    static constexpr RuleRow ruleRows[] = {
        {CcfRowOf(u"date_time/dlt_begin/month"), Rule::Begin, RulePart::Month},
        {CcfRowOf(u"date_time/dlt_begin/day"), Rule::Begin, RulePart::Day},
        {CcfRowOf(u"date_time/dlt_begin/weekday"), Rule::Begin, RulePart::WeekDay},
        {CcfRowOf(u"date_time/dlt_begin/hour"), Rule::Begin, RulePart::Hour},
        {CcfRowOf(u"date_time/dlt_begin/minute"), Rule::Begin, RulePart::Minute},
        {CcfRowOf(u"date_time/dlt_end/month"), Rule::End, RulePart::Month},
        {CcfRowOf(u"date_time/dlt_end/day"), Rule::End, RulePart::Day},
        {CcfRowOf(u"date_time/dlt_end/weekday"), Rule::End, RulePart::WeekDay},
        {CcfRowOf(u"date_time/dlt_end/hour"), Rule::End, RulePart::Hour},
        {CcfRowOf(u"date_time/dlt_end/minute"), Rule::End, RulePart::Minute},
    };
    for (const RuleRow &ruleRow : ruleRows) {
        if (ruleRow.row != field.row)
            continue;
        for (const RuleBox &box : std::as_const(ruleBoxes)) {
            if (box.rule == ruleRow.rule && box.part == ruleRow.part)
                return box.box;
        }
    }
    switch (field.row) {
    case CcfRowOf(u"date_time/server_enebled"):
        return dateTimeModes->button(ModeNtp);
    case CcfRowOf(u"date_time/server_name"):
        return EditNTPServer;
    case CcfRowOf(u"date_time/time_zone"):
        return ComboBoxPlusMinus;
    case CcfRowOf(u"date_time/dst_dlt_change"):
        return CheckBoxAutomaticDLTime;
    case CcfRowOf(u"date_time/dlt_begin/year"):
    case CcfRowOf(u"date_time/dlt_end/year"):
        return EditDLYear;
    default:
        return nullptr;
    }
}

int RTCPage::DateTimeModeIndex() const
{
    return dateTimeModes->checkedId();
}

bool RTCPage::SetsComputerTime() const
{
    return DateTimeModeIndex() == ModeComputerTime;
}

bool RTCPage::KeepsUnitTime() const
{
    return DateTimeModeIndex() == ModeKeepTime;
}

void RTCPage::ShowClock()
{
    const TControllersConfig &store = frame.Store();
    const QSignalBlocker dateBlocker(DatePicker);
    const QSignalBlocker timeBlocker(TimePicker);
    const QDate date = store.clock_date();
    DatePicker->setDate(date.isValid() ? date : UnsetDate);
    TimePicker->setTime(store.clock_time());
}

void RTCPage::EnableModeControls(int mode)
{
    DatePicker->setEnabled(mode == ModeManual);
    TimePicker->setEnabled(mode == ModeManual);
    EditNTPServer->setEnabled(mode == ModeNtp);
}

void RTCPage::OnRTCPageShow()
{
    TControllersConfig &store = frame.Store();
    frame.BeginPageShow(ClockSection);
    ShowClock();

    // The server name always shows the unit's own, so that what is seen is what a write sends.
    // The typing limit must not cut a longer name that the unit already has.
    const QString serverName = store.server_name();
    EditNTPServer->setMaxLength(qMax(NtpServerTypingLimit, int(serverName.size())));
    EditNTPServer->setText(serverName);
    const int mode = store.server_enebled() != 0 ? ModeNtp : ModeKeepTime;
    EnableModeControls(mode);
    // Choosing another item runs the mode handler for it, as a user's choice would.
    dateTimeModes->button(mode)->setChecked(true);

    const qint64 zone = store.time_zone();
    ComboBoxPlusMinus->setCurrentIndex(zone > 0 ? 1 : 0);
    const qint64 minutes = zone < 0 ? -zone : zone;
    const qint64 hours = minutes / 60;
    ComboBoxHour->setCurrentIndex(hours < ComboBoxHour->count() ? int(hours) : -1);
    ComboBoxMinute->setCurrentIndex(int(minutes % 60 / MinuteStep));

    CheckBoxAutomaticDLTime->setChecked(store.dst_dlt_change() != 0);
    const int year = store.dlt_begin().year;
    CheckBoxDLYear->setChecked(year == 0);
    EditDLYear->setEnabled(year != 0);
    EditDLYear->setText(QString::number(year));
    ShowRule(Rule::Begin);
    ShowRule(Rule::End);
    frame.EndPageShow();
}

void RTCPage::ShowRule(Rule rule)
{
    const TControllersConfig &store = frame.Store();
    const TransitionRule stored = rule == Rule::Begin ? store.dlt_begin() : store.dlt_end();
    for (const RuleBox &box : ruleBoxes) {
        if (box.rule == rule)
            box.box->setCurrentIndex(ItemOfPart(box.part, stored));
    }
}

void RTCPage::OnRadioGroupDateTimeClick(int mode)
{
    // The mode decides what a write sends, and it changes the record: the clock section is
    // edited (nothing is marked while the page is being filled).
    frame.OnChange();
    if (mode == ModeKeepTime || mode == ModeComputerTime) {
        frame.PageEdit([](SiteModel &site, int slot) { site.KeepClock(slot); });
        ShowClock();
    }
    EnableModeControls(mode);
    frame.SetField(UnitFieldAt(CcfRowOf(u"date_time/server_enebled")),
                   mode == ModeNtp ? QStringLiteral("1") : QStringLiteral("0"));
}

void RTCPage::OnDatePickerChange()
{
    frame.OnChange();
    const QDate date = DatePicker->date();
    const QTime time = frame.Store().clock_time();
    frame.PageEdit([date, time](SiteModel &site, int slot) {
        site.SetClock(slot, date == UnsetDate ? QDate() : date, time);
    });
}

void RTCPage::OnTimePickerChange()
{
    frame.OnChange();
    const QTime time = TimePicker->time();
    const QDate date = frame.Store().clock_date();
    frame.PageEdit([date, time](SiteModel &site, int slot) {
        site.SetClock(slot, date, QTime(time.hour(), time.minute(), time.second()));
    });
}

void RTCPage::OnEditNTPServerExit()
{
    // A name the user did not change stays as the unit has it, also beyond the typing limit.
    if (EditNTPServer->text() == frame.EntryTextValue())
        return;
    frame.TakeEditText(UnitFieldAt(CcfRowOf(u"date_time/server_name")), *EditNTPServer);
}

void RTCPage::OnTimeZoneSelect()
{
    frame.OnChange();
    const int minutes = qMax(0, ComboBoxHour->currentIndex()) * 60 +
                        qMax(0, ComboBoxMinute->currentIndex()) * MinuteStep;
    // The unit counts the zone's offset the other way round: UTC+1:00 is -60.
    frame.SetField(UnitFieldAt(CcfRowOf(u"date_time/time_zone")),
                   QString::number(ComboBoxPlusMinus->currentIndex() == 1 ? minutes : -minutes));
}

void RTCPage::OnCheckBoxAutomaticDLTimeClick()
{
    frame.OnChange();
    frame.SetField(UnitFieldAt(CcfRowOf(u"date_time/dst_dlt_change")),
                   CheckBoxAutomaticDLTime->isChecked() ? QStringLiteral("1")
                                                        : QStringLiteral("0"));
}

void RTCPage::OnCheckBoxDLYearClick()
{
    frame.OnChange();
    const bool everyYear = CheckBoxDLYear->isChecked();
    const quint16 year = everyYear ? 0 : FirstDLYear;
    EditDLYear->setText(QString::number(year));
    EditDLYear->setEnabled(!everyYear);
    frame.SetFields(YearValues(year));
}

void RTCPage::OnEditDLYearExit()
{
    const QString text = EditDLYear->text();
    qsizetype digits = 0;
    while (digits < text.size() && text[digits].isDigit() && text[digits].unicode() < 128)
        ++digits;
    const int year = digits == 0 ? 0 : text.left(digits).toInt();
    if (year < FirstDLYear || year > LastDLYear || !frame.SetFields(YearValues(year))) {
        EditDLYear->setText(frame.EntryTextValue());
        EditDLYear->Refuse();
    }
}

void RTCPage::OnRuleBoxSelect(int box)
{
    frame.OnChange();
    const RuleBox &chosen = ruleBoxes[box];
    const auto [field, value] = PartValue(chosen.rule, chosen.part, chosen.box->currentIndex());
    frame.SetField(*field, value);
}
