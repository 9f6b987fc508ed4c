#pragma once

#include "ControllerRecord.h"

// Numbering of the 145 message sources of a route table (index into router_routes).
namespace RouteSource {
inline constexpr int AllLuminaires = 0;
inline constexpr int FirstGroup = 1;       // groups 0..15
inline constexpr int FirstLuminaire = 17;  // luminaires 0..63
inline constexpr int FirstController = 81; // controllers 0..63
// The editor page and the report list sources 0..80 only.
inline constexpr int ShownCount = FirstController;
static_assert(FirstController + 64 == RouteSourceCount);
} // namespace RouteSource
