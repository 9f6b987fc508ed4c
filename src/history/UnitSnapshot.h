#pragma once

#include "EditorSection.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>

struct ControllerRecord;

// What a unit held at one moment, as the history keeps it.

// Why the snapshot was taken.
enum class SnapshotKind
{
    Read = 0,        // a complete read
    BeforeWrite = 1, // read just before a write, so that what the write overwrote is kept
    Write = 2,       // a verified write: the written sections as read back
};
QString SnapshotKindText(SnapshotKind kind); // "Čítanie", "Pred zápisom", "Zápis"

// A set of editor sections: bit n for EditorSection n.
using SectionSet = unsigned;
inline constexpr SectionSet AllSections = (1u << EditorSectionCount) - 1;
constexpr SectionSet SectionBit(EditorSection section)
{
    return 1u << unsigned(section);
}
// The editor sections whose every wire section is in `wireSections` (bit n for wire section n).
SectionSet SectionsOfWire(unsigned wireSections);
// The wire sections (bit n for wire section n) that carry the editor sections.
unsigned WireSectionsOf(SectionSet sections);
// The sections the write jobs among `jobs` send.
SectionSet SectionsOfWriteJobs(const QList<int> &jobs);
// "addresses,routing": as lumivar-cli names the sections.
QString SectionNames(SectionSet sections);
// "Adresy a verzia, Smerovanie správ": the pages' captions.
QString SectionTitles(SectionSet sections);

struct SnapshotField
{
    QString name; // as the ".ccf" file names it (UnitFields)
    QString value;
    friend bool operator==(const SnapshotField &, const SnapshotField &) = default;
};

struct UnitSnapshot
{
    // Where the unit was reached: the history keeps a unit's versions under this.
    QString host;
    quint16 port = 0;
    SnapshotKind kind = SnapshotKind::Read;
    SectionSet sections = 0;
    QDateTime taken;
    QString ownAddress;          // cu_ip_addr
    QString name;                // location
    QString firmware;            // "3.007", empty when never read
    QString siteFile;            // the site file's path, empty for none
    QString identity;            // the unit's identity in its site file (UnitIdentityText)
    QList<SnapshotField> fields; // every field of the sections, in the order of the file

    // The value of the named field, or a null text when the snapshot does not hold it.
    QString Value(QStringView field) const;
};

// The record's identity as the history and the site file keep it; empty when it has none.
QString UnitIdentityText(const ControllerRecord &record);

// The fields of `sections` of the record as the unit holds them (UnitFieldText, Held), taken now.
UnitSnapshot TakeSnapshot(const ControllerRecord &record, SectionSet sections, SnapshotKind kind,
                          const QString &host, quint16 port, const QString &siteFile);

// A field whose value differs between two snapshots; a field one of them does not hold has a
// null text there.
struct SnapshotDifference
{
    QString field;
    QString first;
    QString second;
    friend bool operator==(const SnapshotDifference &, const SnapshotDifference &) = default;
};
// In the order of the file.
QList<SnapshotDifference> CompareSnapshots(const UnitSnapshot &first, const UnitSnapshot &second);
