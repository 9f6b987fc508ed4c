#pragma once

#include "ControllerRecord.h"
#include "EditorSection.h"
#include "JobObserver.h"
#include "LinkFrame.h"
#include "LinkJobs.h"
#include "LinkTimeouts.h"

#include <QList>
#include <QString>

#include <atomic>

// Comparing a unit with a record of the store.
//
// The record is compared as the unit would keep it after a write of it: each written item is
// put through the wire (the write request's bytes, as the unit stores them and a read returns
// them), so texts cut to their field or mapped to windows-1250, the route entries of the
// controller sources (always sent as 0) and the DALI address (always sent as 63) compare as the
// unit holds them. The running clock (date and time), the version and what a write never sends
// (ip_address, ip_port, the reserved byte of the unit-table entries, which the file does not
// carry either) are not compared.

// Bit n for wire section n (LinkFrame's section codes).
unsigned SectionsOfJob(int job);

// The page that shows wire section n (the version goes with the addresses, the unit table with
// the routes).
EditorSection PageOfWireSection(int wireSection);

// Every section a write can send.
inline constexpr unsigned WritableSections = 1u << SectionAddresses | 1u << SectionUnitTable |
                                             1u << SectionRoutes | 1u << SectionClock |
                                             1u << SectionLogger;

// What a unit holds after a write of `sections` (bit n for wire section n) of the record, its
// running clock aside: what a read-back that verified the write found.
ControllerRecord AsUnitKeepsIt(const ControllerRecord &record, unsigned sections);

// The differences between what a write of `record` would leave in a unit and what the unit
// holds (`unit`, filled by a read), in the sections of `sections`, grouped by section in wire
// order, fields in the order of the ".ccf" file.
QList<FieldDifference> CompareUnitRecords(const ControllerRecord &record,
                                          const ControllerRecord &unit, unsigned sections);

struct UnitReadBack
{
    bool connected = false;
    QString connectError;
    JobOutcome read;       // the read's outcome
    ControllerRecord unit; // what was read (fields of unread sections as in the record)
    QList<FieldDifference> differences;
    // Connected, every item answered.
    bool Complete() const { return connected && read.completed && read.unansweredItems == 0; }
};

// Reads `sections` of the unit at host:port over a connection of its own (on the calling
// thread, blocking; a worker's business) into a scratch record and compares it with `record`;
// the differences are filled only when the read is Complete. The store is never touched.
// `cancel`, when set, stops the read at the next item; `progress` is told each item.
UnitReadBack ReadBackAndCompare(const ControllerRecord &record, const QString &host, quint16 port,
                                unsigned sections, const LinkTimeouts &timeouts = {},
                                const std::atomic<bool> *cancel = nullptr,
                                const JobProgressFunction &progress = {});

// After a write job completed (outcome.completed), reads its sections back from host:port (the
// address and port the write went to, never the unit's new own address) and fills
// outcome.check, outcome.differences and outcome.checkDetail; `written` is the record the write
// sent. A write of the clock that set a date (outcome.clockSentAtMs) also compares the unit's
// clock: the date and time sent, run on by at most the time since they were sent (plus a little),
// or a difference of the field `date_time`. A write of the addresses that gave the unit an own
// address other than `host`, and whose read-back then cannot connect or loses the connection, is
// NotVerified (the unit may be at its new address already); a read-back the user cancelled is
// NotVerified too. Every other read-back that is not Complete makes the write Unreachable. Does
// nothing for a job that is no write or did not complete.
void VerifyCompletedWrite(JobOutcome &outcome, const ControllerRecord &written, const QString &host,
                          quint16 port, const LinkTimeouts &timeouts = {},
                          const std::atomic<bool> *cancel = nullptr,
                          const JobProgressFunction &progress = {});
