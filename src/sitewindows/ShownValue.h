#pragma once

#include <QString>

// A field's value as its page shows it: the time zone as "UTC + 2:00", switches as "Áno" /
// "Nie", the summer time rules' months and weekdays by name; anything else as the file writes
// it. `field` is named as UnitFields names it.
QString ShownValue(const QString &field, const QString &value);
