#pragma once

#include "ControllerRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <array>

// Section codes (byte 1 below 0x80): each section is an array of items addressed by byte 2.
enum LinkSection : quint8
{
    SectionVersion = 0,
    SectionAddresses = 1,
    SectionLogger = 2,
    SectionUnitTable = 3,
    SectionRoutes = 4,
    SectionClock = 5,
};

// Command codes (byte 1 from 0x80 up).
enum LinkCommand : quint8
{
    CommandOpenAddresses = 0x80,
    CommandOpenLogger = 0x81,
    CommandEraseLog = 0x82,
    CommandOpenRouting = 0x83,
    CommandOpenClock = 0x84,
    CommandClose = 0xFF,
};

// The 37-byte request/reply frame of the control units: a five-byte header and 32 data bytes,
// numbers little-endian. A request overwrites only the bytes its kind names; every other byte
// keeps what the previous exchange left in the buffer, as the units have always seen it.
class LinkFrame
{
public:
    static constexpr int Size = 37;
    static constexpr int DataOffset = 5;
    static constexpr int DataSize = 32;
    static constexpr quint8 RequestMark = 0x45;
    static constexpr quint8 Fill = 0xFF;

    quint8 mark() const { return bytes[0]; }
    quint8 code() const { return bytes[1]; }
    quint8 item() const { return bytes[2]; }
    quint8 spare() const { return bytes[3]; }
    quint8 length() const { return bytes[4]; }
    const quint8 *data() const { return bytes.data() + DataOffset; }
    quint8 *data() { return bytes.data() + DataOffset; }

    const quint8 *Bytes() const { return bytes.data(); }
    quint8 *Bytes() { return bytes.data(); }
    QByteArray ToByteArray() const;
    // Takes the first Size bytes; a shorter array leaves the bytes behind it as they were.
    void Assign(const QByteArray &raw);

    // A read of one item. Sections 0, 1 and 5 clear data byte 0 and leave byte 3; the others
    // clear byte 3 and leave the data area.
    void SetReadRequest(quint8 section, quint8 item);
    // A command frame: item, spare and length 0, data all 0xFF.
    void SetCommand(quint8 command);
    // The header of a write of one item and a data area of 0xFF, ready for the item's bytes.
    void BeginWrite(quint8 section, quint8 item, quint8 length);

    // Data area writers and readers; `offset` counts from data byte 0.
    void PutU8(int offset, quint8 value) { data()[offset] = value; }
    void PutU16(int offset, quint16 value);
    void PutU32(int offset, quint32 value);
    // The text in windows-1250 with its terminating zero, cut so that both fit `fieldSize`;
    // the bytes behind the zero are left alone.
    void PutText(QStringView text, int fieldSize);
    void PutUnitTableEntry(const UnitTableEntry &entry);
    void PutTransitionRule(const TransitionRule &rule);

    quint8 DataU8(int offset) const { return data()[offset]; }
    quint16 DataU16(int offset) const;
    quint32 DataU32(int offset) const;
    qint32 DataI32(int offset) const { return qint32(DataU32(offset)); }
    // The text up to the first zero byte, or up to the end of the data area if there is none.
    QString DataText() const;
    UnitTableEntry DataUnitTableEntry() const;
    TransitionRule DataTransitionRule() const;

    // The sum of the first `count` data bytes, each as a value 0..255.
    quint32 DataSum(int count) const;

    friend bool operator==(const LinkFrame &, const LinkFrame &) = default;

private:
    std::array<quint8, Size> bytes{};
};
