#pragma once

#include "JobObserver.h"
#include "LinkTimeouts.h"

#include "ControllerRecord.h"

#include <QList>
#include <QString>

#include <atomic>

// Comparing a unit with a record of the store.
//
// The record is compared as the unit would keep it after a write of it: each written item is
// put through the wire (the write request's bytes, as the unit stores them and a read returns
// them), so texts cut to their field or mapped to windows-1250, items a unit keeps as 0 and
// values sent in fewer bits than the record holds compare as the unit holds them. The running
// clock and what a write never sends are not compared.

// Bit n for wire section n (LinkFrame's section codes).
unsigned SectionsOfJob(int job);

// The differences between what a write of `record` would leave in a unit and what the unit
// holds (`unit`, filled by a read), in the sections of `sections`, grouped by section in wire
// order, fields in the order of the ".ccf" file.
QList<FieldDifference> CompareUnitRecords(const ControllerRecord &record,
                                          const ControllerRecord &unit, unsigned sections);

struct UnitReadBack
{
    bool connected = false;
    QString connectError;
    JobOutcome read; // the read's outcome
    ControllerRecord unit; // what was read (fields of unread sections as in the record)
    QList<FieldDifference> differences;
    // Connected, every item answered.
    bool Complete() const { return connected && read.completed && read.unansweredItems == 0; }
};

// Reads `sections` of the unit at host:port over a connection of its own (on the calling
// thread, blocking; a worker's business) into a scratch record and compares it with `record`.
// The store is never touched. `cancel`, when set, stops the read at the next item.
UnitReadBack ReadBackAndCompare(const ControllerRecord &record, const QString &host, quint16 port,
                                unsigned sections, const LinkTimeouts &timeouts = {},
                                const std::atomic<bool> *cancel = nullptr);

// After a write job completed (outcome.completed), reads its sections back from host:port (the
// address and port the write went to, never the unit's new own address) and fills
// outcome.check, outcome.differences and outcome.checkDetail; `written` is the record the write
// sent. A write that moved the unit to a new own address and whose read-back finds no unit at
// the old one is NotVerified. Does nothing for a job that is no write or did not complete.
void VerifyCompletedWrite(JobOutcome &outcome, const ControllerRecord &written,
                          const QString &host, quint16 port, const LinkTimeouts &timeouts = {},
                          const std::atomic<bool> *cancel = nullptr);
