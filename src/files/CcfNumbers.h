#pragma once

#include <QStringView>
#include <QtGlobal>

#include <optional>

// Number rules of the configuration file reader.

// The whole text is an optional sign and decimal digits with a value from -2^31 to 2^32 - 1;
// the result keeps the value's low-order 32 bits, so both "-1" and "4294967295" give 0xFFFFFFFF.
// Anything else (blanks, an empty text, other characters, a value out of range) gives nothing.
std::optional<quint32> ParseCcfInteger(QStringView text);

// The reading of a unit-table address: leading white space skipped, an optional sign, then
// decimal digits up to the first other character, accumulated modulo 2^32; "-" negates modulo
// 2^32. A text without digits gives 0. Never fails, so every "%u" value reads back exactly.
quint32 ParseWrapAroundAddress(QStringView text);
