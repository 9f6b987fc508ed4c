#include "UnitComparison.h"

#include "ControllersConfig.h"
#include "JobOutcomeText.h"
#include "LinkCatalogue.h"
#include "LinkClient.h"
#include "UnitFields.h"
#include "UnitRecordCopy.h"
#include "WireSections.h"

#include <QDeadlineTimer>
#include <QHostAddress>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// A store whose current record is a copy of `record`; every field through the plain setters, so
// that nothing is renamed.
std::unique_ptr<TControllersConfig> StoreHolding(const ControllerRecord &record)
{
    auto store = std::make_unique<TControllersConfig>();
    store->ResetToStartUp();
    CopyUnitRecord(record, *store, CuIpAddrCopy::Plain);
    return store;
}

bool IsClockRunning(int section, int item)
{
    return section == SectionClock && (item == ClockDateItem || item == ClockTimeItem);
}

// The unit's clock may be read up to this much behind what was sent (the time goes out whole
// seconds) or ahead of it beyond the time that has passed since.
constexpr qint64 ClockSlackMs = 2000;

QString ClockText(const QDateTime &moment)
{
    return moment.isValid() ? moment.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString();
}

// A write that set the clock's date and time: the unit holds it when its clock, read back, has
// run from the time sent for no longer than the time that has passed since it was sent.
std::optional<FieldDifference> ClockDifference(const JobOutcome &outcome,
                                               const ControllerRecord &written,
                                               const ControllerRecord &unit)
{
    // A write that sent no date tells the unit to keep its clock running as it is.
    if (outcome.clockSentAtMs < 0 || !written.clock_date.isValid())
        return std::nullopt;
    const qint64 elapsedMs = QDeadlineTimer::current().deadline() - outcome.clockSentAtMs;
    // Plain arithmetic of dates and times: a summer time change in between moves nothing.
    const QDateTime sent(written.clock_date, written.clock_time, Qt::UTC);
    const QDateTime held(unit.clock_date, unit.clock_time, Qt::UTC);
    if (held.isValid()) {
        const qint64 runMs = sent.msecsTo(held);
        if (runMs >= -ClockSlackMs && runMs <= elapsedMs + ClockSlackMs)
            return std::nullopt;
    }
    return FieldDifference{SectionClock, QStringLiteral("date_time"), ClockText(sent),
                           ClockText(held), QStringLiteral("Dátum a čas")};
}

// The fields of one wire section, each named as the file names it and given its caption, whose
// value differs between what a write would leave in the unit and what the unit holds.
void CompareSection(const ControllerRecord &file, const ControllerRecord &unit, int section,
                    QList<FieldDifference> &differences)
{
    for (const UnitField &field : UnitFields()) {
        if (field.wireSection != section)
            continue;
        // As the records hold them: the DALI address a unit holds is what a write would change.
        const QString fileValue = UnitFieldText(file, field, FieldValueForm::Held);
        const QString unitValue = UnitFieldText(unit, field, FieldValueForm::Held);
        if (fileValue != unitValue)
            differences.append({section, field.name, fileValue, unitValue, field.caption});
    }
}

// A sentence's reason clause: its first letter small.
QString Clause(const QString &sentence)
{
    QString clause = sentence;
    if (clause.endsWith(u'.'))
        clause.chop(1);
    if (!clause.isEmpty())
        clause[0] = clause[0].toLower();
    return clause;
}

// Why a read-back connected but did not come whole, in the program's words.
QString IncompleteReadText(const JobOutcome &read)
{
    const QString where =
        read.section.isEmpty() || read.item < 0
            ? QString()
            : QStringLiteral(" (%1, položka %2)").arg(PageOfWireTitle(read.section)).arg(read.item);
    if (read.completed) {
        return UnansweredItemsText(QStringLiteral("jednotka pri čítaní späť"),
                                   read.unansweredItems);
    }
    switch (read.reason) {
    case JobOutcome::StopReason::NoAnswer:
        return QStringLiteral("jednotka pri čítaní späť neodpovedá%1").arg(where);
    case JobOutcome::StopReason::Cancelled:
        return QStringLiteral("overenie zastavil používateľ%1").arg(where);
    default:
        break;
    }
    const QString lost = QStringLiteral("spojenie sa pri čítaní späť prerušilo%1").arg(where);
    return read.detail.isEmpty() ? lost : lost + QStringLiteral(": ") + Clause(read.detail);
}

bool SameAddress(const QString &a, const QString &b)
{
    const QHostAddress x(a);
    const QHostAddress y(b);
    return a == b || (!x.isNull() && x.isEqual(y));
}

} // namespace

