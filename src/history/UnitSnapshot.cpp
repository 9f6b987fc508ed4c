#include "UnitSnapshot.h"

#include "ControllerRecord.h"
#include "FirmwareVersion.h"
#include "UnitFields.h"
#include "WireSections.h"

#include <QHash>

namespace {

constexpr QStringView CliSectionNames[EditorSectionCount] = {u"addresses", u"routing", u"clock",
                                                             u"logger"};

// An empty value is a value: never the null text that stands for a field not held.
QString Present(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

} // namespace

QString SnapshotKindText(SnapshotKind kind)
{
    switch (kind) {
    case SnapshotKind::Read:
        return QStringLiteral("Čítanie");
    case SnapshotKind::BeforeWrite:
        return QStringLiteral("Pred zápisom");
    case SnapshotKind::Write:
        return QStringLiteral("Zápis");
    }
    return QString();
}

SectionSet SectionsOfWire(unsigned wireSections)
{
    SectionSet sections = 0;
    for (int section = 0; section < EditorSectionCount; ++section) {
        const JobSteps steps = StepsOfJob(WriteJobOf(EditorSection(section)));
        if ((steps.SectionBits() & ~wireSections) == 0)
            sections |= SectionBit(EditorSection(section));
    }
    return sections;
}

unsigned WireSectionsOf(SectionSet sections)
{
    unsigned wire = 0;
    for (int section = 0; section < EditorSectionCount; ++section) {
        if ((sections >> section) & 1u)
            wire |= StepsOfJob(WriteJobOf(EditorSection(section))).SectionBits();
    }
    return wire;
}

SectionSet SectionsOfWriteJobs(const QList<int> &jobs)
{
    SectionSet sections = 0;
    for (const int job : jobs) {
        for (int section = 0; section < EditorSectionCount; ++section) {
            if (WriteJobOf(EditorSection(section)) == job)
                sections |= SectionBit(EditorSection(section));
        }
    }
    return sections;
}

QString SectionNames(SectionSet sections)
{
    QStringList names;
    for (int section = 0; section < EditorSectionCount; ++section) {
        if ((sections >> section) & 1u)
            names << CliSectionNames[section].toString();
    }
    return names.join(u',');
}

QString SectionTitles(SectionSet sections)
{
    QStringList titles;
    for (int section = 0; section < EditorSectionCount; ++section) {
        if ((sections >> section) & 1u)
            titles << SectionPageTitle(EditorSection(section)).toString();
    }
    return titles.join(QStringLiteral(", "));
}

QString UnitSnapshot::Value(QStringView field) const
{
    for (const SnapshotField &held : fields) {
        if (held.name == field)
            return held.value;
    }
    return QString();
}

QString UnitIdentityText(const ControllerRecord &record)
{
    return record.identity.isNull() ? QString() : record.identity.toString(QUuid::WithoutBraces);
}

UnitSnapshot TakeSnapshot(const ControllerRecord &record, SectionSet sections, SnapshotKind kind,
                          const QString &host, quint16 port, const QString &siteFile)
{
    UnitSnapshot snapshot;
    snapshot.host = host;
    snapshot.port = port;
    snapshot.kind = kind;
    snapshot.sections = sections & AllSections;
    snapshot.taken = QDateTime::currentDateTimeUtc();
    snapshot.ownAddress = record.cu_ip_addr.Text();
    snapshot.name = record.location.Text();
    // A unit never read has version 0.0, which no unit reports.
    if (record.version_major != 0 || record.version_minor != 0)
        snapshot.firmware = FirmwareVersionText(record.version_major, record.version_minor);
    snapshot.siteFile = siteFile;
    snapshot.identity = UnitIdentityText(record);
    for (const UnitField &field : UnitFields()) {
        const std::optional<EditorSection> section = EditorSectionOf(field);
        if (section && (snapshot.sections & SectionBit(*section)) != 0)
            snapshot.fields.append(
                {field.name, Present(UnitFieldText(record, field, FieldValueForm::Held))});
    }
    return snapshot;
}

QList<SnapshotDifference> CompareSnapshots(const UnitSnapshot &first, const UnitSnapshot &second)
{
    QHash<QString, QString> firstValues;
    QHash<QString, QString> secondValues;
    for (const SnapshotField &field : first.fields)
        firstValues.insert(field.name, field.value);
    for (const SnapshotField &field : second.fields)
        secondValues.insert(field.name, field.value);
    QList<SnapshotDifference> differences;
    for (const UnitField &field : UnitFields()) {
        const bool inFirst = firstValues.contains(field.name);
        const bool inSecond = secondValues.contains(field.name);
        if (!inFirst && !inSecond)
            continue;
        const QString a = inFirst ? Present(firstValues.value(field.name)) : QString();
        const QString b = inSecond ? Present(secondValues.value(field.name)) : QString();
        if (inFirst != inSecond || a != b)
            differences.append({field.name, a, b});
    }
    return differences;
}
