#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The TCP port a unit is reached on: 1 to 65535 (0 is no port a unit can listen on).
inline constexpr quint16 DefaultUnitPort = 50000;
// The port on which control units take messages from other units; every unit-table entry the
// routing page fills gets it.
inline constexpr quint16 UnitMessagePort = 50004;
// What the window says of a port it cannot take.
inline constexpr QStringView UnitPortRequest =
    u"Zadajte port riadiacej jednotky, číslo od 1 do 65535.";

// The port written in `text` as decimal digits, when it is one a unit can listen on. No sign
// and no blanks: the port edit takes digits only, and the command line takes what it shows.
inline std::optional<quint16> UnitPortFromText(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    uint port = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        port = port * 10 + uint(c.unicode() - u'0');
        if (port > 65535)
            return std::nullopt;
    }
    if (port < 1)
        return std::nullopt;
    return quint16(port);
}
