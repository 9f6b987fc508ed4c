#pragma once

#include "EditorPage.h"

#include <optional>

class EntryEdit;
class QCheckBox;
class QPushButton;

// "Zaznamenávanie príkonu": the logging switch and the 64 luminaire powers.
class LoggerPage final : public EditorPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoggerPage)

public:
    explicit LoggerPage(TCtrlDataFrame &frame, QWidget *parent = nullptr);

    void ShowPage() override { OnLoggerPageShow(); }
    QWidget *FieldControl(const UnitField &field) override;
    void OnLoggerPageShow();
    void OnCheckBoxActiveClick();
    // For the 64 power edits and EditBalastAll.
    void OnEditBalastPowerExit(EntryEdit *edit);
    void OnButtonBalastAllClick();
    void OnButtonEraseLogDataClick();

private:
    EntryEdit *AddPowerEdit(const QString &name, int x, int y);
    // The power a text gives, or nothing (and the user is told) when it is empty or no whole
    // number.
    static std::optional<quint32> PowerValue(const QString &text);

    QCheckBox *CheckBoxActive;
    EntryEdit *EditBalastAll;
    QPushButton *ButtonBalastAll;
    QPushButton *ButtonEraseLogData;
};
