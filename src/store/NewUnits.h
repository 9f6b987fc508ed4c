#pragma once

#include "ControllersConfig.h"

#include <QList>
#include <QString>
#include <QStringView>

// A unit that answered a scan, to be put into a free slot of the site.
struct NewUnit
{
    QString host; // the address it answered at
    quint16 port = 0;
    QString name;
    QString ownAddress;
};

// The slot whose unit is reached at `host`, or -1.
int SlotOfAddress(const TControllersConfig &store, QStringView host);

// Puts each unit whose address no slot holds yet into the first slot that holds none, in order.
// Returns the slots filled; `noRoom` gets the units that found no free slot.
QList<int> AddNewUnits(TControllersConfig &store, const QList<NewUnit> &units,
                       QList<NewUnit> *noRoom = nullptr);

// Puts the unit into the first slot that holds none: the address and port it answered at, its
// name and its own address. Returns the slot, or -1 when the site is full. The current slot
// stays as it is.
int AddNewUnit(TControllersConfig &store, const NewUnit &unit);
