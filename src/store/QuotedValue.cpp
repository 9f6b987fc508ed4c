#include "QuotedValue.h"

QString QuotedValue(QStringView value)
{
    if (value.size() <= QuotedValueLength)
        return QStringLiteral("„%1“").arg(value);
    qsizetype cut = QuotedValueLength;
    // A character of two code units stays whole or goes whole.
    if (value[cut - 1].isHighSurrogate())
        --cut;
    return QStringLiteral("„%1…“").arg(value.left(cut));
}
