#pragma once

#include <QDate>
#include <QTime>
#include <QtGlobal>

// The units' clock words: two BCD digits a byte.
// Date: year of century, month, day, weekday (0 Sunday .. 6 Saturday) from the top byte down.
// Time: hours, minutes, seconds, 0.

inline constexpr quint32 ToBcd(int value)
{
    return quint32((value / 10) * 16 + value % 10);
}

// 0 for an unset (invalid) date.
quint32 BcdDateWord(QDate date);

// The weekday byte is ignored; a word that is no calendar date gives 1 January 2015.
QDate DateFromBcdWord(quint32 word);

quint32 BcdTimeWord(QTime time);

// A word that is no time of day gives `previous` back.
QTime TimeFromBcdWord(quint32 word, QTime previous);
