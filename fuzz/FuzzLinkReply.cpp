// Replies of a control unit taken into the store as a read does, then every write request built
// from the record that results and taken back into a second store.
//
// Input: one byte choosing the current slot, then steps of 39 bytes: a kind, an item and 37
// bytes. Kinds 0 to 5 are the reply (the 37 bytes) to a read of that section's item (the item
// byte modulo the section's item count); kinds 6 and 7 put the first bytes of the 37, read as
// UTF-16, into one of the record's texts as the editor does, so that the encoders meet texts no
// unit can send.

#include "FuzzSupport.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>

#include <BcdClock.h>
#include <ControllersConfig.h>
#include <Cp1250.h>
#include <IpAddressText.h>
#include <LinkCatalogue.h>
#include <LinkFrame.h>
#include <RouteSource.h>
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int StepSize = 2 + LinkFrame::Size;
constexpr int SectionCount = 6;
// Items of each section in both directions; the clock's item 9 is written only.
constexpr std::array<int, SectionCount> ItemCounts = {
    1, 13, LuminaireCount + 1, UnitTableSize, RouteSourceCount, 10};

enum TextField
{
    Hostname,
    CuIpAddr,
    Mask,
    Gateway,
    Dns,
    Dns2,
    Location,
    ServerName,
    IpAddress,
    TextFieldCount
};

// Calls `visit` with the record's text field of that name.
template <typename Record, typename Visit> void WithTextField(Record &r, int field, Visit &&visit)
{
    switch (field) {
    case Hostname:
        return visit(r.hostname);
    case CuIpAddr:
        return visit(r.cu_ip_addr);
    case Mask:
        return visit(r.mask);
    case Gateway:
        return visit(r.gateway);
    case Dns:
        return visit(r.dns);
    case Dns2:
        return visit(r.dns2);
    case Location:
        return visit(r.location);
    case ServerName:
        return visit(r.server_name);
    default:
        return visit(r.ip_address);
    }
}

void SetText(TControllersConfig &store, int field, QStringView text)
{
    switch (field) {
    case Hostname:
        return store.set_hostname(text);
    case CuIpAddr:
        return store.set_cu_ip_addr(text);
    case Mask:
        return store.set_mask(text);
    case Gateway:
        return store.set_gateway(text);
    case Dns:
        return store.set_dns(text);
    case Dns2:
        return store.set_dns2(text);
    case Location:
        return store.set_location(text);
    case ServerName:
        return store.set_server_name(text);
    default:
        return store.set_ip_address(text);
    }
}

// A store as the editor leaves it after attaching: every unit-table entry empty.
std::unique_ptr<TControllersConfig> AttachedStore(int current)
{
    auto store = std::make_unique<TControllersConfig>();
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
        store->SetCurrentIndex(slot);
        for (int j = 0; j < UnitTableSize; ++j)
            store->set_router_address_index(j, UnitTableEntry::EmptyEntryIndex);
    }
    store->SetCurrentIndex(current);
    return store;
}

using Snapshot = std::vector<ControllerRecord>;

Snapshot TakeSnapshot(const TControllersConfig &store)
{
    Snapshot records;
    records.reserve(TControllersConfig::SlotCount);
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot)
        records.push_back(store.Record(slot));
    return records;
}

// The unit's own address moved from `before` to `after`: every entry in use that held the old
// packed address, in every record, holds the new one.
void MoveReferences(Snapshot &expected, quint32 before, quint32 after)
{
    for (ControllerRecord &record : expected) {
        for (UnitTableEntry &entry : record.router_address) {
            if (!entry.IsEmpty() && entry.address == before)
                entry.address = after;
        }
    }
}

LUMIVAR_NOT_COVERED void RequireRecords(const TControllersConfig &store, const Snapshot &expected,
                                        const char *step)
{
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
        if (const char *field = FirstDifference(store.Record(slot), expected[std::size_t(slot)]))
            FuzzFailure("%s: slot %d field %s is not what the step should leave", step, slot,
                        field);
    }
}

quint16 U16(const std::uint8_t *data, int offset)
{
    return quint16(data[offset] | data[offset + 1] << 8);
}

