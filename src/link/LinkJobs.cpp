/*
 * Carries out one link job as a series of frame exchanges and gathers what happened in a
 * JobOutcome. RunLinkJob picks the read, erase or write path from the job's code and steps;
 * RunLinkRead goes straight to the read path with a section mask. Each exchange passes through
 * Send, which counts silence and records a stop, and the loops check the stopped flag after it.
 * One frame buffer holds first the request and then its reply, so whatever is needed from a
 * request must be taken before it is sent.
 */
#include "LinkJobs.h"

#include "ControllersConfig.h"
#include "LinkCatalogue.h"
#include "LinkClient.h"
#include "LinkFrame.h"
#include "WireSections.h"

#include <QDeadlineTimer>

namespace {

// Serves a single run: the outcome and the stopped flag are never reset, so a second job needs a
// new object.
class JobRun
{
public:
    JobRun(int job, TControllersConfig &store, LinkClient &client, LinkFrame &frame,
           const JobProgressFunction &progress, const std::atomic<bool> *cancel)
        : store(store), client(client), frame(frame), progress(progress), cancel(cancel)
    {
        outcome.job = job;
        // A silent unit is not waited for once the job is cancelled.
        if (cancel)
            client.SetCancel(cancel);
    }

    JobOutcome ReadAll(const JobSteps &steps, unsigned sections = ~0u)
    {
        for (const WireSection &section : steps.Sections()) {
            // Bit n selects wire section n: a mask of 5 reads sections 0 and 2 and skips the
            // others.
            if (((sections >> section.code) & 1u) == 0)
                continue;
            sectionTitle = section.title.toString();
            bool whole = true;
            for (int item = 0; item < section.itemsRead; ++item) {
                Progress(item, section.itemsRead);
                frame.SetReadRequest(section.code, quint8(item));
                if (Send(item + 1) == ExchangeResult::Replied)
                    StoreReadReply(frame, store, section.code, item);
                else
                    whole = false;
                if (stopped)
                    return outcome;
            }
            // One unanswered item keeps the bit clear, although the values of the items that
            // replied are already in the store.
            if (whole)
                outcome.sectionsReadWhole |= 1u << section.code;
        }
        return outcome;
    }

    JobOutcome Write(const JobSteps &steps)
    {
        // The sum of the bytes of items 0-6, which item 7 of the addresses and the clock carries.
        quint32 checkSum = 0;
        // The opening frame belongs to no section or item, hence the -1 and the still empty
        // section title if the job stops here.
        frame.SetCommand(steps.opening);
        Send(-1);
        for (const WireSection &section : steps.Sections()) {
            if (stopped)
                return outcome;
            sectionTitle = section.title.toString();
            for (int item = 0; item < section.itemsWritten; ++item) {
                Progress(item, section.itemsWritten);
                FillWriteRequest(frame, store, section.code, item, checkSum);
                // Summed between filling and sending, because a reply overwrites the request in
                // the same frame.
                if ((section.code == SectionAddresses || section.code == SectionClock) &&
                    item < CheckSumItem)
                    checkSum += frame.DataSum(frame.length());
                Send(item + 1);
                // From here the unit's clock runs from the time sent; the read-back allows for it.
                if (section.code == SectionClock && item == ClockTimeItem)
                    outcome.clockSentAtMs = QDeadlineTimer::current().deadline();
                if (stopped)
                    return outcome;
            }
        }
        // Matters when the steps list no sections: a stop at the opening frame is then first
        // noticed here.
        if (stopped)
            return outcome;
        frame.SetCommand(CommandClose);
        Send(-1);
        return outcome;
    }

    JobOutcome EraseLog(const JobSteps &steps)
    {
        frame.SetCommand(steps.opening);
        Send(-1);
        return outcome;
    }

    JobOutcome Nothing() { return outcome; }

private:
    void Progress(int item, int total)
    {
        if (progress)
            progress(sectionTitle, item + 1, total);
    }

    ExchangeResult Send(int itemNumber)
    {
        // Nothing is sent in this case, and the NoReply returned is not counted as an unanswered
        // item; callers learn of the stop from the flag.
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            Stop(JobOutcome::StopReason::Cancelled, itemNumber);
            return ExchangeResult::NoReply;
        }
        const ExchangeResult result = client.Exchange(frame);
        switch (result) {
        case ExchangeResult::Replied:
            unansweredInRow = 0;
            break;
        case ExchangeResult::NoReply:
            ++outcome.unansweredItems;
            // Only silence in a row stops the job: two misses, a reply and another miss make three
            // unanswered items but a run of one, so it goes on. A third miss in a row stops it
            // without reconnecting.
            if (++unansweredInRow >= MaxUnansweredInRow)
                Stop(JobOutcome::StopReason::NoAnswer, itemNumber);
            else if (outcome.job == JobReadAll && !client.Reconnect()) {
                outcome.detail = client.ErrorText();
                Stop(JobOutcome::StopReason::ConnectionLost, itemNumber);
            }
            break;
        case ExchangeResult::TransportError:
            outcome.detail = client.ErrorText();
            Stop(JobOutcome::StopReason::ConnectionLost, itemNumber);
            break;
        case ExchangeResult::Cancelled:
            Stop(JobOutcome::StopReason::Cancelled, itemNumber);
            break;
        }
        return result;
    }

    void Stop(JobOutcome::StopReason reason, int itemNumber)
    {
        stopped = true;
        outcome.completed = false;
        outcome.reason = reason;
        outcome.section = sectionTitle;
        outcome.item = itemNumber;
    }

    TControllersConfig &store;
    LinkClient &client;
    LinkFrame &frame;
    const JobProgressFunction &progress;
    const std::atomic<bool> *cancel;
    JobOutcome outcome;
    QString sectionTitle;
    int unansweredInRow = 0;
    bool stopped = false;
};

} // namespace

bool IsKnownLinkJob(int job)
{
    // The complete read is accepted by its code, since its path sends no opening frame.
    return StepsOfJob(job).opening != 0 || job == JobReadAll;
}

JobOutcome RunLinkJob(int job, TControllersConfig &store, LinkClient &client, LinkFrame &frame,
                      const JobProgressFunction &progress, const std::atomic<bool> *cancel)
{
    JobRun run(job, store, client, frame, progress, cancel);
    const JobSteps steps = StepsOfJob(job);
    if (job == JobReadAll)
        return run.ReadAll(steps);
    if (job == JobEraseLog)
        return run.EraseLog(steps);
    if (steps.writes)
        return run.Write(steps);
    // A code that matches no path exchanges no frame and returns an outcome carrying just the job
    // number.
    return run.Nothing();
}

JobOutcome RunLinkRead(unsigned sections, TControllersConfig &store, LinkClient &client,
                       LinkFrame &frame, const JobProgressFunction &progress,
                       const std::atomic<bool> *cancel)
{
    // Running as JobReadAll also gives a partial read the reconnect after a missed reply.
    JobRun run(JobReadAll, store, client, frame, progress, cancel);
    return run.ReadAll(StepsOfJob(JobReadAll), sections);
}
