#pragma once

#include "FilledStore.h"

#include <QString>

// The two contents the save loop writes by turns: every slot full, and B unlike A in every slot.
inline void FillSaveLoopContent(TControllersConfig &store, int content)
{
    FillAllSlots(store);
    if (content == 0)
        return;
    const int remembered = store.CurrentIndex();
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
        store.SetCurrentIndex(slot);
        store.set_location(QStringLiteral("Obsah B – jednotka %1").arg(slot));
        store.set_active(7);
    }
    store.SetCurrentIndex(remembered);
}
