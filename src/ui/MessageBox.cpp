#include "MessageBox.h"

#include "ErrorDlg.h"

void ShowErrorMessage(const QString &message)
{
    TErrorDlg dialog;
    for (const QString &line : message.split(u'\n'))
        dialog.AddLine(line);
    dialog.ShowModal();
}
