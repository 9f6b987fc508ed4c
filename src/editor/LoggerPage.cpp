#include "LoggerPage.h"

#include "CtrlDataFrame.h"

#include <QPushButton>

LoggerPage::LoggerPage(TCtrlDataFrame &frame, QWidget *parent)
    : EditorPage(frame, LoggerSection, parent),
      ButtonEraseLogData(new QPushButton(QStringLiteral("Zmazať"), this))
{
    setObjectName(QStringLiteral("LoggerPage"));
    ButtonEraseLogData->setObjectName(QStringLiteral("ButtonEraseLogData"));
    frame.SetEraseLogButton(ButtonEraseLogData);
}

void LoggerPage::OnLoggerPageShow()
{
    frame.BeginPageShow(LoggerSection);
    frame.EndPageShow();
}
