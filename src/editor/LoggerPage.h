#pragma once

#include "EditorPage.h"

class QPushButton;

// "Zaznamenávanie príkonu": the logging switch and the 64 luminaire powers.
class LoggerPage final : public EditorPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoggerPage)

public:
    explicit LoggerPage(TCtrlDataFrame &frame, QWidget *parent = nullptr);

    void ShowPage() override { OnLoggerPageShow(); }
    void OnLoggerPageShow();

private:
    QPushButton *ButtonEraseLogData;
};
