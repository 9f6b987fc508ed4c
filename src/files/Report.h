#pragma once

#include <QDateTime>
#include <QStringList>
#include <QStringView>

#include <ControllersConfig.h>
#include <array>
#include <functional>

// The printed report: one list of lines per used slot (a slot with a non-empty cu_ip_addr).
using ReportPages = std::array<QStringList, TControllersConfig::SlotCount>;

// The report's first line and the print job's title.
inline constexpr QStringView ReportTitle = u"Lumivar konfigurátor riadiacej jednotky";

inline constexpr int ReportUnitLineCount = 75;

// Fills pages[0 .. n-1] with the 75 lines of each of the n used slots, in slot order, and
// returns n; lists from n on are left as they were. `now` gives the time stamp of each unit's
// last line.
int BuildReport(const TControllersConfig &store, ReportPages &pages,
                const std::function<QDateTime()> &now = &QDateTime::currentDateTime);
