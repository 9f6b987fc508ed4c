#include "CompanionWindow.h"

// Platforms without a way to reach other programs' windows: a running companion stays where
// it is.

CompanionWindowId FindProcessWindow(qint64)
{
    return 0;
}

void ActivateCompanionWindow(CompanionWindowId)
{}
