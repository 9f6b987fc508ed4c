#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>
#include <string>

// A text field of a control unit's record: at most Capacity UTF-16 code units followed by a
// terminating zero, stored by value so that records can be copied and swapped without
// allocating. Longer texts (from a unit's reply or a file) are cut to the capacity, never
// written past it.
template <qsizetype Capacity> struct FixedText
{
    static constexpr qsizetype capacity = Capacity;

    char16_t units[Capacity + 1] = {};

    void Set(QStringView text)
    {
        qsizetype length = std::min(text.size(), Capacity);
        // A text ends at its first zero, as on the unit.
        for (qsizetype i = 0; i < length; ++i) {
            if (text[i].unicode() == 0) {
                length = i;
                break;
            }
        }
        // Never keep half of a surrogate pair at the cut.
        if (length > 0 && length < text.size() && text[length - 1].isHighSurrogate())
            --length;
        std::copy_n(text.utf16(), length, units);
        std::fill(units + length, units + Capacity + 1, u'\0');
    }

    QStringView View() const
    {
        return QStringView(units, std::char_traits<char16_t>::length(units));
    }
    QString Text() const { return View().toString(); }
    bool IsEmpty() const { return units[0] == u'\0'; }
};
