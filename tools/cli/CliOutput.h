#pragma once

#include <QList>
#include <QString>

#include <cstdio>
#include <functional>

class ProgressBar;
struct BatchUnitStatus;
struct JobOutcome;

// How the tool speaks: results on stdout, errors on stderr, one line each.

// `text` as UTF-8; to a Windows console as its letters, which the console shows in any code page.
void Print(std::FILE *stream, const QString &text);
// "lumivar-cli: TEXT" on one line, so that scripts can read errors line by line.
void PrintError(const QString &text);
// A path as the user's system writes it.
QString Native(const QString &path);

// "FILE, pozícia N": where a message is about.
QString SlotText(const QString &file, int slot);
// address:port, as the messages name a unit.
QString UnitText(const QString &host, quint16 port);

// What a failure means for the user ("súbor nebol zmenený"), as the line's last sentence.
QString WithConsequence(const QString &what, const QString &consequence);
// Why a job did not do all it should have, or an empty text when it did.
QString JobFailureText(const JobOutcome &outcome, const QString &unit, const QString &consequence);

// A batch's progress on the bar: one unit, its section and item; several, how many have ended
// (`unitsLabel`). Nothing when the bar is not shown.
std::function<void(const QList<BatchUnitStatus> &)> BatchProgress(ProgressBar &bar,
                                                                  const QString &unitsLabel);
