#pragma once

#include "ControllersConfig.h"
#include "EditorPage.h"

#include <QList>

class EntryEdit;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QTimeEdit;

// "Nastavenie dátumu a času": clock mode, NTP, time zone and summer-time rules.
class RTCPage final : public EditorPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RTCPage)

public:
    // The items of RadioGroupDateTime.
    enum DateTimeMode
    {
        ModeKeepTime = 0,
        ModeComputerTime = 1,
        ModeManual = 2,
        ModeNtp = 3
    };
    // The parts of a summer-time rule that have a combo box.
    enum class RulePart
    {
        Month,
        Day,
        WeekDay,
        Hour,
        Minute
    };

    explicit RTCPage(TCtrlDataFrame &frame, QWidget *parent = nullptr);

    void ShowPage() override { OnRTCPageShow(); }
    QWidget *FieldControl(const UnitField &field) override;
    void OnRTCPageShow();
    // "Nastaviť čas PC" is chosen: a write sends the computer's date and time.
    bool SetsComputerTime() const;
    // "Nechať aktuálny čas" is chosen: a write leaves the unit's clock running as it is.
    bool KeepsUnitTime() const;
    int DateTimeModeIndex() const;

    void OnRadioGroupDateTimeClick(int mode);
    void OnDatePickerChange();
    void OnTimePickerChange();
    void OnEditNTPServerExit();
    void OnTimeZoneSelect();
    void OnCheckBoxAutomaticDLTimeClick();
    void OnCheckBoxDLYearClick();
    void OnEditDLYearExit();
    void OnRuleBoxSelect(int box);

private:
    struct RuleBox
    {
        QComboBox *box;
        TControllersConfig::Rule rule;
        RulePart part;
    };

    void BuildDateTimeGroup();
    void BuildTimeZoneGroup();
    void BuildSummerTimeGroup();
    // The pickers show the record's date and time; an unset date shows blank.
    void ShowClock();
    void EnableModeControls(int mode);
    void ShowRule(TControllersConfig::Rule rule);

    QGroupBox *RadioGroupDateTime;
    QButtonGroup *dateTimeModes;
    QDateEdit *DatePicker;
    QTimeEdit *TimePicker;
    EntryEdit *EditNTPServer;
    QComboBox *ComboBoxPlusMinus;
    QComboBox *ComboBoxHour;
    QComboBox *ComboBoxMinute;
    QCheckBox *CheckBoxAutomaticDLTime;
    QCheckBox *CheckBoxDLYear;
    EntryEdit *EditDLYear;
    QList<RuleBox> ruleBoxes;
};
