#include "LinkFrame.h"

#include "Cp1250.h"

#include <algorithm>
#include <cstring>

QByteArray LinkFrame::ToByteArray() const
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), Size);
}

void LinkFrame::Assign(const QByteArray &raw)
{
    std::memcpy(bytes.data(), raw.constData(), std::min<std::size_t>(raw.size(), Size));
}

void LinkFrame::SetReadRequest(quint8 section, quint8 item)
{
    bytes[0] = RequestMark;
    bytes[1] = section;
    bytes[2] = item;
    bytes[4] = 0;
    if (section == SectionVersion || section == SectionAddresses || section == SectionClock)
        data()[0] = 0;
    else
        bytes[3] = 0;
}

void LinkFrame::SetCommand(quint8 command)
{
    BeginWrite(command, 0, 0);
}

void LinkFrame::BeginWrite(quint8 section, quint8 item, quint8 length)
{
    bytes[0] = RequestMark;
    bytes[1] = section;
    bytes[2] = item;
    bytes[3] = 0;
    bytes[4] = length;
    std::fill_n(data(), DataSize, Fill);
}

void LinkFrame::PutU16(int offset, quint16 value)
{
    data()[offset] = quint8(value);
    data()[offset + 1] = quint8(value >> 8);
}

void LinkFrame::PutU32(int offset, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        data()[offset + i] = quint8(value >> (8 * i));
}

void LinkFrame::PutText(QStringView text, int fieldSize)
{
    QByteArray encoded = ToCp1250(text);
    encoded.truncate(fieldSize - 1);
    std::memcpy(data(), encoded.constData(), encoded.size());
    data()[encoded.size()] = 0;
}

void LinkFrame::PutUnitTableEntry(const UnitTableEntry &entry)
{
    PutU32(0, entry.address);
    PutU16(4, entry.port);
    PutU8(6, entry.index);
    PutU8(7, entry.reserved);
}

void LinkFrame::PutTransitionRule(const TransitionRule &rule)
{
    PutU16(0, rule.year);
    PutU16(2, rule.month);
    PutU16(4, rule.weekday);
    PutU16(6, rule.day);
    PutU16(8, rule.hour);
    PutU16(10, rule.minute);
}

quint16 LinkFrame::DataU16(int offset) const
{
    return quint16(data()[offset] | data()[offset + 1] << 8);
}

quint32 LinkFrame::DataU32(int offset) const
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value |= quint32(data()[offset + i]) << (8 * i);
    return value;
}

QString LinkFrame::DataText() const
{
    const quint8 *begin = data();
    const quint8 *end = std::find(begin, begin + DataSize, quint8(0));
    return FromCp1250(reinterpret_cast<const char *>(begin), end - begin);
}

UnitTableEntry LinkFrame::DataUnitTableEntry() const
{
    return {DataU32(0), DataU16(4), DataU8(6), DataU8(7)};
}

TransitionRule LinkFrame::DataTransitionRule() const
{
    return {DataU16(0), DataU16(2), DataU16(4), DataU16(6), DataU16(8), DataU16(10)};
}

quint32 LinkFrame::DataSum(int count) const
{
    quint32 sum = 0;
    for (int i = 0; i < count; ++i)
        sum += data()[i];
    return sum;
}
