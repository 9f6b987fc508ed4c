#pragma once

#include "EditorPage.h"

// "Nastavenie dátumu a času": clock mode, NTP, time zone and summer-time rules.
class RTCPage final : public EditorPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RTCPage)

public:
    explicit RTCPage(TCtrlDataFrame &frame, QWidget *parent = nullptr);

    void ShowPage() override { OnRTCPageShow(); }
    void OnRTCPageShow();
    // "Nastaviť čas PC" is chosen: a write sends the computer's date and time.
    bool SetsComputerTime() const;
};
