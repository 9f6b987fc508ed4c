#include "BcdClock.h"

namespace {

// Two BCD digits of the byte at `shift`; nibbles above 9 enter the arithmetic as they are.
int BcdByte(quint32 word, int shift)
{
    return int((word >> (shift + 4)) & 0xF) * 10 + int((word >> shift) & 0xF);
}

} // namespace

quint32 BcdDateWord(QDate date)
{
    if (!date.isValid())
        return 0;
    const int weekday = date.dayOfWeek() % 7; // Qt counts Monday 1 .. Sunday 7
    return ToBcd(date.year() % 100) << 24 | ToBcd(date.month()) << 16 | ToBcd(date.day()) << 8 |
           quint32(weekday);
}

QDate DateFromBcdWord(quint32 word)
{
    const QDate date(2000 + BcdByte(word, 24), BcdByte(word, 16), BcdByte(word, 8));
    return date.isValid() ? date : QDate(2015, 1, 1);
}

quint32 BcdTimeWord(QTime time)
{
    return ToBcd(time.hour()) << 24 | ToBcd(time.minute()) << 16 | ToBcd(time.second()) << 8;
}

QTime TimeFromBcdWord(quint32 word, QTime previous)
{
    const int hour = BcdByte(word, 24);
    const int minute = BcdByte(word, 16);
    const int second = BcdByte(word, 8);
    if (hour > 23 || minute > 59 || second > 59)
        return previous;
    return QTime(hour, minute, second);
}
