#pragma once

#include <QFont>

// The program's font: Tahoma, 11 pixels high; where Tahoma is not installed the platform's
// sans-serif font of the same size stands in.
QFont UiFont();
