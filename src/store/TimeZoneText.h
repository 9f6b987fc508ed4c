#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// A unit's time zone as people write it. The unit stores the zone's offset from UTC in minutes,
// counted the other way round: UTC + 2:00 is stored as -120.

// "UTC + 2:00", "UTC - 3:30", as the report and the site's tables show it.
QString TimeZoneText(qint32 stored);

// The zones the clock page offers: 0 to 12 hours either way, in steps of 5 minutes.
inline constexpr int TimeZoneMaxHours = 12;
inline constexpr int TimeZoneMinuteStep = 5;
bool IsTimeZoneOnPage(qint32 stored);

// Reads "UTC+2", "UTC+2:00", "UTC - 2:30", "utc+02:00" (blanks anywhere) to the stored value;
// nothing for any other text. Whether the page offers the zone is IsTimeZoneOnPage's business.
std::optional<qint32> TimeZoneFromText(const QString &text);
