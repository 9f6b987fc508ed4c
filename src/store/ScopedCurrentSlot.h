#pragma once

#include "ControllersConfig.h"

// Makes a slot current for writes through the store's accessors, which act on the current
// record, and puts the slot that was current before back when it goes.
class ScopedCurrentSlot final
{
public:
    ScopedCurrentSlot(TControllersConfig &store, int slot)
        : store(store), previous(store.CurrentIndex())
    {
        store.SetCurrentIndex(slot);
    }
    ~ScopedCurrentSlot() { store.SetCurrentIndex(previous); }
    Q_DISABLE_COPY_MOVE(ScopedCurrentSlot)

private:
    TControllersConfig &store;
    const int previous;
};
