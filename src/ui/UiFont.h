#pragma once

#include <QFont>

// The program's font, 11 pixels high: Tahoma, for which the fixed layout was made; where Tahoma
// is missing or cannot hold the accents of Slovak capitals, PT Sans, which is nowhere wider.
QFont UiFont();
