#pragma once

#include <QStringView>

#include <algorithm>
#include <array>

// The months and weekdays as the clock page lists them and the report prints them.

// January first: month m (1 to 12) is name m - 1.
inline constexpr std::array<QStringView, 12> MonthNames = {
    u"Január", u"Február", u"Marec",     u"Apríl",   u"Máj",      u"Jún",
    u"Júl",    u"August",  u"September", u"Október", u"November", u"December"};

// Monday first, as a Slovak calendar starts the week.
inline constexpr std::array<QStringView, 7> WeekdayNames = {
    u"Pondelok", u"Utorok", u"Streda", u"Štvrtok", u"Piatok", u"Sobota", u"Nedeľa"};

// A transition rule counts its weekday from Sunday (0); the names start on Monday.
constexpr int WeekdayNameIndex(int weekday)
{
    return (weekday + 6) % 7;
}

// The inverse of WeekdayNameIndex.
constexpr int WeekdayOfNameIndex(int index)
{
    return (index + 1) % 7;
}

// The longest of `names`, for text laid out in columns.
template <std::size_t N> constexpr qsizetype LongestName(const std::array<QStringView, N> &names)
{
    qsizetype longest = 0;
    for (const QStringView name : names)
        longest = std::max(longest, name.size());
    return longest;
}
