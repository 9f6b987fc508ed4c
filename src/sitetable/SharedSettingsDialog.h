#pragma once

#include "ControllersConfig.h"
#include "SharedSettings.h"

#include <QDialog>
#include <QList>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Nastaviť pre vybrané": the settings a site's units share, each with a tick "Zmeniť" and its
// value in the controls of its page. Changing a value ticks its "Zmeniť"; only ticked values are
// taken. "OK" checks them as their pages do and keeps the dialog open with the reason when one is
// refused; Escape and the title bar's close take nothing.
class SharedSettingsDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SharedSettingsDialog)

public:
    // `shown` gives the values the dialog starts with (a unit of the selection); `unitCount` and
    // `names` say which units the settings go to.
    SharedSettingsDialog(const ControllerRecord &shown, int unitCount, const QStringList &names,
                         QWidget *parent = nullptr);
    ~SharedSettingsDialog() override;

    // The ticked settings, once the dialog was accepted.
    const SharedSettings &Settings() const { return settings; }

    // Reads the ticked values; false (and the user is told why, the refused control gets the
    // focus) when one is refused.
    bool TakeValues();
    // The powers a text gives: one number, or numbers separated by commas; the reason of the
    // refusal when it gives none.
    struct PowersRead
    {
        QList<quint16> powers;
        QString refusal;
    };
    static PowersRead ReadPowers(const QString &text);

    void accept() override;

private:
    QCheckBox *AddTick(const char *name, const QString &what);
    void Follow(QCheckBox *tick, QWidget *value);
    QLineEdit *AddEdit(const char *name, int maxLength);
    QComboBox *AddCombo(const char *name, const QStringList &items);
    QLabel *AddCaption(const QString &name, const QString &text, QWidget *buddy = nullptr);
    QGroupBox *BuildClock(const ControllerRecord &shown);
    QGroupBox *BuildAddresses(const ControllerRecord &shown);
    QGroupBox *BuildLogger(const ControllerRecord &shown);
    void ShowRules(const ControllerRecord &shown);
    // A refused value: the user is told, the control gets the focus.
    bool Refuse(QWidget *control, const QString &message);

    SharedSettings settings;

    QCheckBox *ChangeNtpEnabled;
    QCheckBox *ValueNtpEnabled;
    QCheckBox *ChangeNtpServer;
    QLineEdit *ValueNtpServer;
    QCheckBox *ChangeTimeZone;
    QComboBox *ValueTimeZoneSign;
    QComboBox *ValueTimeZoneHour;
    QComboBox *ValueTimeZoneMinute;
    QCheckBox *ChangeAutomaticDLTime;
    QCheckBox *ValueAutomaticDLTime;
    QCheckBox *ChangeDLRules;
    QCheckBox *ValueDLEveryYear;
    QLineEdit *ValueDLYear;
    // Month, day, weekday, hour, minute; of the begin, then of the end.
    QList<QComboBox *> ruleBoxes;
    struct AddressRow
    {
        QCheckBox *change;
        QLineEdit *value;
        QString caption;
        std::optional<QString> SharedSettings::*setting;
    };
    QList<AddressRow> addressRows;
    QCheckBox *ChangeActive;
    QCheckBox *ValueActive;
    QCheckBox *ChangePowers;
    QLineEdit *ValuePowers;
    QPushButton *ButtonOk;
    QPushButton *ButtonCancel;
};

// "Nastaviť pre vybrané...": asks for the settings in the dialog (starting from the unit of
// `shownSlot` when it is among the units, else from the first) and sets the ticked ones in the
// units of `slots`, telling the user how many changed (through `tell` when given, else in a
// message). Slots without a unit are left out; with
// none at all the user is told to select some. The site is held while the dialog is open. Returns
// the number of units changed, or -1 when nothing was set (no unit, or the dialog cancelled).
int SetForSelectedUnits(SiteModel &site, const QList<int> &slots, int shownSlot, QWidget *parent,
                        const std::function<void(const QString &)> &tell = {});
