#include "TimeZoneText.h"

#include <QRegularExpression>

QString TimeZoneText(qint32 stored)
{
    const qint64 minutes = qAbs(qint64(stored));
    return QStringLiteral("UTC %1 %2:%3")
        .arg(QChar(stored <= 0 ? u'+' : u'-'))
        .arg(minutes / 60)
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

bool IsTimeZoneOnPage(qint32 stored)
{
    const qint64 minutes = qAbs(qint64(stored));
    return minutes <= TimeZoneMaxHours * 60 + 55 && minutes % TimeZoneMinuteStep == 0;
}

std::optional<qint32> TimeZoneFromText(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^UTC([+-])(\\d{1,2})(?::(\\d{2}))?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString compact = text;
    compact.remove(QRegularExpression(QStringLiteral("\\s")));
    const QRegularExpressionMatch match = form.match(compact);
    if (!match.hasMatch())
        return std::nullopt;
    const int hours = match.captured(2).toInt();
    const int minutes = match.captured(3).isEmpty() ? 0 : match.captured(3).toInt();
    if (minutes >= 60)
        return std::nullopt;
    const qint32 offset = hours * 60 + minutes;
    // East of UTC is stored negative.
    return match.captured(1) == u'+' ? -offset : offset;
}
