#include "SiteModel.h"

#include "IpAddressText.h"
#include "LinkJob.h"
#include "ScopedCurrentSlot.h"
#include "UnitPort.h"
#include "UnitRecordCopy.h"
#include "WireSections.h"

#include <algorithm>

namespace {

// The unit's values of the section are all in the record after the read.
bool ReadWhole(const JobOutcome &outcome, EditorSection section)
{
    const JobSteps steps = StepsOfJob(WriteJobOf(section));
    for (const WireSection &wire : steps.Sections()) {
        if (!outcome.SectionReadWhole(wire.code))
            return false;
    }
    return true;
}

} // namespace

bool UnitState::AnyUnwritten() const
{
    return std::any_of(unwritten.begin(), unwritten.end(), [](bool u) { return u; });
}

SiteModel::SiteModel(QObject *parent) : QObject(parent)
{
    Reset();
}

SiteModel::~SiteModel() = default;

SiteModel::Hold::Hold(SiteModel &site) : site(site)
{
    ++site.holds;
}

SiteModel::Hold::~Hold()
{
    if (--site.holds == 0)
        Q_EMIT site.Released();
}

int SiteModel::SlotOf(UnitId unit) const
{
    if (unit == 0)
        return -1;
    for (int slot = 0; slot < SlotCount; ++slot) {
        if (states[std::size_t(slot)].id == unit)
            return slot;
    }
    return -1;
}

void SiteModel::SetModifiedFlag(bool value)
{
    if (modified == value)
        return;
    modified = value;
    Q_EMIT ModifiedChanged(modified);
}

void SiteModel::SetModified()
{
    SetModifiedFlag(true);
}

void SiteModel::Reset()
{
    store.ResetToStartUp();
    for (UnitState &state : states)
        state = UnitState{NewId(), {}, {}};
    fileName.clear();
    SetModifiedFlag(false);
    Q_EMIT SiteChanged();
}

bool SiteModel::Open(const TControllersConfig &loaded, const QString &path)
{
    if (IsHeld())
        return false;
    store.AssignRecords(loaded);
    for (UnitState &state : states)
        state = UnitState{NewId(), {}, {}};
    fileName = path;
    SetModifiedFlag(false);
    Q_EMIT SiteChanged();
    Q_EMIT FileNameChanged(fileName);
    return true;
}

void SiteModel::Saved(const QString &path)
{
    SetModifiedFlag(false);
    if (fileName != path) {
        fileName = path;
        Q_EMIT FileNameChanged(fileName);
    }
}

bool SiteModel::Swap(int a, int b)
{
    if (IsHeld() || a == b)
        return false;
    store.SwapRecords(a, b);
    std::swap(states[std::size_t(a)], states[std::size_t(b)]);
    // The order is the file's order, and other units' tables name the slots.
    SetModifiedFlag(true);
    Q_EMIT SlotChanged(a);
    Q_EMIT SlotChanged(b);
    return true;
}

bool SiteModel::Delete(int slot)
{
    if (IsHeld())
        return false;
    store.DeleteRecord(slot);
    std::move(states.begin() + slot + 1, states.end(), states.begin() + slot);
    states.back() = UnitState{NewId(), {}, {}};
    SetModifiedFlag(true);
    Q_EMIT SiteChanged();
    return true;
}

int SiteModel::PlaceUnit(const QString &typed, quint16 port)
{
    const QString host = CanonicalIpText(typed);
    int slot = store.FindByAddress(host);
    if (slot == TControllersConfig::NotFound)
        slot = store.FirstFreeSlot();
    if (slot == TControllersConfig::NotFound)
        return -1;
    store.set_ip_address(host);
    store.set_ip_port(port);
    Q_EMIT SlotChanged(slot);
    return slot;
}

QList<int> SiteModel::AddUnits(const QList<NewUnit> &units, QList<NewUnit> *noRoom)
{
    const QList<int> added = AddNewUnits(store, units, noRoom);
    for (const int slot : added) {
        states[std::size_t(slot)] = UnitState{NewId(), {}, {}};
        Q_EMIT SlotChanged(slot);
    }
    if (!added.isEmpty())
        SetModifiedFlag(true);
    return added;
}

FieldAssignmentResult SiteModel::SetFields(const QList<FieldAssignment> &assignments,
                                           AssignedSlots assignedSlots)
{
    FieldAssignmentResult result = ApplyFieldAssignments(store, assignments, assignedSlots);
    if (!result.Ok() || result.changes.isEmpty())
        return result;
    for (const SlotFieldsChanged &changed : std::as_const(result.slots)) {
        UnitState &state = states[std::size_t(changed.slot)];
        for (int section = 0; section < EditorSectionCount; ++section) {
            if (!changed.sections[std::size_t(section)])
                continue;
            if (section != AddressesSection || HoldsUnit(changed.slot))
                state.unwritten[std::size_t(section)] = true;
        }
    }
    SetModifiedFlag(true);
    if (result.slots.size() == 1)
        Q_EMIT SlotChanged(result.slots.first().slot);
    else
        Q_EMIT SiteChanged();
    return result;
}

