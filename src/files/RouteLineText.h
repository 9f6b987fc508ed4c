#pragma once

#include "RouteSource.h"

#include <QString>

struct ControllerRecord;

inline constexpr int RouteLineListLength = 27;
inline constexpr int RouteLinePrintedLength = 26;

// The name of a message source as the routing page shows it: "A ALL", "GA 03", "A 12", "C 05".
// Sources below 0 are all luminaires; `source` must not exceed 144.
QString RouteSourceName(int source);

// One route line of a unit: the source's label, then "X" or "-" for destination bits
// 0..15. The list form (27 characters) is the route list of the editor page; the printed form
// (26 characters, with three trailing blanks) is a column of the report. Sources below 0 are
// labelled as all luminaires; `source` must not exceed 144.
QString RouteLineText(const ControllerRecord &unit, int source, bool printed);
