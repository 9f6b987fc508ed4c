#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

// A dotted IPv4 text packed into 32 bits, first octet in the lowest byte (so the bytes of the
// little-endian word appear in text order). Every character counts as a digit (code - 48) and
// numbers above 255 spill into the neighbouring bytes, as the units compute it; the last number
// always goes to the top byte.
quint32 PackedIp(QStringView text);
// The dotted text of a packed address: four numbers, the lowest byte first.
QString IpTextOfPacked(quint32 packed);

// Empty, or exactly four groups of decimal digits with values up to 255, at most 15 characters.
bool IsValidIpText(QStringView text);
// A valid address written without leading zeros ("127.0.0.01" is "127.0.0.1"), so that one
// address is one text to every comparison; any other text as it is.
QString CanonicalIpText(QStringView text);
