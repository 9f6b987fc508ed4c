#include "LinkJobs.h"

#include "ControllersConfig.h"
#include "LinkCatalogue.h"
#include "LinkClient.h"
#include "LinkFrame.h"

#include <initializer_list>

namespace {

struct Section
{
    quint8 code;
    QString title;
    int total;
};

Section VersionSection()
{
    return {SectionVersion, QStringLiteral("Verzia"), 1};
}
Section AddressSection()
{
    return {SectionAddresses, QStringLiteral("Adresy ethernet a DALI"), 13};
}
Section UnitTableSection()
{
    return {SectionUnitTable, QStringLiteral("Riadiace jednotky"), UnitTableSize};
}
Section RouteSection()
{
    return {SectionRoutes, QStringLiteral("Smerovacia tabuľka"), RouteSourceCount};
}
Section ClockSection(int total)
{
    return {SectionClock, QStringLiteral("Nastavenie a synchronizácia hodín"), total};
}
Section LoggerSection()
{
    return {SectionLogger, QStringLiteral("Nastavenie zaznamenávania"), LuminaireCount + 1};
}

// The clock section has a write-only time item behind the date.
constexpr int ClockItemsRead = 9;
constexpr int ClockItemsWritten = 10;

class JobRun
{
public:
    JobRun(int job, TControllersConfig &store, LinkClient &client, LinkFrame &frame,
           const JobProgressFunction &progress)
        : store(store), client(client), frame(frame), progress(progress)
    {
        outcome.job = job;
    }

    JobOutcome ReadAll()
    {
        for (const Section &section :
             {VersionSection(), AddressSection(), UnitTableSection(), RouteSection(),
              ClockSection(ClockItemsRead), LoggerSection()}) {
            sectionTitle = section.title;
            bool whole = true;
            for (int item = 0; item < section.total; ++item) {
                Progress(item, section.total);
                frame.SetReadRequest(section.code, quint8(item));
                if (Send(item + 1) == ExchangeResult::Replied)
                    StoreReadReply(frame, store, section.code, item);
                else
                    whole = false;
                if (stopped)
                    return outcome;
            }
            if (whole)
                outcome.sectionsReadWhole |= 1u << section.code;
        }
        return outcome;
    }

    JobOutcome Write(quint8 opening, std::initializer_list<Section> sections)
    {
        // The sum of the bytes of items 0-6, which item 7 of the addresses and the clock carries.
        quint32 checkSum = 0;
        frame.SetCommand(opening);
        Send(-1);
        for (const Section &section : sections) {
            if (stopped)
                return outcome;
            sectionTitle = section.title;
            for (int item = 0; item < section.total; ++item) {
                Progress(item, section.total);
                FillWriteRequest(frame, store, section.code, item, checkSum);
                if ((section.code == SectionAddresses || section.code == SectionClock) &&
                    item < CheckSumItem)
                    checkSum += frame.DataSum(frame.length());
                Send(item + 1);
                if (stopped)
                    return outcome;
            }
        }
        if (stopped)
            return outcome;
        frame.SetCommand(CommandClose);
        Send(-1);
        return outcome;
    }

    JobOutcome EraseLog()
    {
        frame.SetCommand(CommandEraseLog);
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
        const ExchangeResult result = client.Exchange(frame);
        switch (result) {
        case ExchangeResult::Replied:
            unansweredInRow = 0;
            break;
        case ExchangeResult::NoReply:
            ++outcome.unansweredItems;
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
    JobOutcome outcome;
    QString sectionTitle;
    int unansweredInRow = 0;
    bool stopped = false;
};

} // namespace

bool IsKnownLinkJob(int job)
{
    switch (job) {
    case JobReadAll:
    case JobWriteAddresses:
    case JobWriteRouting:
    case JobWriteLogger:
    case JobWriteClock:
    case JobEraseLog:
        return true;
    }
    return false;
}

JobOutcome RunLinkJob(int job, TControllersConfig &store, LinkClient &client, LinkFrame &frame,
                      const JobProgressFunction &progress)
{
    JobRun run(job, store, client, frame, progress);
    switch (job) {
    case JobReadAll:
        return run.ReadAll();
    case JobWriteAddresses:
        return run.Write(CommandOpenAddresses, {AddressSection()});
    case JobWriteRouting:
        return run.Write(CommandOpenRouting, {UnitTableSection(), RouteSection()});
    case JobWriteLogger:
        return run.Write(CommandOpenLogger, {LoggerSection()});
    case JobWriteClock:
        return run.Write(CommandOpenClock, {ClockSection(ClockItemsWritten)});
    case JobEraseLog:
        return run.EraseLog();
    }
    return run.Nothing();
}
