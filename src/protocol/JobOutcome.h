#pragma once

#include <QList>
#include <QString>

// One field whose value in the unit differs from the record's, named as the ".ccf" file names
// it (`mask`, `router_routes[17]`, `dlt_begin.month`), both values as the file writes them.
struct FieldDifference
{
    int section = 0; // the wire section's code (LinkFrame's section codes)
    QString field;
    QString fileValue;
    QString unitValue;
    // The caption of the field's control on its page ("Mask", "Svietidlo 3"), empty for none.
    QString caption;
    friend bool operator==(const FieldDifference &, const FieldDifference &) = default;
};

// What happened in a job, for telling the user. `item` is the number the progress display
// showed for the step where the job stopped (from 1), or -1 when it stopped at an opening or
// closing command frame.
struct JobOutcome
{
    bool completed = true; // false: the job was stopped
    // false: the connection to the unit could not be made and nothing was sent; `detail` says
    // why ("Nepodarilo sa pripojiť k …"). Such a job is also not completed.
    bool connected = true;
    enum class StopReason
    {
        None,
        NoAnswer,
        ConnectionLost,
        Cancelled // the user stopped it (a batch's "Zastaviť"); a write sent no closing frame
    } reason = StopReason::None;
    QString section;         // section title where it stopped ("" if before any section)
    int item = -1;           // item number where it stopped
    int unansweredItems = 0; // exchanges that got no reply in the whole job
    QString detail;          // transport error text, Slovak where we write it
    int job = 0;             // the LinkJob code that ran
    // A read: bit n set for each wire section n (LinkFrame's section codes) whose every item
    // was answered, so that its values in the record are the unit's.
    unsigned sectionsReadWhole = 0;

    bool SectionReadWhole(int sectionCode) const { return (sectionsReadWhole >> sectionCode) & 1u; }

    // A write that completed is read back over a new connection and compared with what was
    // written (see UnitComparison.h).
    enum class WriteCheck
    {
        NotRun,      // not a write, not completed, or checking was switched off
        Verified,    // the unit holds what was written
        Differs,     // the unit holds something else: the write failed
        Unreachable, // the read-back could not be made or completed: the write failed
        NotVerified, // the write moved the unit to a new own address and the read-back found
                     // no unit at the old one: neither confirmed nor failed
    } check = WriteCheck::NotRun;
    QList<FieldDifference> differences; // Differs: what the read-back found
    // A write of the clock that sent a time: when its time item went out, in milliseconds of the
    // steady clock (QDeadlineTimer::current()); -1 when none was sent.
    qint64 clockSentAtMs = -1;
    QString checkDetail; // Unreachable / NotVerified: the reason

    // Every item answered, the job completed and the write not found wrong.
    bool Succeeded() const
    {
        return completed && unansweredItems == 0 && check != WriteCheck::Differs &&
               check != WriteCheck::Unreachable;
    }
};
