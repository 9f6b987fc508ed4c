/*
 * Builds the dialog that edits shared settings and runs the whole action from a selection of slots
 * to the changed site. The constructor fills the controls from one unit's record, and user edits
 * tick the matching "Zmeniť" box through Follow. On OK, accept has TakeValues read the ticked
 * controls into a fresh SharedSettings, which replaces the kept one only when no value was
 * refused. SetForSelectedUnits filters the slots, holds the site, runs the dialog, passes its
 * settings to SetInUnits and reports the outcome.
 */
#include "SharedSettingsDialog.h"

#include "CalendarNames.h"
#include "CcfElements.h"
#include "EditorSection.h"
#include "LinkCatalogue.h"
#include "MessageBox.h"
#include "PageLimits.h"
#include "UiFont.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

using PageLimits::Items;
using PageLimits::MinuteStep;
using PageLimits::NumberItems;

// How many unit names the heading lists before it ends with "…"; the full number of units stands
// beside them.
constexpr int ShownNames = 4;

// The parts of a summer-time rule in the order of their boxes, as the clock page offers them.
enum RulePart
{
    // These values also index partNames and boxNames and, doubled, ruleBoxes. Hour and minute have
    // to stay the last two, because the layout in BuildClock gives the parts before HourPart a
    // wide box and puts MinutePart on the hour's line.
    MonthPart,
    DayPart,
    WeekdayPart,
    HourPart,
    MinutePart,
    RulePartCount
};

// An item's position is what gets converted to and from the stored value, so a change of the items
// here needs the same change in ItemOfPart and StorePart.
QStringList PartItems(int part)
{
    switch (part) {
    case MonthPart:
        return Items(MonthNames);
    case DayPart:
        return {QStringLiteral("1."), QStringLiteral("2."), QStringLiteral("3."),
                QStringLiteral("4."), QStringLiteral("5.")};
    case WeekdayPart:
        return Items(WeekdayNames);
    case HourPart:
        return NumberItems(0, 23, 1, 1);
    case MinutePart:
        return NumberItems(0, 55, MinuteStep, 2);
    }
    return {};
}

// The inverse of StorePart: month 3 is item 2, and hour 3 is item 3. A month or day of 0 gives -1,
// which leaves the box without a selection, as does an index past the last item. A minute between
// two steps falls to the lower one.
int ItemOfPart(int part, const TransitionRule &rule)
{
    switch (part) {
    case MonthPart:
        return rule.month - 1;
    case DayPart:
        return rule.day - 1;
    case WeekdayPart:
        return WeekdayNameIndex(rule.weekday);
    case HourPart:
        return rule.hour;
    case MinutePart:
        return rule.minute / MinuteStep;
    }
    return -1;
}

// A box that shows nothing (a value the page does not offer) stores the first item, as the page
// stores what a user chooses.
void StorePart(TransitionRule &rule, int part, int item)
{
    // A box without a selection reports -1; without this a month would be stored as 0 and a minute
    // would wrap around in the cast to quint16.
    item = qMax(0, item);
    switch (part) {
    case MonthPart:
        rule.month = quint16(item + 1);
        break;
    case DayPart:
        rule.day = quint16(item + 1);
        break;
    case WeekdayPart:
        rule.weekday = quint16(WeekdayOfNameIndex(item));
        break;
    case HourPart:
        rule.hour = quint16(item);
        break;
    case MinutePart:
        rule.minute = quint16(item * MinuteStep);
        break;
    }
}

// True only for a text of one or more characters from 0 to 9, so signs, inner spaces and digits of
// other scripts fail, and so does an empty text.
bool AsciiDigits(const QString &text)
{
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return !text.isEmpty();
}

} // namespace