TControllersConfig::DestinationChoice SiteModel::ChooseDestination(int slot, int entry,
                                                                   int destination)
{
    using Choice = TControllersConfig::DestinationChoice;
    Choice choice;
    {
        const ScopedCurrentSlot current(store, slot);
        choice = store.ChooseDestination(entry, destination, UnitMessagePort);
    }
    if (choice == Choice::Stored || choice == Choice::Emptied)
        FieldEdited(slot, RoutingSection);
    return choice;
}

void SiteModel::ClearUnitTables(int slot)
{
    {
        const ScopedCurrentSlot current(store, slot);
        store.ClearUnitTables();
    }
    FieldEdited(slot, RoutingSection);
}

void SiteModel::SetClock(int slot, QDate date, QTime time)
{
    {
        const ScopedCurrentSlot current(store, slot);
        store.set_clock_date(date);
        store.set_clock_time(time);
    }
    FieldEdited(slot, ClockSection);
}

void SiteModel::KeepClock(int slot)
{
    {
        const ScopedCurrentSlot current(store, slot);
        store.SetClockKept();
    }
    Q_EMIT SlotChanged(slot);
}

void SiteModel::FieldEdited(int slot, EditorSection section)
{
    states[std::size_t(slot)].unwritten[std::size_t(section)] = true;
    SetModifiedFlag(true);
    Q_EMIT SlotChanged(slot);
}

void SiteModel::FieldsEdited(const QList<SlotSection> &edited)
{
    bool any = false;
    for (const auto &[slot, section] : edited) {
        if (slot < 0 || slot >= SlotCount || !HoldsUnit(slot))
            continue;
        states[std::size_t(slot)].unwritten[std::size_t(section)] = true;
        any = true;
    }
    if (!any)
        return;
    SetModifiedFlag(true);
    Q_EMIT SiteChanged();
}

void SiteModel::UnitEdited(int slot)
{
    SetModifiedFlag(true);
    Q_EMIT SlotChanged(slot);
}

void SiteModel::RecordChanged(int slot)
{
    Q_EMIT SlotChanged(slot);
}

void SiteModel::ApplyOutcome(UnitState &state, const JobOutcome &outcome)
{
    if (outcome.job == JobReadAll) {
        // Only a section that came whole from the unit replaces what was edited.
        for (int section = 0; section < EditorSectionCount; ++section) {
            if (ReadWhole(outcome, EditorSection(section)))
                state.unwritten[std::size_t(section)] = false;
        }
        return;
    }
    // Erasing the log writes no section. A write that did not reach the unit whole, or that the
    // unit does not hold when read back, leaves the unit's section unknown: to be written. One
    // that the unit took whole and holds is written, even if a confirmation went unanswered.
    if (outcome.job == JobEraseLog)
        return;
    const bool written = outcome.completed && outcome.check != JobOutcome::WriteCheck::Differs &&
                         outcome.check != JobOutcome::WriteCheck::Unreachable;
    state.unwritten[std::size_t(SectionOfWriteJob(outcome.job))] = !written;
}

void SiteModel::JobEnded(UnitId unit, const JobOutcome &outcome, const LastJob &lastJob)
{
    const int slot = SlotOf(unit);
    if (slot < 0)
        return;
    UnitState &state = states[std::size_t(slot)];
    ApplyOutcome(state, outcome);
    state.lastJob = lastJob;
    Q_EMIT SlotChanged(slot);
    Q_EMIT JobsApplied({UnitJobsEnded{unit, {outcome}, true, lastJob}});
}

void SiteModel::JobNotStarted(UnitId unit, const LastJob &lastJob)
{
    const int slot = SlotOf(unit);
    if (slot < 0)
        return;
    UnitState &state = states[std::size_t(slot)];
    // A write that never reached the unit leaves its section to be written, as one that broke off.
    if (WriteJobOf(SectionOfWriteJob(lastJob.job)) == lastJob.job)
        state.unwritten[std::size_t(SectionOfWriteJob(lastJob.job))] = true;
    state.lastJob = lastJob;
    Q_EMIT SlotChanged(slot);
}

void SiteModel::JobsEnded(const QList<UnitJobsEnded> &units)
{
    for (const UnitJobsEnded &ended : units) {
        const int slot = SlotOf(ended.unit);
        if (slot < 0)
            continue;
        UnitState &state = states[std::size_t(slot)];
        for (const JobOutcome &outcome : ended.applied)
            ApplyOutcome(state, outcome);
        if (ended.ran)
            state.lastJob = ended.lastJob;
    }
    Q_EMIT SiteChanged();
    Q_EMIT JobsApplied(units);
}

bool SiteModel::TakeFromUnit(UnitId unit, EditorSection page, const ControllerRecord &fromUnit)
{
    const int slot = SlotOf(unit);
    if (slot < 0)
        return false;
    {
        const ScopedCurrentSlot current(store, slot);
        CopySectionFields(page, fromUnit, store);
    }
    states[std::size_t(slot)].unwritten[std::size_t(page)] = false;
    SetModifiedFlag(true);
    // A new own address renames references in other units' tables.
    Q_EMIT SiteChanged();
    return true;
}