quint32 U32(const std::uint8_t *data, int offset)
{
    return quint32(data[offset]) | quint32(data[offset + 1]) << 8 |
           quint32(data[offset + 2]) << 16 | quint32(data[offset + 3]) << 24;
}

QString ReplyText(const std::uint8_t *data)
{
    int length = 0;
    while (length < LinkFrame::DataSize && data[length] != 0)
        ++length;
    return FromCp1250(reinterpret_cast<const char *>(data), length);
}

template <qsizetype Capacity> void ExpectReplyText(FixedText<Capacity> &field, const QString &text)
{
    // Texts from the code page are single UTF-16 units without zeros: the field keeps the first
    // Capacity of them.
    field.Set(QStringView(text).left(Capacity));
}

// The record a reply of the item leaves, worked out from the catalogue of items.
void ExpectReply(ControllerRecord &r, int section, int item, const std::uint8_t *data)
{
    switch (section) {
    case SectionVersion:
        r.version_major = data[0];
        r.version_minor = data[1];
        break;
    case SectionAddresses:
        switch (item) {
        case 0:
            return ExpectReplyText(r.hostname, ReplyText(data));
        case 1:
            return ExpectReplyText(r.cu_ip_addr, ReplyText(data));
        case 2:
            return ExpectReplyText(r.mask, ReplyText(data));
        case 3:
            return ExpectReplyText(r.gateway, ReplyText(data));
        case 4:
            return ExpectReplyText(r.dns, ReplyText(data));
        case 5:
            return ExpectReplyText(r.dns2, ReplyText(data));
        case 8:
            r.dali_address = data[0];
            return;
        case 12:
            return ExpectReplyText(r.location, ReplyText(data));
        }
        break;
    case SectionLogger:
        if (item < LuminaireCount)
            r.max_powers[item] = U16(data, 0);
        else
            r.active = U16(data, 0);
        break;
    case SectionUnitTable:
        r.router_address[item] = {U32(data, 0), U16(data, 4), data[6], data[7]};
        break;
    case SectionRoutes:
        r.router_routes[item] = U16(data, 0);
        break;
    case SectionClock:
        switch (item) {
        case 0:
            return ExpectReplyText(r.server_name, ReplyText(data));
        case 1:
            r.server_enebled = U32(data, 0);
            return;
        case 2:
            r.time_zone = qint32(U32(data, 0));
            return;
        case 3:
            r.dst_dlt_change = U32(data, 0);
            return;
        case 4:
            r.day_light_offset = qint32(U32(data, 0));
            return;
        case 5:
        case 6:
            (item == 5 ? r.dlt_begin : r.dlt_end) = {U16(data, 0), U16(data, 2), U16(data, 4),
                                                     U16(data, 6), U16(data, 8), U16(data, 10)};
            return;
        case 8:
            r.clock_date = DateFromBcdWord(U32(data, 0));
            r.clock_time = TimeFromBcdWord(U32(data, 4), r.clock_time);
            return;
        }
        break;
    }
}

void ApplyReply(TControllersConfig &store, LinkFrame &frame, int section, int item,
                const std::uint8_t *reply)
{
    Snapshot expected = TakeSnapshot(store);
    const quint32 oldAddress = store.CuIpAddrPacked();

    // As the read job does it: the request in the buffer, the reply over it, then the store.
    frame.SetReadRequest(quint8(section), quint8(item));
    frame.Assign(QByteArray(reinterpret_cast<const char *>(reply), LinkFrame::Size));
    StoreReadReply(frame, store, section, item);

    ControllerRecord &current = expected[std::size_t(store.CurrentIndex())];
    ExpectReply(current, section, item, reply + LinkFrame::DataOffset);
    if (section == SectionAddresses && item == 1)
        MoveReferences(expected, oldAddress, PackedIp(current.cu_ip_addr.View()));
    RequireRecords(store, expected, "reply");

    Require(store.dali_address() == TControllersConfig::FixedDaliAddress,
            "the DALI address reads as 63");
    Require(store.clock_time().isValid(), "the clock time is a time of day");
    if (section == SectionClock && item == 8)
        Require(store.clock_date().isValid(), "a clock reply leaves a calendar date");
}

