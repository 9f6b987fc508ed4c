#pragma once

#include "UnitSnapshot.h"

#include <QString>

class TControllersConfig;

// Puts the sections of a version from the history into the record of `slot`, as a read of the
// unit would have stored them (a new own address renames the references in other slots). All
// or nothing: the refusal (a field the program does not know, a value no field takes), or an
// empty text. The current slot of the store stays.
QString RestoreSnapshot(TControllersConfig &store, int slot, const UnitSnapshot &snapshot);
