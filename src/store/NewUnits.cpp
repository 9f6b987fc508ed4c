#include "NewUnits.h"

#include "ScopedCurrentSlot.h"

int SlotOfAddress(const TControllersConfig &store, QStringView host)
{
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
        if (store.Record(slot).ip_address.View() == host)
            return slot;
    }
    return -1;
}

int AddNewUnit(TControllersConfig &store, const NewUnit &unit)
{
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
        if (store.Record(slot).HoldsUnit())
            continue;
        const ScopedCurrentSlot newUnit(store, slot);
        store.set_ip_address(unit.host);
        store.set_ip_port(unit.port);
        store.set_location(unit.name);
        // A new slot: no other unit's table refers to it yet.
        store.set_cu_ip_addr_plain(unit.ownAddress);
        return slot;
    }
    return -1;
}

QList<int> AddNewUnits(TControllersConfig &store, const QList<NewUnit> &units,
                       QList<NewUnit> *noRoom)
{
    QList<int> added;
    for (const NewUnit &unit : units) {
        if (SlotOfAddress(store, unit.host) >= 0)
            continue;
        const int slot = AddNewUnit(store, unit);
        if (slot >= 0)
            added << slot;
        else if (noRoom)
            *noRoom << unit;
    }
    return added;
}