void ApplyTypedText(TControllersConfig &store, int field, const std::uint8_t *bytes)
{
    // Up to 18 UTF-16 units, the count from the last byte.
    const qsizetype units = bytes[LinkFrame::Size - 1] % 19;
    std::array<char16_t, 18> buffer{};
    for (qsizetype i = 0; i < units; ++i)
        buffer[std::size_t(i)] = char16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    const QStringView text(buffer.data(), units);

    Snapshot expected = TakeSnapshot(store);
    const quint32 oldAddress = store.CuIpAddrPacked();
    SetText(store, field, text);

    WithTextField(store.Record(store.CurrentIndex()), field, [&](const auto &stored) {
        const QStringView kept = stored.View();
        qsizetype whole = text.indexOf(QChar(0));
        if (whole < 0)
            whole = text.size();
        const qsizetype fits = std::min<qsizetype>(whole, stored.capacity);
        const bool splitsPair = fits > 0 && fits < text.size() &&
                                text[fits - 1].isHighSurrogate() && text[fits].isLowSurrogate();
        Require(kept == text.left(kept.size()), "a typed text is kept from its start");
        Require(kept.size() == fits - (splitsPair ? 1 : 0) ||
                    (kept.size() == fits - 1 && text[fits - 1].isHighSurrogate()),
                "a typed text is cut only at a zero, at the capacity or before half a pair");
    });
    ControllerRecord &current = expected[std::size_t(store.CurrentIndex())];
    WithTextField(current, field, [&](auto &model) {
        WithTextField(store.Record(store.CurrentIndex()), field,
                      [&](const auto &stored) { model.Set(stored.View()); });
    });
    if (field == CuIpAddr)
        MoveReferences(expected, oldAddress, PackedIp(current.cu_ip_addr.View()));
    RequireRecords(store, expected, "typed text");
}

// Characters the code page holds, by their UTF-16 unit.
const std::vector<bool> &CodePageCharacters()
{
    static const std::vector<bool> characters = [] {
        std::vector<bool> held(0x10000, false);
        for (int byte = 1; byte < 256; ++byte) {
            const char c = char(byte);
            held[FromCp1250(&c, 1).at(0).unicode()] = true;
        }
        return held;
    }();
    return characters;
}

// What a text comes back as after a write of a field of `fieldSize` bytes and a read of it:
// a character the code page lacks (a surrogate pair counts as one) comes back as "?", and the
// field keeps room for the terminating zero.
QString SentText(QStringView text, int fieldSize)
{
    QString sent;
    for (qsizetype i = 0; i < text.size() && sent.size() < fieldSize - 1; ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            sent += u'?';
            ++i;
        } else {
            sent += CodePageCharacters()[c.unicode()] ? c : QChar(u'?');
        }
    }
    return sent;
}

void RequireTextField(const LinkFrame &frame, QStringView text, int fieldSize)
{
    const qsizetype sent = SentText(text, fieldSize).size();
    for (qsizetype i = 0; i < sent; ++i)
        Require(frame.DataU8(int(i)) != 0, "a written text holds no zero byte");
    Require(frame.DataU8(int(sent)) == 0, "a written text ends with its zero");
    for (int i = int(sent) + 1; i < fieldSize; ++i)
        Require(frame.DataU8(i) == LinkFrame::Fill, "the field behind a written text is fill");
}

template <qsizetype Capacity>
void ExpectSentText(FixedText<Capacity> &field, const FixedText<Capacity> &from, int fieldSize)
{
    field.Set(SentText(from.View(), fieldSize));
}

