#include "CliCommands.h"

#include "CliArguments.h"
#include "ConfigurationFile.h"
#include "ControllersConfig.h"
#include "LinkClient.h"
#include "LinkFrame.h"
#include "LinkJobs.h"
#include "ParallelRead.h"
#include "ProgressBar.h"
#include "Report.h"
#include "ReportDrawing.h"
#include "VersionInfo.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace {

constexpr QStringView ProgramName = u"lumivar-cli";

void Print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

// Errors are one line each, so that scripts can read them line by line.
void PrintError(const QString &text)
{
    QString line = text;
    line.replace(u'\n', u' ');
    Print(stderr, ProgramName + QStringLiteral(": ") + line + u'\n');
    std::fflush(stderr);
}

QString Native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The 64 slots as the program has them after start-up: every unit-table entry empty.
std::unique_ptr<TControllersConfig> NewStore()
{
    auto store = std::make_unique<TControllersConfig>();
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
        store->SetCurrentIndex(slot);
        for (int entry = 0; entry < UnitTableSize; ++entry)
            store->set_router_address(entry, {0, 0, UnitTableEntry::EmptyEntryIndex, 0});
    }
    store->SetCurrentIndex(0);
    return store;
}

// Loads `path` into a new store. A missing file gives the start-up store when `mayBeNew`.
std::unique_ptr<TControllersConfig> LoadStore(const QString &path, bool mayBeNew, bool *existed)
{
    auto store = NewStore();
    const bool exists = QFileInfo::exists(path);
    if (existed)
        *existed = exists;
    if (!exists) {
        if (mayBeNew)
            return store;
        PrintError(QStringLiteral("Súbor „%1“ neexistuje.").arg(Native(path)));
        return nullptr;
    }
    const ReadConfigurationResult result = ReadConfiguration(*store, path);
    if (!result.ok) {
        PrintError(result.error);
        return nullptr;
    }
    // A file of another kind must not be taken for an empty configuration and then overwritten.
    if (!result.rootMatched) {
        PrintError(QStringLiteral("Súbor „%1“ nie je konfigurácia riadiacich jednotiek (koreňový "
                                  "prvok nie je %2).")
                       .arg(Native(path), ConfigurationRootName));
        return nullptr;
    }
    return store;
}

bool SaveStore(const TControllersConfig &store, const QString &path)
{
    const FileResult result =
        WriteConfiguration(store, path, TVersionInfo().FileVersion(), QDateTime::currentDateTime());
    if (!result.ok)
        PrintError(result.error);
    return result.ok;
}

QString SlotText(const QString &file, int slot)
{
    return QStringLiteral("%1, pozícia %2").arg(Native(file)).arg(slot);
}

QString UnitText(const QString &host, quint16 port)
{
    return QStringLiteral("%1:%2").arg(host).arg(port);
}

// Why a job did not do all it should have, or an empty text when it did. `consequence` says
// what that means for the user ("súbor nebol zmenený").
QString JobFailureText(const JobOutcome &outcome, const QString &unit, const QString &consequence)
{
    const QString where =
        outcome.section.isEmpty() || outcome.item < 0
            ? QString()
            : QStringLiteral(" (časť „%1“, položka %2)").arg(outcome.section).arg(outcome.item);
    if (!outcome.completed) {
        if (outcome.reason == JobOutcome::StopReason::NoAnswer) {
            return QStringLiteral("riadiaca jednotka %1 neodpovedá%2; %3")
                .arg(unit, where, consequence);
        }
        const QString detail =
            outcome.detail.isEmpty()
                ? QStringLiteral("spojenie s riadiacou jednotkou %1 sa prerušilo").arg(unit)
                : outcome.detail;
        return detail + where + QStringLiteral("; ") + consequence;
    }
    if (outcome.unansweredItems > 0) {
        return QStringLiteral("riadiaca jednotka %1 neodpovedala na %2 z požiadaviek; %3")
            .arg(unit)
            .arg(outcome.unansweredItems)
            .arg(consequence);
    }
    return QString();
}

