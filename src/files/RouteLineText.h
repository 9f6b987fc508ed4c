#pragma once

#include <QString>

class TControllersConfig;

// Numbering of the 145 message sources of a route table (index into router_routes).
namespace RouteSource {
inline constexpr int AllLuminaires = 0;
inline constexpr int FirstGroup = 1;       // groups 0..15
inline constexpr int FirstLuminaire = 17;  // luminaires 0..63
inline constexpr int FirstController = 81; // controllers 0..63
// The editor page and the report list sources 0..80 only.
inline constexpr int ShownCount = FirstController;
} // namespace RouteSource

inline constexpr int RouteLineListLength = 27;
inline constexpr int RouteLinePrintedLength = 26;

// One route line of the current unit: the source's label, then "X" or "-" for destination bits
// 0..15. The list form (27 characters) is the route list of the editor page; the printed form
// (26 characters, with three trailing blanks) is a column of the report. Sources below 0 are
// labelled as all luminaires; `source` must not exceed 144.
QString RouteLineText(const TControllersConfig &store, int source, bool printed);
