#pragma once

#include "UnitBatch.h"

#include <QList>
#include <QString>

#include <memory>

class TControllersConfig;

// The .ccf file a command works on. Failures are told on stderr.

// Loads `path` into a new store, or nullptr. A missing file gives the start-up store when
// `mayBeNew`; `existed`, when given, tells whether the file was there.
std::unique_ptr<TControllersConfig> LoadStore(const QString &path, bool mayBeNew, bool *existed);
bool SaveStore(const TControllersConfig &store, const QString &path);

// The slots that hold a unit, each with `jobs` to run in order.
QList<BatchUnit> UnitsOfSite(const TControllersConfig &store, const QList<int> &jobs);

// A command on all slots of a file that holds no unit has nothing to do: one line on stderr,
// false.
bool CheckSiteHasUnits(qsizetype units, const QString &file);

// Whether the slot holds a unit; tells why not, with `hint` after it.
bool CheckUnitAddress(const TControllersConfig &store, const QString &file, int slot,
                      const QString &hint = QString());
