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
    // The job reached its end but failed: the unit does not hold what was written, or that could
    // not be checked by reading it back.
    bool failed = false;

    bool IsEmpty() const { return sentences.isEmpty(); }
};

// The window's last line under a stopped job.
inline constexpr QStringView JobNotCompleted = u"Úloha nebola dokončená.";

// A unit as the messages name it: „name“ (address:port), or address:port without a name.
QString UnitLabel(const QString &name, const QString &host, quint16 port);

// A read that reached its end with items left unanswered: "<who> neodpovedala na niektoré položky
// (3)", `who` naming the unit and, where it matters, when ("jednotka pri čítaní späť").
QString UnansweredItemsText(const QString &who, int unansweredItems);

// Of a write's differences, this many lines are listed; the rest are counted.
inline constexpr int DifferenceLinesShown = 10;

// One line of a write's differences: "mask: zapísané 255.255.255.0, v jednotke 255.255.0.0".
QString DifferenceLine(const FieldDifference &difference);

// Nothing to tell (no sentences) when the job did all it should.
JobOutcomeText DescribeJobOutcome(const JobOutcome &outcome, const QString &unitLabel);

// What went wrong alone, for a table whose row names the unit already: "neodpovedá (Smerovanie
// správ, položka 14)", "neobsahuje zapísané hodnoty: mask, dns". Sections are named as their
// pages. Empty when the job did all it should.
QString OutcomeCause(const JobOutcome &outcome);

// The caption of the page that shows a wire section, from the section's progress title
// ("Nastavenie a synchronizácia hodín" → "Nastavenie dátumu a času"); progress displays name
// sections by those titles, everything else by their pages.
QString PageOfWireTitle(const QString &title);

// A failed connect's reason without the unit: "nepodarilo sa pripojiť: spojenie bolo odmietnuté"
// from LinkClient's "Nepodarilo sa pripojiť k 10.0.0.5:50000: spojenie bolo odmietnuté".
QString ConnectCause(const QString &connectError, const QString &host, quint16 port);
