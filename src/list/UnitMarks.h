#pragma once

#include "SiteModel.h"

#include <QIcon>
#include <QString>

// What the list shows of a unit's state before its name: the sections edited and not yet
// written, and how the last job with the unit ended. Drawn from the site model's state.
namespace UnitMarks {

inline constexpr int IconSize = 9;

// A red mark for a unit whose last job failed, an orange one for unwritten sections, half red and
// half orange for both, an empty one otherwise (so that the names of used lines stay in one
// column).
QIcon Icon(const UnitState &state);
QString ToolTip(const UnitState &state);
// The last job as the tooltip words it: "Čítanie – v poriadku (17.12.2026 09:00:00)"; empty when
// there was none.
QString LastJobText(const LastJob &job);

// The job's name as the tooltip gives it.
QString JobName(int job);

} // namespace UnitMarks
