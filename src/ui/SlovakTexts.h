#pragma once

class QCoreApplication;

// The program speaks Slovak whatever the desktop's language: Qt's own dialogs, buttons and the
// dates they draw included.

// Dates and times that Qt draws from the system's locale (the file dialog's "Dátum zmeny"
// column) follow Slovak rules. Called before the application object is made, which reads the
// locale once; only the time category changes, so numbers keep their decimal point everywhere.
void UseSlovakDates();

// Qt's Slovak catalogue, and ours for the texts it lacks (the standard buttons' texts among
// them).
void InstallSlovakTexts(QCoreApplication &application);
