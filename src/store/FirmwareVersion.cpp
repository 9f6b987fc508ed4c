#include "FirmwareVersion.h"

QString FirmwareVersionText(int major, int minor, VersionStyle style)
{
    const int majorWidth = style == VersionStyle::Aligned ? 3 : 0;
    return QStringLiteral("%1.%2").arg(major, majorWidth).arg(minor, 3, 10, QLatin1Char('0'));
}
