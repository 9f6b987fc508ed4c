#include "IpAddressText.h"

quint32 PackedIp(QStringView text)
{
    quint32 result = 0;
    quint32 accumulator = 0;
    quint32 dots = 0;
    for (QChar c : text) {
        if (c == u'.') {
            result |= accumulator << ((8 * dots) % 32);
            ++dots;
            accumulator = 0;
        } else {
            accumulator = accumulator * 10u + (quint32(c.unicode()) - 48u);
        }
    }
    return result | (accumulator << 24);
}

QString IpTextOfPacked(quint32 packed)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(packed & 0xFFu)
        .arg(packed >> 8 & 0xFFu)
        .arg(packed >> 16 & 0xFFu)
        .arg(packed >> 24);
}

QString CanonicalIpText(QStringView text)
{
    if (text.isEmpty() || !IsValidIpText(text))
        return text.toString();
    return IpTextOfPacked(PackedIp(text));
}

bool IsValidIpText(QStringView text)
{
    if (text.isEmpty())
        return true;
    if (text.size() > 15)
        return false;
    int groups = 0;
    int digitsInGroup = 0;
    int value = 0;
    for (QChar c : text) {
        if (c == u'.') {
            if (digitsInGroup == 0)
                return false;
            ++groups;
            digitsInGroup = 0;
            value = 0;
        } else if (c >= u'0' && c <= u'9') {
            value = value * 10 + (c.unicode() - u'0');
            if (value > 255)
                return false;
            ++digitsInGroup;
        } else {
            return false;
        }
    }
    return digitsInGroup > 0 && groups == 3;
}