QString ReadFailureText(const UnitReadResult &result, const QString &consequence)
{
    const QString unit = UnitText(result.target.host, result.target.port);
    if (!result.connected)
        return result.connectError + QStringLiteral("; ") + consequence;
    return JobFailureText(result.outcome, unit, consequence);
}

// Slot checks that need the file: the slot must name a unit.
bool CheckUnitAddress(const TControllersConfig &store, const QString &file, int slot,
                      const QString &hint = QString())
{
    if (!store.Record(slot).ip_address.IsEmpty())
        return true;
    PrintError(QStringLiteral("%1: pozícia nemá IP adresu jednotky").arg(SlotText(file, slot)) +
               hint);
    return false;
}

int Read(const CliRequest &request)
{
    bool existed = false;
    const std::unique_ptr<TControllersConfig> store = LoadStore(request.file, true, &existed);
    if (!store)
        return ExitUsage;

    QList<UnitReadTarget> targets;
    if (request.allSlots) {
        for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
            const ControllerRecord &record = store->Record(slot);
            if (!record.ip_address.IsEmpty())
                targets.append({slot, record.ip_address.Text(), record.ip_port});
        }
    } else {
        store->SetCurrentIndex(request.slot);
        if (request.hasHost)
            store->set_ip_address(request.host);
        if (request.hasPort)
            store->set_ip_port(request.port);
        if (!CheckUnitAddress(*store, request.file, request.slot,
                              QStringLiteral("; zadajte ju voľbou --host"))) {
            return ExitUsage;
        }
        targets.append({request.slot, store->ip_address(), store->ip_port()});
    }

    ProgressBar bar;
    ReadUnitsOptions options;
    if (bar.Enabled()) {
        const bool single = !request.allSlots;
        options.progress = [&bar, single](const ReadProgress &p) {
            const double fraction =
                p.stepsTotal > 0 ? double(p.stepsDone) / double(p.stepsTotal) : 1.0;
            if (single && !p.section.isEmpty())
                bar.Show(fraction, p.section, p.item, p.itemTotal);
            else if (!single)
                bar.Show(fraction, QStringLiteral("Prečítané jednotky"), p.unitsDone, p.unitsTotal);
        };
    }
    const QList<UnitReadResult> results = ReadUnits(*store, targets, options);
    bar.Clear();

    int read = 0;
    for (const UnitReadResult &result : results) {
        if (result.Succeeded()) {
            ++read;
            continue;
        }
        const QString consequence = request.allSlots ? QStringLiteral("jednotka nebola načítaná")
                                                     : QStringLiteral("súbor nebol zmenený");
        PrintError(SlotText(request.file, result.target.slot) + QStringLiteral(": ") +
                   ReadFailureText(result, consequence));
    }
    const bool failed = read < results.size();

    // A single failed read leaves the file as it was; of several, the ones read are kept. A new
    // file comes into being as soon as there is anything (or nothing at all) to keep.
    const bool save = read > 0 || (!existed && !failed);
    if (save && !SaveStore(*store, request.file))
        return ExitUsage;
    return failed ? ExitUnitFailed : ExitSuccess;
}

