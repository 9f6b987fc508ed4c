#pragma once

#include "JobObserver.h"

#include <QStringList>
#include <QStringView>

// What the user is told about a job that stopped or left items unanswered, in the program's
// words. The window shows the sentences as the lines of its message dialog, the command-line
// tool prints them on one line.
struct JobOutcomeText
{
    QStringList sentences; // what happened, where, and the connection's own reason
    bool stopped = false;  // the job did not reach its end

    bool IsEmpty() const { return sentences.isEmpty(); }
};

// The window's last line under a stopped job.
inline constexpr QStringView JobNotCompleted = u"Úloha nebola dokončená.";

// A unit as the messages name it: „name“ (address:port), or address:port without a name.
QString UnitLabel(const QString &name, const QString &host, quint16 port);

// Nothing to tell (no sentences) when the job did all it should.
JobOutcomeText DescribeJobOutcome(const JobOutcome &outcome, const QString &unitLabel);