// Builds every write request of every section from the current record and takes each into a
// second store as the reply of a read would be taken: what the writes carry comes back.
void WriteEveryItem(const TControllersConfig &store, LinkFrame &frame, quint32 checkSum)
{
    const int current = store.CurrentIndex();
    const ControllerRecord &record = store.Record(current);
    auto echo = AttachedStore(current);
    for (int section :
         {SectionAddresses, SectionUnitTable, SectionRoutes, SectionLogger, SectionClock}) {
        for (int item = 0; item < ItemCounts[std::size_t(section)]; ++item) {
            FillWriteRequest(frame, store, section, item, checkSum);
            const int length = WriteLength(section, item);
            Require(length > 0 && length <= LinkFrame::DataSize, "a written item has a length");
            Require(frame.mark() == LinkFrame::RequestMark && frame.code() == section &&
                        frame.item() == item && frame.spare() == 0 && frame.length() == length,
                    "a write request's header names its item");
            for (int i = length; i < LinkFrame::DataSize; ++i)
                Require(frame.DataU8(i) == LinkFrame::Fill,
                        "a write request leaves the bytes behind its length as fill");

            if (section == SectionAddresses && item <= 5) {
                WithTextField(record, item,
                              [&](const auto &f) { RequireTextField(frame, f.View(), length); });
            } else if (section == SectionAddresses && item == 12) {
                RequireTextField(frame, record.location.View(), length);
            } else if (section == SectionClock && item == 0) {
                RequireTextField(frame, record.server_name.View(), length);
            } else if ((section == SectionAddresses || section == SectionClock) &&
                       item == CheckSumItem) {
                Require(frame.DataU32(0) == checkSum, "item 7 carries the check sum");
            } else if (section == SectionAddresses && item == 9) {
                Require(frame.DataU8(0) == current, "item 9 carries the slot");
            } else if (section == SectionClock && item == 9) {
                Require(TimeFromBcdWord(frame.DataU32(0), QTime()) == record.clock_time,
                        "the time word carries the clock time");
            }
            StoreReadReply(frame, *echo, section, item);
        }
    }

    // Fields no write carries keep the second store's own values.
    ControllerRecord expected = record;
    const ControllerRecord &echoed = echo->Record(current);
    expected.version_major = 0;
    expected.version_minor = 0;
    expected.ip_address = {};
    expected.ip_port = 0;
    expected.dali_address = TControllersConfig::FixedDaliAddress;
    ExpectSentText(expected.hostname, record.hostname, AddressTextField);
    ExpectSentText(expected.cu_ip_addr, record.cu_ip_addr, AddressTextField);
    ExpectSentText(expected.mask, record.mask, AddressTextField);
    ExpectSentText(expected.gateway, record.gateway, AddressTextField);
    ExpectSentText(expected.dns, record.dns, AddressTextField);
    ExpectSentText(expected.dns2, record.dns2, AddressTextField);
    ExpectSentText(expected.location, record.location, LongTextField);
    ExpectSentText(expected.server_name, record.server_name, LongTextField);
    for (int s = RouteSource::FirstController; s < RouteSourceCount; ++s)
        expected.router_routes[s] = 0;
    // The date word holds the year of the century only; a unit may report a year beyond 2099
    // through BCD digits above 9, and that year cannot go back.
    if (!record.clock_date.isValid())
        expected.clock_date = QDate(2015, 1, 1);
    else if (record.clock_date.year() > 2099)
        expected.clock_date = echoed.clock_date;
    // The date item's bytes 4 to 7 are fill, no time of day: the second store keeps its own.
    expected.clock_time = QTime(0, 0);
    if (const char *field = FirstDifference(echoed, expected))
        FuzzFailure("write then read: field %s does not come back", field);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Every byte decodes to a character that encodes back to that byte, so texts from a unit
    // go back to it unchanged.
    for (int byte = 0; byte < 256; ++byte) {
        const char c = char(byte);
        const QByteArray back = ToCp1250(FromCp1250(&c, 1));
        Require(back.size() == 1 && back.at(0) == c, "the code page is one-to-one");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    auto store = AttachedStore(data[0] % TControllersConfig::SlotCount);
    LinkFrame frame;
    quint32 checkSum = 0;
    for (std::size_t at = 1; at + StepSize <= size; at += StepSize) {
        const std::uint8_t *step = data + at;
        const int kind = step[0] % 8;
        const std::uint8_t *bytes = step + 2;
        if (kind < SectionCount) {
            const int item = step[1] % ItemCounts[std::size_t(kind)];
            ApplyReply(*store, frame, kind, item, bytes);
        } else {
            ApplyTypedText(*store, step[1] % TextFieldCount, bytes);
        }
        checkSum = checkSum * 31u + U32(bytes, 0);
    }
    WriteEveryItem(*store, frame, checkSum);
    return 0;
}