// Each item's write request read as its read reply. The two carry the value in the same bytes for
// every item but the clock's date and time (the write sends the date alone in item 8 and the time
// in item 9, a read returns both in item 8); those run on the unit and are left out. Items 6, 7, 9
// to 11 of the addresses and 7 of the clock carry nothing of the record, and a reply of them stores
// nothing.
ControllerRecord AsUnitKeepsIt(const ControllerRecord &record, unsigned sections)
{
    const std::unique_ptr<TControllersConfig> sent = StoreHolding(record);
    const std::unique_ptr<TControllersConfig> kept = StoreHolding(record);
    LinkFrame frame;
    const JobSteps steps = StepsOfJob(JobReadAll);
    // In wire order: a new own address of the unit renames no entry of its own table in `kept`
    // behind the table's items.
    for (const WireSection &section : steps.Sections()) {
        if (((sections >> section.code) & 1u) == 0)
            continue;
        for (int item = 0; item < section.itemsWritten; ++item) {
            if (IsClockRunning(section.code, item))
                continue;
            FillWriteRequest(frame, *sent, section.code, item, 0);
            StoreReadReply(frame, *kept, section.code, item);
        }
    }
    return kept->CurrentRecord();
}

unsigned SectionsOfJob(int job)
{
    return StepsOfJob(job).SectionBits();
}

EditorSection PageOfWireSection(int wireSection)
{
    for (int page = 0; page < EditorSectionCount; ++page) {
        if (SectionsOfJob(WriteJobOf(EditorSection(page))) & (1u << wireSection))
            return EditorSection(page);
    }
    return AddressesSection;
}

QList<FieldDifference> CompareUnitRecords(const ControllerRecord &record,
                                          const ControllerRecord &unit, unsigned sections)
{
    const ControllerRecord written = AsUnitKeepsIt(record, sections);
    QList<FieldDifference> differences;
    const JobSteps steps = StepsOfJob(JobReadAll);
    for (const WireSection &section : steps.Sections()) {
        if (section.itemsWritten > 0 && ((sections >> section.code) & 1u) != 0)
            CompareSection(written, unit, section.code, differences);
    }
    return differences;
}

UnitReadBack ReadBackAndCompare(const ControllerRecord &record, const QString &host, quint16 port,
                                unsigned sections, const LinkTimeouts &timeouts,
                                const std::atomic<bool> *cancel,
                                const JobProgressFunction &progress)
{
    UnitReadBack readBack;
    readBack.unit = record;
    LinkClient client(timeouts);
    client.SetCancel(cancel);
    if (!client.Connect(host, port)) {
        readBack.connectError = client.ErrorText();
        return readBack;
    }
    readBack.connected = true;
    const std::unique_ptr<TControllersConfig> scratch = StoreHolding(record);
    LinkFrame frame;
    readBack.read = RunLinkRead(sections, *scratch, client, frame, progress, cancel);
    client.Disconnect();
    readBack.unit = scratch->CurrentRecord();
    if (readBack.Complete())
        readBack.differences = CompareUnitRecords(record, readBack.unit, sections);
    return readBack;
}

void VerifyCompletedWrite(JobOutcome &outcome, const ControllerRecord &written, const QString &host,
                          quint16 port, const LinkTimeouts &timeouts,
                          const std::atomic<bool> *cancel, const JobProgressFunction &progress)
{
    const JobSteps steps = StepsOfJob(outcome.job);
    if (!outcome.completed || !steps.writes)
        return;
    const unsigned sections = SectionsOfJob(outcome.job);
    const UnitReadBack readBack =
        ReadBackAndCompare(written, host, port, sections, timeouts, cancel, progress);

    // The unit takes a new own address when the write closes; a unit that moved at once is not
    // found at the old one, which proves nothing about the write.
    const QString ownAddress = written.cu_ip_addr.Text();
    const bool moved = ((sections >> SectionAddresses) & 1u) != 0 && !SameAddress(ownAddress, host);
    const bool lost =
        !readBack.connected || (!readBack.read.completed &&
                                readBack.read.reason == JobOutcome::StopReason::ConnectionLost);
    const bool cancelled = readBack.connected && !readBack.read.completed &&
                           readBack.read.reason == JobOutcome::StopReason::Cancelled;
    if (readBack.Complete()) {
        outcome.differences = readBack.differences;
        if (((sections >> SectionClock) & 1u) != 0) {
            if (const auto clock = ClockDifference(outcome, written, readBack.unit)) {
                // After the clock's other fields, before the sections that follow it.
                const auto after = std::find_if(
                    outcome.differences.begin(), outcome.differences.end(),
                    [](const FieldDifference &field) { return field.section > SectionClock; });
                outcome.differences.insert(after, *clock);
            }
        }
        outcome.check = outcome.differences.isEmpty() ? JobOutcome::WriteCheck::Verified
                                                      : JobOutcome::WriteCheck::Differs;
        return;
    }
    const QString reason =
        readBack.connected ? IncompleteReadText(readBack.read) : Clause(readBack.connectError);
    if (moved && lost) {
        outcome.check = JobOutcome::WriteCheck::NotVerified;
        outcome.checkDetail =
            QStringLiteral("jednotka má novú vlastnú adresu %1; %2").arg(ownAddress, reason);
    } else {
        outcome.check =
            cancelled ? JobOutcome::WriteCheck::NotVerified : JobOutcome::WriteCheck::Unreachable;
        outcome.checkDetail = reason;
    }
}
