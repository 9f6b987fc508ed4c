#pragma once

#include <QString>

// Shows a message in the program's message box as an error ("Chyba", "OK").
void ShowErrorMessage(const QString &message);

// Shows a message that is no error in the same box ("Správa", "OK").
void ShowInfoMessage(const QString &message);
