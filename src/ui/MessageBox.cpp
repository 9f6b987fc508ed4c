#include "MessageBox.h"

#include "ErrorDlg.h"

void ShowErrorMessage(const QString &message)
{
    TErrorDlg dialog;
    for (const QString &line : message.split(u'\n'))
        dialog.AddLine(line);
    dialog.ShowModal();
}

void ShowInfoMessage(const QString &message)
{
    TErrorDlg dialog;
    dialog.SetMode(TErrorDlg::ModeMessage);
    for (const QString &line : message.split(u'\n'))
        dialog.AddLine(line);
    dialog.ShowModal();
}
