#pragma once

#include "FieldLimits.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

#include <array>

// What the editor's pages take, and the words they refuse the rest with: shared with the dialog
// that sets a value in many units at once ("Nastaviť pre vybrané"), so that both refuse alike.
namespace PageLimits {

// The items of a box of numbers: first to last in steps, padded with zeros to `width`.
inline QStringList NumberItems(int first, int last, int step, int width)
{
    QStringList items;
    for (int n = first; n <= last; n += step)
        items << QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
    return items;
}

// The items of a box of names (months, weekdays).
template <std::size_t N> QStringList Items(const std::array<QStringView, N> &names)
{
    QStringList items;
    for (const QStringView name : names)
        items << name.toString();
    return items;
}

// "Nastavenie dátumu a času": typing stops here, two characters short of what a unit keeps.
inline constexpr int NtpServerTypingLimit = 30;
// The years a summer-time rule may be limited to ("Každý rok" is 0).
inline constexpr int FirstDLYear = int(FieldLimits::FirstRuleYear);
inline constexpr int LastDLYear = int(FieldLimits::LastRuleYear);
// Minutes of the time zone and of the rules are chosen in these steps.
inline constexpr int MinuteStep = int(FieldLimits::MinuteStep);

// "Zaznamenávanie príkonu": a luminaire's power is a whole number up to this.
inline constexpr quint32 HighestPower = FieldLimits::HighestPower;

inline QString PowerMissing()
{
    return QStringLiteral("Nie je zadaný príkon.");
}
inline QString NotAWholeNumber(const QString &text)
{
    return QStringLiteral("„%1“ nie je platné celé číslo.").arg(text);
}
inline QString PowerTooHigh(const QString &text)
{
    return QStringLiteral("„%1“ nie je platný príkon: najviac %2.").arg(text).arg(HighestPower);
}

} // namespace PageLimits