// The write jobs and the erase: one connection, the job, the outcome. The file is not changed.
int RunJob(const CliRequest &request, int job)
{
    const std::unique_ptr<TControllersConfig> store = LoadStore(request.file, false, nullptr);
    if (!store)
        return ExitUsage;
    if (!CheckUnitAddress(*store, request.file, request.slot))
        return ExitUsage;

    // Item 9 of the addresses tells the unit its position: the current slot.
    store->SetCurrentIndex(request.slot);
    if (job == JobWriteClock && request.now) {
        const QDateTime now = QDateTime::currentDateTime();
        store->set_clock_date(now.date());
        store->set_clock_time(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    }

    const QString host = store->ip_address();
    const quint16 port = store->ip_port();
    const QString where = SlotText(request.file, request.slot) + QStringLiteral(": ");
    LinkClient client;
    if (!client.Connect(host, port)) {
        PrintError(where + client.ErrorText());
        return ExitUnitFailed;
    }

    ProgressBar bar;
    int steps = 0;
    const int stepsTotal = job == JobWriteAddresses ? 13
                           : job == JobWriteRouting ? UnitTableSize + RouteSourceCount
                           : job == JobWriteClock   ? 10
                           : job == JobWriteLogger  ? LuminaireCount + 1
                                                    : 0;
    JobProgressFunction progress;
    if (bar.Enabled()) {
        progress = [&](const QString &section, int item, int itemTotal) {
            ++steps;
            bar.Show(stepsTotal > 0 ? double(steps) / stepsTotal : 1.0, section, item, itemTotal);
        };
    }
    LinkFrame frame;
    const JobOutcome outcome = RunLinkJob(job, *store, client, frame, progress);
    client.Disconnect();
    bar.Clear();

    const QString consequence = job == JobEraseLog
                                    ? QStringLiteral("záznam výkonu nemusí byť zmazaný")
                                    : QStringLiteral("zápis nemusí byť úplný");
    const QString failure = JobFailureText(outcome, UnitText(host, port), consequence);
    if (!failure.isEmpty()) {
        PrintError(where + failure);
        return ExitUnitFailed;
    }
    return ExitSuccess;
}

int Report(const CliRequest &request)
{
    const std::unique_ptr<TControllersConfig> store = LoadStore(request.file, false, nullptr);
    if (!store)
        return ExitUsage;
    auto pages = std::make_unique<ReportPages>();
    const int count = BuildReport(*store, *pages);

    QString text;
    for (int unit = 0; unit < count; ++unit) {
        if (unit > 0)
            text += QStringLiteral("\f\n");
        for (const QString &line : (*pages)[unit])
            text += line + u'\n';
    }
    Print(stdout, text);
    std::fflush(stdout);

    if (request.hasPdf) {
        const FileResult drawn =
            RenderReportPdf(std::span<const QStringList>(pages->data(), count), request.pdf);
        if (!drawn.ok) {
            PrintError(drawn.error);
            return ExitUsage;
        }
    }
    return ExitSuccess;
}

int List(const CliRequest &request)
{
    const std::unique_ptr<TControllersConfig> store = LoadStore(request.file, false, nullptr);
    if (!store)
        return ExitUsage;
    QString text;
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
        const ControllerRecord &record = store->Record(slot);
        if (record.ip_address.IsEmpty())
            continue;
        text += QStringLiteral("%1\t%2\t%3\t%4\n")
                    .arg(slot)
                    .arg(UnitText(record.ip_address.Text(), record.ip_port),
                         record.cu_ip_addr.Text(), record.location.Text());
    }
    Print(stdout, text);
    std::fflush(stdout);
    return ExitSuccess;
}

} // namespace

int RunCli(const QStringList &arguments)
{
    const CliRequest request = ParseCliArguments(arguments);
    if (request.help) {
        Print(stdout, CliHelpText(request.command));
        std::fflush(stdout);
        return ExitSuccess;
    }
    if (!request.usageError.isEmpty()) {
        const QString command = CliCommandName(request.command);
        const QString help = command.isEmpty()
                                 ? QStringLiteral("lumivar-cli --help")
                                 : QStringLiteral("lumivar-cli %1 --help").arg(command);
        PrintError((command.isEmpty() ? QString() : command + QStringLiteral(": ")) +
                   request.usageError + QStringLiteral(" (pozri „%1“)").arg(help));
        return ExitUsage;
    }
    switch (request.command) {
    case CliCommand::Read:
        return Read(request);
    case CliCommand::Write:
        return RunJob(request, request.job);
    case CliCommand::EraseLog:
        return RunJob(request, JobEraseLog);
    case CliCommand::Report:
        return Report(request);
    case CliCommand::List:
        return List(request);
    case CliCommand::None:
        break;
    }
    return ExitUsage;
}

bool CliNeedsGui(const QStringList &arguments)
{
    const CliRequest request = ParseCliArguments(arguments);
    return request.command == CliCommand::Report && request.hasPdf && !request.help &&
           request.usageError.isEmpty();
}
