#pragma once

#include "TimeZoneText.h"

#include <QtGlobal>

// What the pages' boxes and edits can hold: the window, the dialog that sets many units at once
// and the fields the tool sets by name all take the same values.
namespace FieldLimits {

// The years a summer-time rule may be limited to ("Každý rok" is 0).
inline constexpr quint32 FirstRuleYear = 2015;
inline constexpr quint32 LastRuleYear = 2100;
// The minute boxes (the time zone's and the rules') step by 5 minutes.
inline constexpr quint32 MinuteStep = TimeZoneMinuteStep;
static_assert(MinuteStep == 5);
// A luminaire's power is a whole number up to this.
inline constexpr quint32 HighestPower = 65535;

} // namespace FieldLimits
