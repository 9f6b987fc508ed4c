#include "RTCPage.h"

#include "CtrlDataFrame.h"

RTCPage::RTCPage(TCtrlDataFrame &frame, QWidget *parent) : EditorPage(frame, ClockSection, parent)
{
    setObjectName(QStringLiteral("RTCPage"));
}

void RTCPage::OnRTCPageShow()
{
    frame.BeginPageShow(ClockSection);
    frame.EndPageShow();
}

bool RTCPage::SetsComputerTime() const
{
    return false;
}
