#include "ShownValue.h"

#include "CalendarNames.h"
#include "TimeZoneText.h"

QString ShownValue(const QString &field, const QString &value)
{
    bool isNumber = false;
    const int number = value.toInt(&isNumber);
    if (!isNumber)
        return value;
    if (field == u"time_zone")
        return TimeZoneText(number);
    if (field == u"server_enebled" || field == u"dst_dlt_change" || field == u"active")
        return number != 0 ? QStringLiteral("Áno") : QStringLiteral("Nie");
    if (field.endsWith(u".month") && number >= 1 && number <= int(MonthNames.size()))
        return MonthNames[std::size_t(number - 1)].toString();
    if (field.endsWith(u".weekday") && number >= 0 && number < int(WeekdayNames.size()))
        return WeekdayNames[std::size_t(WeekdayNameIndex(number))].toString();
    return value;
}
