#pragma once

#include "ControllersConfig.h"
#include "EditorSection.h"
#include "JobOutcome.h"
#include "NewUnits.h"
#include "UnitFields.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <utility>

// Tells one unit of the site from every other for as long as the program runs: it follows the
// unit when the unit moves in the list and is never given again. 0 is no unit.
using UnitId = quint64;

// How the last job with a unit ended.
struct LastJob
{
    int job = 0; // the LinkJob code
    bool failed = false;
    QString reason; // what the user was told, when failed or partly answered
    QDateTime when;
    // The user stopped it: no failure of the unit's, nothing of it left half-done.
    bool stopped = false;
    // A write the unit took whole, which could not be checked: it moved to its new own address
    // (or the check was stopped). No failure, but never passed as done: `reason` says why.
    bool notVerified = false;
    bool IsKnown() const { return when.isValid(); }
};

// What belongs to a unit besides its record.
struct UnitState
{
    UnitId id = 0;
    // The sections edited and not yet written to the unit.
    std::array<bool, EditorSectionCount> unwritten{};
    LastJob lastJob;

    bool AnyUnwritten() const;
};

// The jobs that ended on one unit of a site-wide job.
struct UnitJobsEnded
{
    UnitId unit = 0;
    // Reads whose records were put into the store and writes, in the order they ran.
    QList<JobOutcome> applied;
    // Whether the unit's last job is to be remembered (false: the unit never started).
    bool ran = false;
    LastJob lastJob;
};

// The site: the 64 slots, each a record and what belongs to that unit (its identity, the
// sections edited and not yet written, its last job), and for the whole site whether it changed
// since it was opened or saved and the file it came from. Every change of the site is one call
// here, so that what belongs to a unit follows the unit by construction; views learn of changes
// from the signals.
//
// The records live in the store, which the link worker reads and writes through its current
// record while a job runs; nothing here changes the store meanwhile, as the window locks every
// command that would. While a job or a dialog works on the site it holds it (Hold): the site is
// then neither replaced nor reordered.
class SiteModel final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SiteModel)