SharedSettingsDialog::SharedSettingsDialog(const ControllerRecord &shown, int unitCount,
                                           const QStringList &names, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SharedSettingsDialog"));
    setWindowTitle(QStringLiteral("Nastaviť pre vybrané"));
    setFont(UiFont());

    // With six names the first four are listed, followed by "…"; with four or fewer they all are,
    // without it.
    QStringList listed = names.mid(0, ShownNames);
    if (names.size() > ShownNames)
        listed << QStringLiteral("…");
    // The names are put in by the last arg(), so a "%1" inside a unit's name stays as it is.
    auto *selected = new QLabel(
        QStringLiteral("Vybrané riadiace jednotky: %1 (%2)").arg(unitCount).arg(listed.join(u", ")),
        this);
    selected->setObjectName(QStringLiteral("LabelSelectedUnits"));
    selected->setWordWrap(true);
    auto *hint = new QLabel(
        QStringLiteral("Nastavia sa len hodnoty so zaškrtnutým „Zmeniť“; zmena hodnoty ho "
                       "zaškrtne. Názov a vlastná adresa sa menia v každej jednotke zvlášť."),
        this);
    hint->setObjectName(QStringLiteral("LabelChangeHint"));
    hint->setWordWrap(true);

    ButtonOk = new QPushButton(QStringLiteral("OK"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    // Enter presses OK, which runs the overridden accept with its checks rather than closing the
    // dialog directly.
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Zrušiť"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    connect(ButtonOk, &QPushButton::clicked, this, &SharedSettingsDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &SharedSettingsDialog::reject);

    // The three Build methods must all have run before TakeValues can: the control pointers have
    // no initial value, and these methods are what sets them and fills ruleBoxes and addressRows.
    auto *right = new QVBoxLayout;
    right->addWidget(BuildAddresses(shown));
    right->addWidget(BuildLogger(shown));
    right->addStretch(1);
    auto *groups = new QHBoxLayout;
    groups->addWidget(BuildClock(shown), 1);
    groups->addLayout(right, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(selected);
    layout->addWidget(hint);
    layout->addLayout(groups);
    layout->addLayout(buttons);
}

SharedSettingsDialog::~SharedSettingsDialog() = default;

// The ticks share one visible caption, so the accessible name adds the setting each belongs to.
// The new box starts unticked and is a child of the dialog until a layout moves it into its group.
QCheckBox *SharedSettingsDialog::AddTick(const char *name, const QString &what)
{
    auto *tick = new QCheckBox(QStringLiteral("Zmeniť"), this);
    tick->setObjectName(QString::fromLatin1(name));
    tick->setAccessibleName(QStringLiteral("Zmeniť – %1").arg(what));
    return tick;
}

// Connects only to signals that a user's action sends: textEdited, activated and clicked. Values
// set from code, such as the starting values or the year text that "Každý rok" replaces, therefore
// tick nothing. The tick is only ever set here, never cleared, so going back to the old value
// leaves it on. A widget of another kind is left unconnected.
void SharedSettingsDialog::Follow(QCheckBox *tick, QWidget *value)
{
    const auto changed = [tick] { tick->setChecked(true); };
    if (auto *edit = qobject_cast<QLineEdit *>(value))
        connect(edit, &QLineEdit::textEdited, tick, changed);
    else if (auto *combo = qobject_cast<QComboBox *>(value))
        connect(combo, &QComboBox::activated, tick, changed);
    else if (auto *box = qobject_cast<QCheckBox *>(value))
        connect(box, &QCheckBox::clicked, tick, changed);
}

QLineEdit *SharedSettingsDialog::AddEdit(const char *name, int maxLength)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(maxLength);
    return edit;
}

// The buddy is optional because a caption may be made before its control, or may name several
// controls, as the captions of the summer-time parts do.
QLabel *SharedSettingsDialog::AddCaption(const QString &name, const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(name);
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

QComboBox *SharedSettingsDialog::AddCombo(const char *name, const QStringList &items)
{
    auto *combo = new QComboBox(this);
    combo->setObjectName(QString::fromLatin1(name));
    combo->addItems(items);
    return combo;
}

// Builds the clock group row by row, then sets the rule boxes through ShowRules and ties the
// values to their ticks. Three boxes share the tick of the time zone, and the year controls and
// all ten rule boxes share that of the rules, so a rule is taken as a whole.
QGroupBox *SharedSettingsDialog::BuildClock(const ControllerRecord &shown)
{
    auto *group = new QGroupBox(SectionPageTitle(ClockSection).toString(), this);
    group->setObjectName(QStringLiteral("GroupSharedClock"));
    auto *grid = new QGridLayout(group);
    // The last item added to a grid row advances this with row++, so a new setting can go between
    // two others without renumbering.
    int row = 0;

    const QString ntpCaption = CcfCaption(CcfRowOf(u"date_time/server_enebled"));
    ChangeNtpEnabled = AddTick("ChangeNtpEnabled", ntpCaption);
    ValueNtpEnabled = new QCheckBox(ntpCaption, this);
    ValueNtpEnabled->setObjectName(QStringLiteral("ValueNtpEnabled"));
    ValueNtpEnabled->setChecked(shown.server_enebled != 0);
    grid->addWidget(ChangeNtpEnabled, row, 0);
    grid->addWidget(ValueNtpEnabled, row++, 1, 1, 2);

    const QString serverCaption = CcfCaption(CcfRowOf(u"date_time/server_name"));
    ChangeNtpServer = AddTick("ChangeNtpServer", serverCaption);
    // As on the page: the typing limit does not cut a longer name the unit already has.
    const QString server = shown.server_name.Text();
    ValueNtpServer =
        AddEdit("ValueNtpServer", qMax(PageLimits::NtpServerTypingLimit, int(server.size())));
    // The maximum length has to be set before the text, since QLineEdit cuts a text that is longer
    // than its limit at that moment.
    ValueNtpServer->setText(server);
    QLabel *serverLabel =
        AddCaption(QStringLiteral("LabelSharedNtpServer"), serverCaption, ValueNtpServer);
    grid->addWidget(ChangeNtpServer, row, 0);
    grid->addWidget(serverLabel, row, 1);
    grid->addWidget(ValueNtpServer, row++, 2);

    const QString zoneCaption = CcfCaption(CcfRowOf(u"date_time/time_zone"));
    ChangeTimeZone = AddTick("ChangeTimeZone", zoneCaption);
    ValueTimeZoneSign = AddCombo("ValueTimeZoneSign", {QStringLiteral("+"), QStringLiteral("-")});
    ValueTimeZoneHour = AddCombo("ValueTimeZoneHour", NumberItems(0, TimeZoneMaxHours, 1, 1));
    ValueTimeZoneMinute = AddCombo("ValueTimeZoneMinute", NumberItems(0, 55, MinuteStep, 2));
    ValueTimeZoneSign->setAccessibleName(QStringLiteral("%1 – znamienko").arg(zoneCaption));
    ValueTimeZoneHour->setAccessibleName(QStringLiteral("%1 – hodiny").arg(zoneCaption));
    ValueTimeZoneMinute->setAccessibleName(QStringLiteral("%1 – minúty").arg(zoneCaption));
    // As the page shows the zone: the unit counts it the other way round (UTC+1:00 is -60).
    const qint64 zone = shown.time_zone;
    // The 64-bit type lets even the lowest 32-bit value be negated without overflow. A stored -330
    // is split into 330 / 60 = 5 hours and 330 % 60 = 30 minutes.
    const qint64 minutes = zone < 0 ? -zone : zone;
    // Zero is shown with "+". TakeValues reads the same order of items, where index 1 stands for
    // "-" and a positive stored value.
    ValueTimeZoneSign->setCurrentIndex(zone > 0 ? 1 : 0);
    // More hours than the box offers leave it without a selection, instead of showing a wrong
    // hour.
    ValueTimeZoneHour->setCurrentIndex(minutes / 60 <= TimeZoneMaxHours ? int(minutes / 60) : -1);
    ValueTimeZoneMinute->setCurrentIndex(int(minutes % 60 / MinuteStep));
    QLabel *zoneLabel =
        AddCaption(QStringLiteral("LabelSharedTimeZone"), zoneCaption, ValueTimeZoneSign);
    auto *zoneBoxes = new QHBoxLayout;
    zoneBoxes->addWidget(ValueTimeZoneSign);
    zoneBoxes->addWidget(ValueTimeZoneHour);
    zoneBoxes->addWidget(
        AddCaption(QStringLiteral("LabelSharedHour"), QStringLiteral("hod."), ValueTimeZoneHour));
    zoneBoxes->addWidget(ValueTimeZoneMinute);
    zoneBoxes->addWidget(AddCaption(QStringLiteral("LabelSharedMinute"), QStringLiteral("min."),
                                    ValueTimeZoneMinute));
    zoneBoxes->addStretch(1);
    grid->addWidget(ChangeTimeZone, row, 0);
    grid->addWidget(zoneLabel, row, 1);
    grid->addLayout(zoneBoxes, row++, 2);

    const QString summerCaption = CcfCaption(CcfRowOf(u"date_time/dst_dlt_change"));
    ChangeAutomaticDLTime = AddTick("ChangeAutomaticDLTime", summerCaption);
    ValueAutomaticDLTime = new QCheckBox(summerCaption, this);
    ValueAutomaticDLTime->setObjectName(QStringLiteral("ValueAutomaticDLTime"));
    ValueAutomaticDLTime->setChecked(shown.dst_dlt_change != 0);
    grid->addWidget(ChangeAutomaticDLTime, row, 0);
    grid->addWidget(ValueAutomaticDLTime, row++, 1, 1, 2);

    const QString rulesCaption = QStringLiteral("Pravidlá letného času");
    // One tick covers both rules with their year, because TakeValues writes the two rules
    // complete, never single parts of them.
    ChangeDLRules = AddTick("ChangeDLRules", rulesCaption);
    QLabel *rulesLabel = AddCaption(QStringLiteral("LabelSharedDLRules"), rulesCaption);
    ValueDLEveryYear = new QCheckBox(QStringLiteral("Každý rok"), this);
    ValueDLEveryYear->setObjectName(QStringLiteral("ValueDLEveryYear"));
    rulesLabel->setBuddy(ValueDLEveryYear);
    ValueDLYear = AddEdit("ValueDLYear", 4);
    // The validator also lets an empty text through; whether the year is in range is decided in
    // TakeValues, when OK is pressed.
    ValueDLYear->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ValueDLYear));
    ValueDLYear->setMaximumWidth(60);
    QLabel *yearLabel = AddCaption(QStringLiteral("LabelSharedDLYear"),
                                   CcfCaption(CcfRowOf(u"date_time/dlt_begin/year")), ValueDLYear);
    auto *yearRow = new QHBoxLayout;
    yearRow->addWidget(ValueDLEveryYear);
    yearRow->addWidget(yearLabel);
    yearRow->addWidget(ValueDLYear);
    yearRow->addStretch(1);
    grid->addWidget(ChangeDLRules, row, 0);
    grid->addWidget(rulesLabel, row, 1);
    grid->addLayout(yearRow, row++, 2);

    auto *rules = new QGridLayout;
    const QString heads[] = {CcfCaption(CcfRowOf(u"date_time/dlt_begin")),
                             CcfCaption(CcfRowOf(u"date_time/dlt_end"))};
    const QString partNames[] = {CcfCaption(CcfRowOf(u"date_time/dlt_begin/month")),
                                 CcfCaption(CcfRowOf(u"date_time/dlt_begin/day")),
                                 CcfCaption(CcfRowOf(u"date_time/dlt_begin/weekday")),
                                 CcfCaption(CcfRowOf(u"date_time/dlt_begin/hour")),
                                 CcfCaption(CcfRowOf(u"date_time/dlt_begin/minute"))};
    const char *boxNames[2][RulePartCount] = {
        {"ValueDLBMonth", "ValueDLBDay", "ValueDLBWeekDay", "ValueDLBHour", "ValueDLBMinute"},
        {"ValueDLEMonth", "ValueDLEDay", "ValueDLEWeekDay", "ValueDLEHour", "ValueDLEMinute"}};
    // Part by part, the begin's box is appended and then the end's, so the box of a part is at
    // part * 2 for the begin and part * 2 + 1 for the end. ShowRules and TakeValues depend on this
    // order.
    for (int part = 0; part < RulePartCount; ++part) {
        // Hour and minute share the last line, as on the page.
        const int line = part == MinutePart ? HourPart + 1 : part + 1;
        if (part != MinutePart) {
            rules->addWidget(
                AddCaption(QStringLiteral("LabelSharedDLPart%1").arg(part),
                           part == HourPart ? QStringLiteral("Hodina : minúta") : partNames[part]),
                line, 0);
        }
        for (int end = 0; end < 2; ++end) {
            QComboBox *box = AddCombo(boxNames[end][part], PartItems(part));
            box->setAccessibleName(QStringLiteral("%1 – %2").arg(heads[end], partNames[part]));
            ruleBoxes.append(box);
            // Each rule has two columns, 1 and 2 for the begin, 3 and 4 for the end. Month, day
            // and weekday span both; the hour takes the first and the minute the second, so the
            // end's minute lands in column 1 + 2 + 1 = 4.
            const int column = 1 + end * 2 + (part == MinutePart ? 1 : 0);
            rules->addWidget(box, line, column, 1, part < HourPart ? 2 : 1);
        }
    }
    for (int end = 0; end < 2; ++end)
        rules->addWidget(AddCaption(end == 0 ? QStringLiteral("LabelSharedDLBegin")
                                             : QStringLiteral("LabelSharedDLEnd"),
                                    heads[end]),
                         0, 1 + end * 2, 1, 2);
    grid->addLayout(rules, row++, 1, 1, 2);
    // Needs the finished ruleBoxes, as it reaches them by index.
    ShowRules(shown);

    // Ticking "Každý rok" shows 0 and locks the year; unticking it offers the first permitted year
    // to edit. Follow below connects to the same click and ticks "Zmeniť".
    connect(ValueDLEveryYear, &QCheckBox::clicked, this, [this](bool everyYear) {
        ValueDLYear->setText(QString::number(everyYear ? 0 : PageLimits::FirstDLYear));
        ValueDLYear->setEnabled(!everyYear);
    });

    Follow(ChangeNtpEnabled, ValueNtpEnabled);
    Follow(ChangeNtpServer, ValueNtpServer);
    for (QWidget *box : {ValueTimeZoneSign, ValueTimeZoneHour, ValueTimeZoneMinute})
        Follow(ChangeTimeZone, box);
    Follow(ChangeAutomaticDLTime, ValueAutomaticDLTime);
    Follow(ChangeDLRules, ValueDLEveryYear);
    Follow(ChangeDLRules, ValueDLYear);
    for (QComboBox *box : std::as_const(ruleBoxes))
        Follow(ChangeDLRules, box);
    grid->setColumnStretch(2, 1);
    return group;
}

// The one year field shows the begin rule's year; the end rule's own year is not displayed. If the
// rules are then taken, TakeValues gives both of them the year shown.
void SharedSettingsDialog::ShowRules(const ControllerRecord &shown)
{
    const int year = shown.dlt_begin.year;
    ValueDLEveryYear->setChecked(year == 0);
    ValueDLYear->setEnabled(year != 0);
    ValueDLYear->setText(QString::number(year));
    for (int part = 0; part < RulePartCount; ++part) {
        ruleBoxes[part * 2]->setCurrentIndex(ItemOfPart(part, shown.dlt_begin));
        ruleBoxes[part * 2 + 1]->setCurrentIndex(ItemOfPart(part, shown.dlt_end));
    }
}

QGroupBox *SharedSettingsDialog::BuildAddresses(const ControllerRecord &shown)
{
    auto *group =
        new QGroupBox(QStringLiteral("%1: TCP/IP").arg(SectionPageTitle(AddressesSection)), this);
    group->setObjectName(QStringLiteral("GroupSharedAddresses"));
    auto *grid = new QGridLayout(group);
    // One line of the table below. The pointers to members say which text of the record fills the
    // edit and which setting it goes to, so one loop serves the four addresses and a further one
    // needs only another line.
    struct Place
    {
        int row; // of CcfUnitElements
        const char *tick;
        const char *edit;
        const FixedText<AddressTextCapacity> ControllerRecord::*field;
        std::optional<QString> SharedSettings::*setting;
    };
    const Place places[] = {
        {CcfRowOf(u"mask"), "ChangeMask", "ValueMask", &ControllerRecord::mask,
         &SharedSettings::mask},
        {CcfRowOf(u"gateway"), "ChangeGateway", "ValueGateway", &ControllerRecord::gateway,
         &SharedSettings::gateway},
        {CcfRowOf(u"dns"), "ChangeDNS", "ValueDNS", &ControllerRecord::dns, &SharedSettings::dns},
        {CcfRowOf(u"dns2"), "ChangeDNS2", "ValueDNS2", &ControllerRecord::dns2,
         &SharedSettings::dns2},
    };
    int row = 0;
    for (const Place &place : places) {
        const QString caption = CcfCaption(place.row);
        QCheckBox *tick = AddTick(place.tick, caption);
        // As long as the page lets it be typed.
        QLineEdit *edit = AddEdit(place.edit, AddressTextField - 1);
        edit->setText((shown.*place.field).Text());
        // Skipping the five letters of "Value" turns "ValueMask" into "LabelSharedMask"; each edit
        // name in the table must keep that prefix.
        QLabel *label =
            AddCaption(QStringLiteral("LabelShared%1").arg(QString::fromLatin1(place.edit + 5)),
                       caption, edit);
        grid->addWidget(tick, row, 0);
        grid->addWidget(label, row, 1);
        grid->addWidget(edit, row++, 2);
        Follow(tick, edit);
        // Kept for TakeValues, which checks the ticked rows in this order and names the caption
        // when it refuses one.
        addressRows.append({tick, edit, caption, place.setting});
    }
    grid->setColumnStretch(2, 1);
    return group;
}

// Builds the logger group, whose two settings have separate ticks: the recording switch and the
// list of luminaire powers.
QGroupBox *SharedSettingsDialog::BuildLogger(const ControllerRecord &shown)
{
    auto *group = new QGroupBox(SectionPageTitle(LoggerSection).toString(), this);
    group->setObjectName(QStringLiteral("GroupSharedLogger"));
    auto *grid = new QGridLayout(group);

    const QString activeCaption = CcfCaption(CcfRowOf(u"logger/active"));
    ChangeActive = AddTick("ChangeActive", activeCaption);
    ValueActive = new QCheckBox(activeCaption, this);
    ValueActive->setObjectName(QStringLiteral("ValueActive"));
    ValueActive->setChecked(shown.active != 0);
    grid->addWidget(ChangeActive, 0, 0);
    grid->addWidget(ValueActive, 0, 1, 1, 2);

    const QString powersCaption = QStringLiteral("Inštalovaný príkon svietidiel");
    ChangePowers = AddTick("ChangePowers", powersCaption);
    ValuePowers = AddEdit("ValuePowers", 64 * 7);
    ValuePowers->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9,; ]*")), ValuePowers));
    // The powers of the unit shown, as a list; all alike as one number.
    QStringList powers;
    // If each luminaire has the power of luminaire 0, the field shows that one number, which
    // ReadPowers and SetInUnits take for all of them again. A single different value brings up the
    // full list.
    bool alike = true;
    for (int luminaire = 0; luminaire < LuminaireCount; ++luminaire) {
        powers << QString::number(shown.max_powers[luminaire]);
        alike = alike && shown.max_powers[luminaire] == shown.max_powers[0];
    }
    ValuePowers->setText(alike ? powers.constFirst() : powers.join(QStringLiteral(", ")));
    // setText leaves the cursor at the end; moving it back makes a long list show its beginning,
    // with luminaire 0.
    ValuePowers->setCursorPosition(0);
    ValuePowers->setMinimumWidth(ValuePowers->fontMetrics().horizontalAdvance(u'0') * 28);
    QLabel *label = AddCaption(QStringLiteral("LabelSharedPowers"), powersCaption, ValuePowers);
    auto *powersHint =
        new QLabel(QStringLiteral("Jedno číslo pre všetky svietidlá, alebo príkony od svietidla 0 "
                                  "oddelené čiarkami: 100, 100, 60 (ostatné svietidlá ostanú)."),
                   this);
    powersHint->setObjectName(QStringLiteral("LabelSharedPowersHint"));
    powersHint->setWordWrap(true);
    grid->addWidget(ChangePowers, 1, 0);
    grid->addWidget(label, 1, 1);
    grid->addWidget(ValuePowers, 1, 2);
    grid->addWidget(powersHint, 2, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    Follow(ChangeActive, ValueActive);
    Follow(ChangePowers, ValuePowers);
    return group;
}

// Returns either the powers or a refusal, never both, and stops at the first part that is wrong. A
// result without a refusal has at least one power, which callers can rely on.
SharedSettingsDialog::PowersRead SharedSettingsDialog::ReadPowers(const QString &text)
{
    const QString all = text.trimmed();
    if (all.isEmpty())
        return {{}, PageLimits::PowerMissing()};
    // Empty parts are kept by the split, so "100,,60" and "100," are refused below rather than
    // shifting powers to other luminaires. Spaces around a number are trimmed, but "100 60" stays
    // one part and is no number.
    const QStringList parts = all.split(QRegularExpression(QStringLiteral("[,;]")));
    if (parts.size() > LuminaireCount)
        return {{},
                QStringLiteral("Svietidiel je %1; zadaných príkonov je %2.")
                    .arg(LuminaireCount)
                    .arg(parts.size())};
    PowersRead read;
    for (const QString &part : parts) {
        const QString value = part.trimmed();
        if (value.isEmpty())
            return {{}, PageLimits::PowerMissing()};
        bool number = false;
        const quint32 power = value.toUInt(&number, 10);
        // Both tests are needed: toUInt rejects numbers too large for 32 bits, and AsciiDigits
        // admits nothing but plain digits.
        if (!number || !AsciiDigits(value))
            return {{}, PageLimits::NotAWholeNumber(value)};
        // Compared while still 32 bits wide, because the cast to quint16 below would turn 65636
        // into 100.
        if (power > PageLimits::HighestPower)
            return {{}, PageLimits::PowerTooHigh(value)};
        read.powers << quint16(power);
    }
    return read;
}

// Returns false in every case, so that TakeValues can report and leave in one statement. The text
// of an edit is selected so that typing replaces the refused value.
bool SharedSettingsDialog::Refuse(QWidget *control, const QString &message)
{
    ShowErrorMessage(message);
    control->setFocus(Qt::OtherFocusReason);
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->selectAll();
    return false;
}

bool SharedSettingsDialog::TakeValues()
{
    // Collected apart from the member, so a refusal halfway leaves the settings of the last
    // successful reading untouched.
    SharedSettings taken;
    if (ChangeNtpEnabled->isChecked())
        taken.ntpEnabled = ValueNtpEnabled->isChecked();
    if (ChangeNtpServer->isChecked())
        taken.ntpServer = ValueNtpServer->text();
    if (ChangeTimeZone->isChecked()) {
        // A box without a selection counts as its first item, 0. "+", 5 hours and 30 minutes give
        // 330, stored as -330; with "-" the same boxes give 330.
        const int minutes = qMax(0, ValueTimeZoneHour->currentIndex()) * 60 +
                            qMax(0, ValueTimeZoneMinute->currentIndex()) * MinuteStep;
        taken.timeZone = ValueTimeZoneSign->currentIndex() == 1 ? minutes : -minutes;
    }
    if (ChangeAutomaticDLTime->isChecked())
        taken.automaticSummerTime = ValueAutomaticDLTime->isChecked();
    if (ChangeDLRules->isChecked()) {
        // Stays 0, the mark for every year, unless a single year was asked for.
        int year = 0;
        if (!ValueDLEveryYear->isChecked()) {
            const QString text = ValueDLYear->text().trimmed();
            // The field holds at most four characters, so toInt cannot overflow. Text that is not
            // all digits becomes 0 and goes on to the range check.
            year = AsciiDigits(text) ? text.toInt() : 0;
            if (year < PageLimits::FirstDLYear || year > PageLimits::LastDLYear)
                return Refuse(ValueDLYear, QStringLiteral("„%1“ nie je platný rok letného času: "
                                                          "od %2 do %3, alebo „Každý rok“.")
                                               .arg(text)
                                               .arg(PageLimits::FirstDLYear)
                                               .arg(PageLimits::LastDLYear));
        }
        TransitionRule begin;
        TransitionRule end;
        begin.year = end.year = quint16(year);
        // StorePart fills each remaining field of both rules from the boxes, in the index order
        // BuildClock set up.
        for (int part = 0; part < RulePartCount; ++part) {
            StorePart(begin, part, ruleBoxes[part * 2]->currentIndex());
            StorePart(end, part, ruleBoxes[part * 2 + 1]->currentIndex());
        }
        taken.summerTimeBegin = begin;
        taken.summerTimeEnd = end;
    }
    for (const AddressRow &row : std::as_const(addressRows)) {
        // An unticked address is not checked, so a unit shown with an empty or unusual one does
        // not block OK.
        if (!row.change->isChecked())
            continue;
        const QString text = row.value->text();
        if (!TControllersConfig::IsValidIpText(text)) {
            return Refuse(row.value,
                          QStringLiteral("%1: „%2“ nie je platná adresa. Zadajte štyri čísla od 0 "
                                         "do 255 oddelené bodkami, napríklad 255.255.255.0.")
                              .arg(row.caption, text));
        }
        // Writes through the pointer to member that BuildAddresses stored with the row, with the
        // text exactly as it was checked.
        taken.*row.setting = text;
    }
    if (ChangeActive->isChecked())
        taken.logging = ValueActive->isChecked();
    if (ChangePowers->isChecked()) {
        const PowersRead read = ReadPowers(ValuePowers->text());
        if (!read.refusal.isEmpty())
            return Refuse(ValuePowers, read.refusal);
        taken.powers = read.powers;
    }
    settings = taken;
    return true;
}

// Closes the dialog only when every ticked value was taken and there was at least one; in the
// other cases it returns early, and the dialog stays open with the user's entries.
void SharedSettingsDialog::accept()
{
    if (!TakeValues())
        return;
    if (settings.IsEmpty()) {
        ShowErrorMessage(QStringLiteral("Zaškrtnite „Zmeniť“ pri nastaveniach, ktoré sa majú "
                                        "nastaviť, alebo zvoľte „Zrušiť“."));
        return;
    }
    QDialog::accept();
}

// Returning 0 differs from -1: the settings were accepted, but each unit had those values already.
// A refusal by the site also gives -1, after its reason was shown.
int SetForSelectedUnits(SiteModel &site, const QList<int> &slots, int shownSlot, QWidget *parent,
                        const std::function<void(const QString &)> &tell)
{
    QList<int> units;
    QStringList names;
    for (const int slot : slots) {
        // The same filter as in SetInUnits, needed earlier here because the dialog shows the
        // number and names of the units and takes its starting values from one of them.
        if (slot >= 0 && slot < SiteModel::SlotCount && site.HoldsUnit(slot) &&
            !units.contains(slot)) {
            units << slot;
            names << site.Record(slot).location.Text();
        }
    }
    if (units.isEmpty()) {
        ShowErrorMessage(QStringLiteral("Vyberte v zozname alebo v tabuľke lokality riadiace "
                                        "jednotky s adresou."));
        return -1;
    }
    // Neither replaced nor reordered while the user chooses.
    const SiteModel::Hold hold(site);
    // With units in slots 4 and 9, a shownSlot of 9 starts from slot 9, while 6 or -1 starts from
    // slot 4. constFirst() relies on the return above for an empty selection.
    const int shown = units.contains(shownSlot) ? shownSlot : units.constFirst();
    SharedSettingsDialog dialog(site.Record(shown), int(units.size()), names, parent);
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    const SharedSettingsResult set = SetInUnits(site, units, dialog.Settings());
    // The dialog has closed by now, so a value refused only by the site's own field rules ends the
    // action instead of returning to the controls.
    if (set.refusal) {
        ShowErrorMessage(
            QStringLiteral("Nastavenia sa nezmenili. %1").arg(set.refusal->Sentence()));
        return -1;
    }
    const QList<int> &changed = set.changed;
    const QString result = UnitsChangedMessage(int(changed.size()));
    if (tell)
        tell(result);
    else
        ShowInfoMessage(result);
    return int(changed.size());
}
