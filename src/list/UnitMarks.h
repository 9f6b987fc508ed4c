#pragma once

#include "EditorSection.h"

#include <QDateTime>
#include <QIcon>
#include <QString>

#include <array>

// What the list shows of each unit's state before its name: the sections edited and not yet
// written, and how the last job with the unit ended. The job results belong to the units and
// move with them in the list.
class UnitMarks
{
public:
    struct LastJob
    {
        QString what; // "Čítanie", "Zápis – Smerovanie správ", ...
        bool failed = false;
        QString result; // the reason when failed
        QDateTime when;
        bool IsKnown() const { return when.isValid(); }
    };
    using Unwritten = std::array<bool, EditorSectionCount>;

    static constexpr int IconSize = 9;

    void SetLastJob(int slot, const LastJob &job) { lastJobs[std::size_t(slot)] = job; }
    const LastJob &LastJobOf(int slot) const { return lastJobs[std::size_t(slot)]; }
    void Swap(int a, int b);
    void Delete(int slot);
    void Clear();

    // A red mark for a unit whose last job failed, an orange one for unwritten sections, an
    // empty one otherwise (so that the names of used lines stay in one column).
    QIcon Icon(int slot, const Unwritten &unwritten) const;
    QString ToolTip(int slot, const Unwritten &unwritten) const;

    // The job's name as the tooltip gives it.
    static QString JobName(int job);

private:
    std::array<LastJob, 64> lastJobs{};
};
