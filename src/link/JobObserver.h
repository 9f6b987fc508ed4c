#pragma once

#include <QString>

// What happened in a job, for telling the user. `item` is the number the progress display
// showed for the step where the job stopped (from 1), or -1 when it stopped at an opening or
// closing command frame.
struct JobOutcome
{
    bool completed = true; // false: the job was stopped
    enum class StopReason
    {
        None,
        NoAnswer,
        ConnectionLost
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
};

// The link worker's way to the window (and to the command-line tool): each call runs on the
// thread that owns the worker, while the worker waits.
class JobObserver
{
public:
    virtual ~JobObserver() = default;
    virtual void JobStarted() = 0;
    virtual void JobProgress(const QString & /*sectionTitle*/, int /*itemNumber*/,
                             int /*itemTotal*/)
    {}
    virtual void JobFinished(const JobOutcome &outcome) = 0;
};
