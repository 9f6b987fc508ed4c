#include "ControllersConfig.h"

#include "BcdClock.h"
#include "IpAddressText.h"

#include <utility>

int TControllersConfig::FindByAddress(QStringView ipAddress)
{
    for (int i = 0; i < SlotCount; ++i) {
        if (records[i].ip_address.View() == ipAddress) {
            currentIndex = i;
            return i;
        }
    }
    return NotFound;
}

int TControllersConfig::FirstFreeSlot()
{
    for (int i = 0; i < SlotCount; ++i) {
        if (!records[i].HoldsUnit()) {
            currentIndex = i;
            return i;
        }
    }
    return NotFound;
}

void TControllersConfig::SwapRecords(int a, int b)
{
    std::swap(records[a], records[b]);
    for (ControllerRecord &record : records) {
        for (UnitTableEntry &entry : record.router_address) {
            if (entry.index == a)
                entry.index = quint8(b);
            else if (entry.index == b)
                entry.index = quint8(a);
        }
    }
}

void TControllersConfig::ResetToStartUp()
{
    for (ControllerRecord &record : records) {
        record = ControllerRecord();
        for (UnitTableEntry &entry : record.router_address)
            entry.index = UnitTableEntry::EmptyEntryIndex;
    }
    currentIndex = 0;
}

TControllersConfig::DestinationChoice TControllersConfig::ChooseDestination(int entry, int slot,
                                                                            quint16 port)
{
    UnitTableEntry &chosen = Current().router_address[entry];
    if (slot == NotFound) {
        chosen.address = 0;
        chosen.port = 0;
        chosen.index = UnitTableEntry::EmptyEntryIndex;
        return DestinationChoice::Emptied;
    }
    if (slot == currentIndex)
        return DestinationChoice::RefusedItself;
    const quint32 address = PackedIp(records[slot].cu_ip_addr.View());
    for (int other = 0; other < UnitTableSize; ++other) {
        const UnitTableEntry &entryOther = Current().router_address[other];
        if (other != entry && !entryOther.IsEmpty() && entryOther.address == address)
            return DestinationChoice::RefusedAlreadyChosen;
    }
    if (records[slot].cu_ip_addr.IsEmpty())
        return DestinationChoice::RefusedNoOwnAddress;
    chosen.address = address;
    chosen.port = port;
    chosen.index = quint8(slot);
    return DestinationChoice::Stored;
}

void TControllersConfig::ClearUnitTables()
{
    for (int entry = 0; entry < UnitTableSize; ++entry) {
        UnitTableEntry &cleared = Current().router_address[entry];
        cleared.address = 0;
        cleared.port = 0;
        cleared.index = UnitTableEntry::EmptyEntryIndex;
    }
    for (quint16 &route : Current().router_routes)
        route = 0;
}

void TControllersConfig::SetClock(const QDateTime &moment)
{
    Current().clock_date = moment.date();
    const QTime time = moment.time();
    Current().clock_time = QTime(time.hour(), time.minute(), time.second());
}

void TControllersConfig::SetClockKept()
{
    Current().clock_date = QDate();
    Current().clock_time = QTime(0, 0);
}

void TControllersConfig::DeleteRecord(int k)
{
    for (int i = k + 1; i < SlotCount; ++i)
        records[i - 1] = records[i];
    ControllerRecord &last = records[SlotCount - 1];
    last = ControllerRecord();
    for (UnitTableEntry &entry : last.router_address)
        entry.index = UnitTableEntry::EmptyEntryIndex;

    for (ControllerRecord &record : records) {
        for (int j = 0; j < UnitTableSize; ++j) {
            UnitTableEntry &entry = record.router_address[j];
            if (entry.index == k) {
                entry.address = 0;
                entry.port = 0;
                entry.index = UnitTableEntry::EmptyEntryIndex;
                for (quint16 &route : record.router_routes)
                    route &= quint16(~(1u << j));
            } else if (entry.index > k && entry.index < SlotCount) {
                --entry.index;
            }
        }
    }
}

void TControllersConfig::set_cu_ip_addr(QStringView t)
{
    const quint32 oldPacked = CuIpAddrPacked();
    Current().cu_ip_addr.Set(t);
    RenameReferences({{oldPacked, CuIpAddrPacked()}});
}

void TControllersConfig::RenameReferences(const QList<AddressRename> &renames)
{
    for (ControllerRecord &record : records) {
        for (UnitTableEntry &entry : record.router_address) {
            if (entry.IsEmpty())
                continue;
            for (const AddressRename &rename : renames) {
                if (entry.address == rename.from) {
                    entry.address = rename.to;
                    break;
                }
            }
        }
    }
}

quint32 TControllersConfig::CuIpAddrPacked() const
{
    return PackedIp(Current().cu_ip_addr.View());
}

bool TControllersConfig::IsValidIpText(QStringView text)
{
    return ::IsValidIpText(text);
}

quint32 TControllersConfig::BcdDate() const
{
    return BcdDateWord(Current().clock_date);
}

void TControllersConfig::SetBcdDate(quint32 word)
{
    Current().clock_date = DateFromBcdWord(word);
}

quint32 TControllersConfig::BcdTime() const
{
    return BcdTimeWord(Current().clock_time);
}

void TControllersConfig::SetBcdTime(quint32 word)
{
    Current().clock_time = TimeFromBcdWord(word, Current().clock_time);
}
