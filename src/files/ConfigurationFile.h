#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

class QIODevice;
class TControllersConfig;
struct CcfTable;

// The name of a configuration document's root element.
inline constexpr QStringView ConfigurationRootName = u"lumivarctrlconfig";
// The element of a unit that keeps its identity (ControllerRecord::identity), last in the unit's
// element. Files without it still load: each unit there gets an identity made from the file's
// contents and its position, the same for every copy of the file, and saved with it.
inline constexpr QStringView CcfIdentityElement = u"identity";

// Outcome of a file operation; `error` is the Slovak message to show when `ok` is false.
struct FileResult
{
    bool ok = true;
    QString error;
};

struct ReadConfigurationResult : FileResult
{
    // Slots 0 .. slotsRead-1 received values from the file (the last one perhaps only in part,
    // when reading stopped at a bad value). 0 when the root element has another name.
    int slotsRead = 0;
    // The document's root is a configuration's; a document of another kind reads nothing.
    bool rootMatched = false;
};

// Saves all 64 slots, used or empty, as a ".ccf" document. `versionText` is the program's file
// version, `created` the local time of the save. The document goes to a temporary file in the
// target's folder that replaces the target only once it is complete, so a failed save leaves
// the previous file as it was. The store is not changed.
FileResult WriteConfiguration(const TControllersConfig &store, const QString &path,
                              const QString &versionText, const QDateTime &created);
FileResult WriteConfiguration(const TControllersConfig &store, QIODevice &device,
                              const QString &versionText, const QDateTime &created);

// Loads a ".ccf" document into the store: the i-th element under the root fills slot i; slots
// the file does not reach keep their contents. A file that cannot be read or is not
// well-formed XML changes nothing. A bad or missing value stops the reading with an error;
// what was read before it stays. An element the table marks optional may be missing: its field
// then takes the table's value for it. `cu_ip_addr` is stored as it is, without touching the unit
// tables of other slots. CurrentIndex is the same afterwards as before.
ReadConfigurationResult ReadConfiguration(TControllersConfig &store, const QString &path);
ReadConfigurationResult ReadConfiguration(TControllersConfig &store, const QByteArray &document);
// The same after another element table than the units' own (CcfUnitTable), for tests of rows the
// units' table does not have yet.
ReadConfigurationResult ReadConfiguration(TControllersConfig &store, const QByteArray &document,
                                          const CcfTable &elements);
