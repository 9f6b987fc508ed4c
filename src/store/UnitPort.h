#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The TCP port a unit is reached on: 1 to 65535 (0 is no port a unit can listen on).
inline constexpr quint16 DefaultUnitPort = 50000;

// The port written in `text` as decimal digits, when it is one a unit can listen on.
inline std::optional<quint16> UnitPortFromText(QStringView text)
{
    bool isNumber = false;
    const uint port = text.toUInt(&isNumber);
    if (!isNumber || port < 1 || port > 65535)
        return std::nullopt;
    return quint16(port);
}