public:
    static constexpr int SlotCount = TControllersConfig::SlotCount;

    explicit SiteModel(QObject *parent = nullptr);
    ~SiteModel() override;

    TControllersConfig &Store() { return store; }
    const TControllersConfig &Store() const { return store; }
    const ControllerRecord &Record(int slot) const { return store.Record(slot); }
    const UnitState &State(int slot) const { return states[std::size_t(slot)]; }

    // Whether the slot holds a unit: it has an address to reach the unit at.
    bool HoldsUnit(int slot) const { return Record(slot).HoldsUnit(); }
    // The slot whose unit is reached at `host`, or -1.
    int SlotOfAddress(const QString &host) const { return ::SlotOfAddress(store, host); }
    UnitId IdOf(int slot) const { return State(slot).id; }
    // The slot of the unit, or -1 when it is no longer in the site.
    int SlotOf(UnitId unit) const;
    bool IsUnwritten(int slot, EditorSection section) const
    {
        return State(slot).unwritten[std::size_t(section)];
    }
    bool IsModified() const { return modified; }
    const QString &FileName() const { return fileName; }

    // Holding the site: while any hold is kept, Open, Swap and Delete are refused.
    class Hold
    {
    public:
        explicit Hold(SiteModel &site);
        ~Hold();
        Q_DISABLE_COPY_MOVE(Hold)

    private:
        SiteModel &site;
    };
    bool IsHeld() const { return holds > 0; }

    // Every slot empty, as the program starts; no file.
    void Reset();
    // Replaces the whole site with `loaded`, read from `path`: no unit has unwritten sections
    // or a job behind it, and the site is unchanged. False (nothing changes) while held.
    bool Open(const TControllersConfig &loaded, const QString &path);
    // The site was saved to `path`.
    void Saved(const QString &path);
    void SetModified();

    // Exchanges the units of two slots; references in unit tables follow them.
    bool Swap(int a, int b);
    // Removes the unit of the slot; the units behind it move up.
    bool Delete(int slot);

    // Where "Pridať / Čítať" puts a unit at `host`: the slot that holds that address, else the
    // first free one, which gets the address and the port. -1 when every slot is taken. The slot
    // becomes current.
    int PlaceUnit(const QString &host, quint16 port);
    // Puts found units into free slots, in order; units whose address the site holds already are
    // left out. Returns the slots filled; `noRoom` gets the units that found no free slot.
    QList<int> AddUnits(const QList<NewUnit> &units, QList<NewUnit> *noRoom = nullptr);

    // The one way to change fields of units: each value is checked by its field's rule (the
    // tool's and the pages' alike) and the assignments are stored all or none. The sections of
    // every changed field are to be written (addresses only in a slot that holds a unit, as the
    // address and port of a slot without one are no unit's write), the site has changed, and the
    // views are told once: SlotChanged for one slot, SiteChanged for more (a new own address also
    // changes the references to the unit in others). `assignedSlots` Any lets the pages edit a
    // slot before it has an address.
    FieldAssignmentResult SetFields(const QList<FieldAssignment> &assignments,
                                    AssignedSlots assignedSlots = AssignedSlots::Units);

    // The routing page's choices: entry `entry` of the unit's table sends to the unit of
    // `destination` (or to none, TControllersConfig::NotFound), at the port units take messages on;
    // every entry and route of the unit emptied. The routing section is to be written.
    TControllersConfig::DestinationChoice ChooseDestination(int slot, int entry, int destination);
    void ClearUnitTables(int slot);
    // The clock page's time for the unit's clock: a date and time to set (the clock section is to
    // be written), or none, which tells the unit to keep its clock running (the page's choice of
    // mode marks the section where it is the user's).
    void SetClock(int slot, QDate date, QTime time);
    void KeepClock(int slot);

    // A field of the section is being edited in the unit of `slot` (a key typed, the value not
    // yet stored): the section is to be written and the site has changed.
    void FieldEdited(int slot, EditorSection section);
    // Fields were edited in the units of many slots at once ("Nastaviť pre vybrané"): each pair
    // is a slot and a section edited in it, which is to be written; the site has changed, and
    // views are told once (SiteChanged). Slots that hold no unit are left alone; nothing at all
    // happens, not even a signal, when no pair names a unit.
    using SlotSection = std::pair<int, EditorSection>;
    void FieldsEdited(const QList<SlotSection> &edited);
    // A value that belongs to no section (the port the unit is reached on) was edited.
    void UnitEdited(int slot);
    // The records of the slot changed by a way that marks nothing (a job's replies as they come).
    void RecordChanged(int slot);

    // A job with the unit ended (a single job of the window): read sections that came whole
    // are no longer to be written, a written section found in the unit is no longer to be
    // written, an erase of the log changes no section. `lastJob` is remembered for the unit.
    // Nothing happens when the unit is gone.
    void JobEnded(UnitId unit, const JobOutcome &outcome, const LastJob &lastJob);
    // A job with the unit could not start (its connection failed).
    void JobNotStarted(UnitId unit, const LastJob &lastJob);
    // Every unit of a site-wide job, as JobEnded does for each.
    void JobsEnded(const QList<UnitJobsEnded> &units);

    // Takes the values of `page` from what the unit holds (`unit`, read from it) into the unit's
    // record: they are what the unit holds, so nothing of the page is left to write. False when
    // the unit is gone.
    bool TakeFromUnit(UnitId unit, EditorSection page, const ControllerRecord &fromUnit);

Q_SIGNALS:
    // The record or the state of one slot changed.
    void SlotChanged(int slot);
    // Any number of slots changed, or moved.
    void SiteChanged();
    void ModifiedChanged(bool modified);
    void FileNameChanged(const QString &path);
    // The last hold was let go.
    void Released();
    // Jobs with units ended (JobEnded: one unit; JobsEnded), their outcomes applied: the records
    // of the units hold what their reads found and what their writes sent.
    void JobsApplied(const QList<UnitJobsEnded> &units);

private:
    void SetModifiedFlag(bool value);
    void ApplyOutcome(UnitState &state, const JobOutcome &outcome);
    UnitId NewId() { return ++lastId; }

    TControllersConfig store;
    std::array<UnitState, SlotCount> states{};
    UnitId lastId = 0;
    bool modified = false;
    QString fileName;
    int holds = 0;
};
