#pragma once

#include <QString>
#include <QStringView>

// The longest part of a value a message quotes.
inline constexpr qsizetype QuotedValueLength = 40;

// A value as a message quotes it: in Slovak quotation marks, cut after QuotedValueLength
// characters with "…". Values come from tables, files and command lines of any length, and a
// message must stay readable (a line of a table may be megabytes long).
QString QuotedValue(QStringView value);
