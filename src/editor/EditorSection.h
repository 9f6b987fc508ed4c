#pragma once

// The four parts of a unit's configuration, each shown on one page and written by one job.
enum EditorSection
{
    AddressesSection = 0,
    RoutingSection = 1,
    ClockSection = 2,
    LoggerSection = 3
};
inline constexpr int EditorSectionCount = 4;
