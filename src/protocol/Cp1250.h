#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Texts travel to and from the units in the Central European 8-bit code page (windows-1250),
// whatever the host's own locale is. The table is fixed here so that every platform sends the
// same bytes and an unrepresentable character becomes "?" (ICU would send 0x1A instead).

inline constexpr char Cp1250Replacement = '?';

// One byte per character; each character the code page lacks (a surrogate pair counts as one
// character) becomes "?".
QByteArray ToCp1250(QStringView text);

// The position of the first character the code page lacks ("?" itself it has), or -1.
qsizetype FirstNotInCp1250(QStringView text);

// Every byte maps to one UTF-16 code unit. The five bytes the code page leaves undefined map to
// the control characters of the same value, as Windows converts them.
QString FromCp1250(const char *bytes, qsizetype count);
