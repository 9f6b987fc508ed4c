#pragma once

#include "JobObserver.h"
#include "LinkJob.h"

#include <QString>

#include <atomic>
#include <functional>

class LinkClient;
class LinkFrame;
class TControllersConfig;

// Called before each item's exchange with the section's title, the item's number from 1 and
// the number of items in the section.
using JobProgressFunction =
    std::function<void(const QString &sectionTitle, int itemNumber, int itemTotal)>;

// A unit that leaves this many exchanges in a row unanswered is taken to be gone.
inline constexpr int MaxUnansweredInRow = 3;

bool IsKnownLinkJob(int job);

// Runs one job against the current record of `store` over a connected client, on the calling
// thread. `frame` is the caller's buffer, kept from one exchange to the next. A read step that
// gets no reply leaves its field as it was. The job stops after MaxUnansweredInRow exchanges in
// a row without a reply and at a closed or failed connection; a stopped write has not sent its
// closing frame, so the unit discards it. A code that is no job does nothing. `cancel`, when
// set, stops the job before its next exchange (StopReason::Cancelled).
JobOutcome RunLinkJob(int job, TControllersConfig &store, LinkClient &client, LinkFrame &frame,
                      const JobProgressFunction &progress = {},
                      const std::atomic<bool> *cancel = nullptr);

// A read of some sections only (bit n for wire section n), in the order and with the rules of a
// complete read; the outcome is that of a read (job JobReadAll).
JobOutcome RunLinkRead(unsigned sections, TControllersConfig &store, LinkClient &client,
                       LinkFrame &frame, const JobProgressFunction &progress = {},
                       const std::atomic<bool> *cancel = nullptr);
