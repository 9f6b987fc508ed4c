// The .ccf reader on arbitrary bytes. Whatever it leaves in the store, a save of that store must
// load again into a fresh store without error and give back every field the file holds.

#include "FuzzSupport.h"

#include <QBuffer>
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <ConfigurationFile.h>
#include <ControllersConfig.h>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Not slot 0, so that a reader that forgets to put the current slot back is seen.
constexpr int RememberedSlot = 5;

const TControllersConfig &FreshStore()
{
    static const TControllersConfig fresh;
    return fresh;
}

QByteArray Saved(const TControllersConfig &store)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const FileResult written = WriteConfiguration(store, buffer, QStringLiteral("1.0.0.8"),
                                                  QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    Require(written.ok && written.error.isEmpty(), "a store in memory can always be saved");
    return buffer.data();
}

// The part of a save that holds its first `slots` slots, as a document of its own.
QByteArray FirstSlots(const QByteArray &saved, int slots)
{
    const QByteArray end = QByteArrayLiteral("</controller>");
    qsizetype at = 0;
    for (int slot = 0; slot < slots; ++slot) {
        at = saved.indexOf(end, at);
        Require(at >= 0, "a save holds an element for every slot");
        at += end.size();
    }
    return saved.left(at) + QByteArrayLiteral("\n</lumivarctrlconfig>\n");
}

// Loads the first `slots` slots of a save of `store` into a fresh store and compares them. The
// slots behind them hold what a fresh store holds, whose whole save the start loads once:
// loading only the part that differs keeps the fuzzing fast.
void RequireRoundTrip(const TControllersConfig &store, int slots)
{
    auto loaded = std::make_unique<TControllersConfig>();
    QByteArray saved = Saved(store);
    if (slots < TControllersConfig::SlotCount)
        saved = FirstSlots(saved, slots);
    const ReadConfigurationResult read = ReadConfiguration(*loaded, saved);
    if (!read.ok)
        FuzzFailure("a saved store does not load: %s", qPrintable(read.error));
    Require(read.slotsRead == slots, "a save holds every slot");
    for (int slot = 0; slot < slots; ++slot) {
        const ControllerRecord &back = loaded->Record(slot);
        Require(back.dali_address == TControllersConfig::FixedDaliAddress,
                "the DALI address is saved as 63");
        if (const char *field = FirstDifference(back, store.Record(slot), false))
            FuzzFailure("save and load: slot %d field %s does not come back", slot, field);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    RequireRoundTrip(FreshStore(), TControllersConfig::SlotCount);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray document(reinterpret_cast<const char *>(data), qsizetype(size));
    auto store = std::make_unique<TControllersConfig>();
    store->SetCurrentIndex(RememberedSlot);
    const ReadConfigurationResult read = ReadConfiguration(*store, document);

    Require(store->CurrentIndex() == RememberedSlot, "reading puts the current slot back");
    Require(read.slotsRead >= 0 && read.slotsRead <= TControllersConfig::SlotCount,
            "no more slots read than the store has");
    Require(read.ok == read.error.isEmpty(), "a failed read, and only a failed one, says why");
    for (int slot = read.slotsRead; slot < TControllersConfig::SlotCount; ++slot) {
        if (const char *field = FirstDifference(store->Record(slot), FreshStore().Record(slot)))
            FuzzFailure("slot %d beyond the slots read changed in field %s", slot, field);
    }
    if (read.slotsRead > 0)
        RequireRoundTrip(*store, read.slotsRead);
    return 0;
}
