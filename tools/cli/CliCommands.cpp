#include "CliCommands.h"

#include "CliArguments.h"
#include "ConfigurationFile.h"
#include "ControllersConfig.h"
#include "JobOutcomeText.h"
#include "LinkJobs.h"
#include "NewUnits.h"
#include "ProgressBar.h"
#include "Report.h"
#include "ReportDrawing.h"
#include "UnitBatch.h"
#include "UnitComparison.h"
#include "UnitPort.h"
#include "UnitScan.h"
#include "VersionInfo.h"
#include "WireSections.h"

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

// The 64 slots as the program has them after start-up.
std::unique_ptr<TControllersConfig> NewStore()
{
    auto store = std::make_unique<TControllersConfig>();
    store->ResetToStartUp();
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
    return UnitLabel(QString(), host, port);
}

// What a failure means for the user ("súbor nebol zmenený"), as the line's last sentence.
QString WithConsequence(const QString &what, const QString &consequence)
{
    QString line = what;
    if (!line.endsWith(u'.'))
        line += u'.';
    return line + u' ' + consequence.left(1).toUpper() + consequence.mid(1) + u'.';
}

// Why a job did not do all it should have, or an empty text when it did.
QString JobFailureText(const JobOutcome &outcome, const QString &unit, const QString &consequence)
{
    const JobOutcomeText text = DescribeJobOutcome(outcome, unit);
    return text.IsEmpty() ? QString() : WithConsequence(text.sentences.join(u' '), consequence);
}

bool ConnectFailed(const BatchUnitStatus &status)
{
    return !status.connected && !status.connectError.isEmpty();
}

QString ReadFailureText(const BatchUnitStatus &status, const QString &consequence)
{
    return WithConsequence(status.Reason(QString()).join(u' '), consequence);
}

// The slots with a unit address, each with `job`.
QList<BatchUnit> UnitsOfSite(const TControllersConfig &store, int job)
{
    QList<BatchUnit> units;
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
        const ControllerRecord &record = store.Record(slot);
        if (record.HoldsUnit())
            units.append({slot, record.ip_address.Text(), record.ip_port, {job}});
    }
    return units;
}

// One unit: its section and item; several: how many have ended.
std::function<void(const QList<BatchUnitStatus> &)> BatchProgress(ProgressBar &bar,
                                                                  const QString &unitsLabel)
{
    if (!bar.Enabled())
        return {};
    return [&bar, unitsLabel](const QList<BatchUnitStatus> &units) {
        qint64 steps = 0;
        qint64 stepsTotal = 0;
        int ended = 0;
        for (const BatchUnitStatus &unit : units) {
            steps += unit.stepsDone;
            stepsTotal += unit.StepsTotal();
            ended += unit.Ended() ? 1 : 0;
        }
        const double fraction = stepsTotal > 0 ? double(steps) / double(stepsTotal) : 1.0;
        if (units.size() > 1)
            bar.Show(fraction, unitsLabel, ended, int(units.size()));
        else if (units.size() == 1 && !units.first().section.isEmpty())
            bar.Show(fraction, units.first().section, units.first().item, units.first().itemTotal);
    };
}

BatchOptions BatchOptionsOf(const CliRequest &request)
{
    BatchOptions options;
    if (request.hasJobs)
        options.maxParallel = request.jobs;
    options.clockNow = request.now;
    options.verifyWrites = !request.noVerify;
    return options;
}

// Slot checks that need the file: the slot must name a unit.
bool CheckUnitAddress(const TControllersConfig &store, const QString &file, int slot,
                      const QString &hint = QString())
{
    if (store.Record(slot).HoldsUnit())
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

    QList<BatchUnit> units;
    if (request.allSlots) {
        units = UnitsOfSite(*store, JobReadAll);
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
        units.append({request.slot, store->ip_address(), store->ip_port(), {JobReadAll}});
    }

    ProgressBar bar;
    const QList<BatchUnitStatus> results =
        RunUnitBatch(*store, units, BatchOptionsOf(request),
                     BatchProgress(bar, QStringLiteral("Prečítané jednotky")));
    bar.Clear();

    int read = 0;
    for (const BatchUnitStatus &result : results) {
        if (result.state == BatchUnitState::Done) {
            ++read;
            continue;
        }
        const QString consequence = request.allSlots ? QStringLiteral("jednotka nebola načítaná")
                                                     : QStringLiteral("súbor nebol zmenený");
        PrintError(SlotText(request.file, result.unit.slot) + QStringLiteral(": ") +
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

// Tells what a job left undone on one unit; returns whether the unit failed. A unit that moved
// to its new own address before its write could be checked is told of but has not failed.
bool TellJobResult(const QString &where, const BatchUnitStatus &result, const QString &consequence)
{
    // A connection that failed is its own reason: nothing reached the unit.
    if (ConnectFailed(result)) {
        PrintError(where + result.connectError);
        return true;
    }
    const bool done = result.state == BatchUnitState::Done;
    if (result.outcomes.isEmpty()) {
        if (!done)
            PrintError(where + WithConsequence(result.Reason(QString()).join(u' '), consequence));
        return !done;
    }
    const JobOutcome &outcome = result.outcomes.last();
    // The differences, every one of them, come on lines of their own below.
    JobOutcome told = outcome;
    told.differences.clear();
    const QString text =
        DescribeJobOutcome(told, UnitText(result.unit.host, result.unit.port)).sentences.join(u' ');
    if (done) {
        if (!text.isEmpty())
            PrintError(where + text);
        return false;
    }
    if (outcome.check == JobOutcome::WriteCheck::Differs) {
        PrintError(where + text);
        for (const FieldDifference &difference : outcome.differences)
            PrintError(where + DifferenceLine(difference));
        return true;
    }
    PrintError(where + WithConsequence(text, consequence));
    return true;
}

// A write or the erase, on the slot or on every slot with a unit address (several units at
// once), on the engine that runs jobs for the window too. The file is not changed.
int RunUnitJob(const CliRequest &request, int job, const QString &consequence)
{
    const std::unique_ptr<TControllersConfig> store = LoadStore(request.file, false, nullptr);
    if (!store)
        return ExitUsage;
    QList<BatchUnit> units;
    if (request.allSlots) {
        units = UnitsOfSite(*store, job);
    } else {
        if (!CheckUnitAddress(*store, request.file, request.slot))
            return ExitUsage;
        const ControllerRecord &record = store->Record(request.slot);
        units.append({request.slot, record.ip_address.Text(), record.ip_port, {job}});
    }

    ProgressBar bar;
    const QList<BatchUnitStatus> results =
        RunUnitBatch(*store, units, BatchOptionsOf(request),
                     BatchProgress(bar, QStringLiteral("Zapísané jednotky")));
    bar.Clear();

    bool failed = false;
    for (const BatchUnitStatus &result : results) {
        const QString where = SlotText(request.file, result.unit.slot) + QStringLiteral(": ");
        failed = TellJobResult(where, result, consequence) || failed;
    }
    return failed ? ExitUnitFailed : ExitSuccess;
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
        if (!record.HoldsUnit())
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

QString SectionTitle(int code)
{
    const JobSteps steps = StepsOfJob(JobReadAll);
    for (const WireSection &section : steps.Sections()) {
        if (section.code == code)
            return section.title.toString();
    }
    return QString();
}

// A unit to compare: its slot and where to reach it.
struct UnitReadTarget
{
    int slot = 0;
    QString host;
    quint16 port = 0;
};

int Diff(const CliRequest &request)
{
    const std::unique_ptr<TControllersConfig> store = LoadStore(request.file, false, nullptr);
    if (!store)
        return ExitUsage;

    QList<UnitReadTarget> targets;
    if (request.allSlots) {
        for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
            const ControllerRecord &record = store->Record(slot);
            if (record.HoldsUnit())
                targets.append({slot, record.ip_address.Text(), record.ip_port});
        }
    } else {
        const ControllerRecord &record = store->Record(request.slot);
        if (!request.hasHost && !CheckUnitAddress(*store, request.file, request.slot,
                                                  QStringLiteral("; zadajte ju voľbou --host"))) {
            return ExitUsage;
        }
        targets.append({request.slot, request.hasHost ? request.host : record.ip_address.Text(),
                        request.hasPort ? request.port : record.ip_port});
    }

    ProgressBar bar;
    qint64 steps = 0;
    const qint64 stepsTotal =
        qint64(targets.size()) * (ReadAllSteps - WireSections::Version.itemsRead);
    JobProgressFunction progress;
    if (bar.Enabled()) {
        progress = [&](const QString &section, int item, int itemTotal) {
            ++steps;
            bar.Show(double(steps) / double(stepsTotal), section, item, itemTotal);
        };
    }

    bool differs = false;
    bool unreachable = false;
    for (const UnitReadTarget &target : targets) {
        const UnitReadBack readBack =
            ReadBackAndCompare(store->Record(target.slot), target.host, target.port,
                               WritableSections, {}, nullptr, progress);
        const QString where = SlotText(request.file, target.slot) + QStringLiteral(": ");
        const QString consequence = QStringLiteral("jednotka nebola porovnaná");
        if (!readBack.Complete()) {
            bar.Clear();
            unreachable = true;
            if (!readBack.connected) {
                PrintError(where + WithConsequence(readBack.connectError, consequence));
            } else if (!readBack.read.completed) {
                PrintError(where + JobFailureText(readBack.read, UnitText(target.host, target.port),
                                                  consequence));
            } else {
                const QString who =
                    QStringLiteral("Riadiaca jednotka %1").arg(UnitText(target.host, target.port));
                PrintError(where +
                           WithConsequence(UnansweredItemsText(who, readBack.read.unansweredItems),
                                           consequence));
            }
            continue;
        }
        QString lines;
        for (const FieldDifference &difference : readBack.differences) {
            lines += QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                         .arg(QString::number(target.slot), SectionTitle(difference.section),
                              difference.field, difference.fileValue, difference.unitValue);
        }
        if (!lines.isEmpty()) {
            differs = true;
            bar.Clear();
            Print(stdout, lines);
            std::fflush(stdout);
        }
    }
    bar.Clear();
    if (unreachable)
        return ExitUnitUnreachable;
    return differs ? ExitDiffers : ExitSuccess;
}

int Write(const CliRequest &request)
{
    return RunUnitJob(request, request.job, QStringLiteral("zápis nemusí byť úplný"));
}

// The units found go into free slots of the file, those already in it by address stay as they
// are. Returns false when a unit found no free slot.
bool AddFoundUnits(TControllersConfig &store, const QList<FoundUnit> &found, const QString &file,
                   int &added)
{
    bool allPlaced = true;
    for (const FoundUnit &unit : found) {
        if (SlotOfAddress(store, unit.host) >= 0)
            continue;
        if (AddNewUnit(store, {unit.host, unit.port, unit.name, unit.ownAddress}) < 0) {
            PrintError(QStringLiteral("%1: jednotka %2 nebola pridaná, súbor nemá voľnú pozíciu "
                                      "(bez IP adresy)")
                           .arg(Native(file), UnitLabel(unit.name, unit.host, unit.port)));
            allPlaced = false;
            continue;
        }
        ++added;
    }
    return allPlaced;
}

int Scan(const CliRequest &request)
{
    std::unique_ptr<TControllersConfig> store;
    bool existed = false;
    if (request.hasAdd) {
        // Checked before the scan: a file of another kind is refused without waiting for it.
        store = LoadStore(request.add, true, &existed);
        if (!store)
            return ExitUsage;
    }

    ProgressBar bar;
    std::function<void(int, int)> progress;
    if (bar.Enabled()) {
        progress = [&bar](int done, int total) {
            bar.Show(total > 0 ? double(done) / total : 1.0, QStringLiteral("Prehľadané adresy"),
                     done, total);
        };
    }
    const quint16 port = request.hasPort ? request.port : DefaultUnitPort;
    const QList<FoundUnit> found =
        RunUnitScan({request.scanFrom, request.scanTo}, port, ScanOptions(), progress);
    bar.Clear();

    QString text;
    for (const FoundUnit &unit : found) {
        text += QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                    .arg(unit.host)
                    .arg(unit.port)
                    .arg(unit.ownAddress, unit.VersionText(), unit.name);
    }
    Print(stdout, text);
    std::fflush(stdout);
    if (!store)
        return ExitSuccess;

    int added = 0;
    const bool allPlaced = AddFoundUnits(*store, found, request.add, added);
    if ((added > 0 || !existed) && !SaveStore(*store, request.add))
        return ExitUnitFailed;
    return allPlaced ? ExitSuccess : ExitUnitFailed;
}

int EraseLog(const CliRequest &request)
{
    return RunUnitJob(request, JobEraseLog, QStringLiteral("záznam výkonu nemusí byť zmazaný"));
}

// --jobs counts units, so it goes with all alone.
QString CheckJobs(const CliRequest &request)
{
    if (request.hasJobs && !request.allSlots)
        return QStringLiteral("voľba --jobs patrí len k pozícii all");
    return QString();
}

QString CheckRead(const CliRequest &request)
{
    if (const QString jobs = CheckJobs(request); !jobs.isEmpty())
        return jobs;
    if (request.allSlots && (request.hasHost || request.hasPort)) {
        return QStringLiteral("pri čítaní všetkých pozícií (all) sa --host ani --port "
                              "nezadáva; každá jednotka sa číta na svojej adrese");
    }
    return QString();
}

QString CheckWrite(const CliRequest &request)
{
    if (const QString jobs = CheckJobs(request); !jobs.isEmpty())
        return jobs;
    if (request.now && request.job != JobWriteClock)
        return QStringLiteral("voľba --now patrí len k časti clock");
    return QString();
}

QString CheckDiff(const CliRequest &request)
{
    if (request.allSlots && (request.hasHost || request.hasPort)) {
        return QStringLiteral("pri porovnaní všetkých pozícií (all) sa --host ani --port "
                              "nezadáva; každá jednotka sa číta na svojej adrese");
    }
    return QString();
}

constexpr CliArgument ReadArguments[] = {CliArgument::File, CliArgument::SlotOrAll};
constexpr CliArgument WriteArguments[] = {CliArgument::File, CliArgument::SlotOrAll,
                                          CliArgument::Section};
constexpr CliArgument ScanArguments[] = {CliArgument::Addresses};
constexpr CliArgument EraseLogArguments[] = {CliArgument::File, CliArgument::Slot};
constexpr CliArgument FileArgument[] = {CliArgument::File};

QString ReadHelp()
{
    return QStringLiteral(
        "Použitie: lumivar-cli read SÚBOR.ccf POZÍCIA [--host ADRESA] [--port PORT]\n"
        "          lumivar-cli read SÚBOR.ccf all [--jobs N]\n"
        "\n"
        "Prečíta celú konfiguráciu riadiacej jednotky v pozícii POZÍCIA (0 až 63) súboru\n"
        "a súbor uloží. Ak súbor neexistuje, vytvorí sa so 64 prázdnymi pozíciami.\n"
        "Jednotka sa číta na IP adrese a porte uložených v pozícii; --host a --port\n"
        "ich nahradia a uložia sa do pozície. Ak jednotka ohlási novú vlastnú adresu,\n"
        "odkazy na ňu v tabuľkách ostatných jednotiek sa premenujú.\n"
        "\n"
        "S pozíciou all sa prečítajú všetky pozície s IP adresou, najviac 32 jednotiek\n"
        "naraz; uložia sa tie, ktoré sa prečítali, a každá chyba sa vypíše. Súbor\n"
        "potom vyzerá tak, ako keby sa jednotky čítali jedna po druhej.\n"
        "\n"
        "  --host ADRESA   IP adresa jednotky (napr. 192.168.1.10)\n"
        "  --port PORT     TCP port jednotky (1 až 65535)\n"
        "  --jobs N        pri all najviac N jednotiek naraz (1 až 64, predvolene 32)\n"
        "  -h, --help      tento popis\n"
        "\n"
        "Návratový kód: 0 prečítané, 1 jednotka je nedostupná, neodpovedá alebo\n"
        "prerušila spojenie (pri jednej pozícii sa súbor nezmení), 2 chybné použitie\n"
        "alebo súbor, ktorý sa nedá načítať alebo uložiť.\n");
}

QString WriteHelp()
{
    return QStringLiteral(
        "Použitie: lumivar-cli write SÚBOR.ccf POZÍCIA ČASŤ [--now] [--no-verify]\n"
        "          lumivar-cli write SÚBOR.ccf all ČASŤ [--now] [--jobs N] [--no-verify]\n"
        "\n"
        "Zapíše jednu časť konfigurácie pozície POZÍCIA (0 až 63) do jej riadiacej\n"
        "jednotky. Súbor sa nemení. ČASŤ je jedna z:\n"
        "  addresses   adresy ethernet a DALI, názov jednotky\n"
        "  routing     riadiace jednotky a smerovacia tabuľka\n"
        "  clock       nastavenie a synchronizácia hodín, dátum a čas\n"
        "  logger      nastavenie zaznamenávania výkonu\n"
        "\n"
        "S pozíciou all sa časť zapíše do jednotky každej pozície s IP adresou, najviac\n"
        "32 jednotiek naraz; každá jednotka, do ktorej sa nezapísala, sa vypíše na\n"
        "samostatnom riadku.\n"
        "\n"
        "Súbor neobsahuje dátum ani čas hodín: časť clock bez --now pošle jednotke\n"
        "nenastavený dátum (jednotka si ponechá svoj) a čas 00:00:00.\n"
        "\n"
        "Po zápise sa časť z jednotky prečíta cez nové spojenie (na tej istej adrese\n"
        "a porte) a porovná so súborom; rozdielne polia sa vypíšu, každé na samostatnom\n"
        "riadku. Ak jednotka po zápise adries dostala novú vlastnú adresu a na pôvodnej\n"
        "už nie je, zápis sa neoverí a vypíše sa poznámka.\n"
        "\n"
        "  --now        pri časti clock pošle dátum a čas tohto počítača (pri all\n"
        "               každej jednotke v okamihu, keď sa začne jej zápis)\n"
        "  --jobs N     pri all najviac N jednotiek naraz (1 až 64, predvolene 32)\n"
        "  --no-verify  zapísanú časť neprečíta z jednotky späť na kontrolu\n"
        "  -h, --help   tento popis\n"
        "\n"
        "Návratový kód: 0 zapísané (pri all do všetkých jednotiek), 1 jednotka (pri all\n"
        "aspoň jedna) je nedostupná, neodpovedá, prerušila spojenie alebo po zápise\n"
        "neobsahuje zapísané hodnoty, 2 chybné použitie alebo súbor, ktorý sa nedá\n"
        "načítať.\n");
}

QString DiffHelp()
{
    return QStringLiteral(
        "Použitie: lumivar-cli diff SÚBOR.ccf POZÍCIA [--host ADRESA] [--port PORT]\n"
        "          lumivar-cli diff SÚBOR.ccf all\n"
        "\n"
        "Prečíta z riadiacej jednotky v pozícii POZÍCIA (0 až 63) všetky časti, ktoré\n"
        "sa dajú zapísať, a porovná ich s pozíciou súboru. Súbor sa nemení. Vypíše\n"
        "jeden riadok za každé pole, ktoré by zápis v jednotke zmenil; polia oddeľuje\n"
        "tabulátor: pozícia, časť, pole, hodnota v súbore, hodnota v jednotke. Polia\n"
        "sa porovnávajú tak, ako ich jednotka uchováva (texty skrátené na dĺžku poľa\n"
        "jednotky, v kódovaní windows-1250); dátum a čas hodín sa neporovnávajú.\n"
        "\n"
        "Jednotka sa číta na IP adrese a porte uložených v pozícii; --host a --port\n"
        "ich nahradia (súbor sa nemení). S pozíciou all sa porovnajú všetky pozície\n"
        "s IP adresou, jedna po druhej.\n"
        "\n"
        "  --host ADRESA   IP adresa jednotky (napr. 192.168.1.10)\n"
        "  --port PORT     TCP port jednotky (1 až 65535)\n"
        "  -h, --help      tento popis\n"
        "\n"
        "Návratový kód: 0 zhodné, 1 niektorá jednotka sa líši, 2 chybné použitie alebo\n"
        "súbor, ktorý sa nedá načítať, 3 niektorá jednotka je nedostupná, neodpovedá\n"
        "alebo prerušila spojenie.\n");
}

QString EraseLogHelp()
{
    return QStringLiteral(
        "Použitie: lumivar-cli erase-log SÚBOR.ccf POZÍCIA\n"
        "\n"
        "Zmaže záznam výkonu v riadiacej jednotke pozície POZÍCIA (0 až 63).\n"
        "Súbor sa nemení.\n"
        "\n"
        "  -h, --help  tento popis\n"
        "\n"
        "Návratový kód: 0 zmazané, 1 jednotka je nedostupná alebo prerušila spojenie,\n"
        "2 chybné použitie alebo súbor, ktorý sa nedá načítať.\n");
}

QString ReportHelp()
{
    return QStringLiteral(
        "Použitie: lumivar-cli report SÚBOR.ccf [--pdf VÝSTUP.pdf]\n"
        "\n"
        "Vypíše správu o každej použitej pozícii (s vlastnou adresou jednotky) v UTF-8;\n"
        "jednotky oddeľuje riadok so znakom nového listu (form feed). Bez použitých\n"
        "pozícií nevypíše nič.\n"
        "\n"
        "  --pdf VÝSTUP.pdf  správu aj vykreslí do súboru PDF, každú jednotku od nového\n"
        "                    listu\n"
        "  -h, --help        tento popis\n"
        "\n"
        "Návratový kód: 0 hotovo, 2 chybné použitie alebo súbor, ktorý sa nedá načítať\n"
        "alebo zapísať.\n");
}

QString ListHelp()
{
    return QStringLiteral(
        "Použitie: lumivar-cli list SÚBOR.ccf\n"
        "\n"
        "Vypíše jeden riadok za každú pozíciu s IP adresou; polia oddeľuje tabulátor:\n"
        "pozícia, adresa:port, vlastná adresa jednotky, názov.\n"
        "\n"
        "  -h, --help  tento popis\n"
        "\n"
        "Návratový kód: 0 hotovo, 2 chybné použitie alebo súbor, ktorý sa nedá načítať.\n");
}

QString ScanHelp()
{
    return QStringLiteral(
               "Použitie: lumivar-cli scan OD[-DO] [--port PORT] [--add SÚBOR.ccf]\n"
               "\n"
               "Hľadá riadiace jednotky na každej IP adrese od OD po DO vrátane (bez DO len na\n"
               "adrese OD), najviac 1024 adries, mnohé naraz. Adresa, ktorá spojenie odmietne,\n"
               "neprijme ho do 1 s alebo na niektorú otázku neodpovie do 1 s, nie je jednotka.\n"
               "Za každú jednotku, ktorá odpovie, vypíše jeden riadok; polia oddeľuje\n"
               "tabulátor: adresa, port, vlastná adresa jednotky, verzia firmvéru, názov.\n"
               "\n"
               "  --port PORT      TCP port jednotiek (1 až 65535, predvolene %1)\n"
               "  --add SÚBOR.ccf  nájdené jednotky zapíše do voľných pozícií súboru (bez IP\n"
               "                   adresy): adresu, port, názov a vlastnú adresu; jednotka,\n"
               "                   ktorej adresa už v súbore je, ostane, ako je. Ak súbor\n"
               "                   neexistuje, vytvorí sa.\n"
               "  -h, --help       tento popis\n"
               "\n"
               "Návratový kód: 0 prehľadané (aj keď sa nenašla žiadna jednotka), 1 súbor sa\n"
               "nedá uložiť alebo v ňom pre niektorú jednotku nie je voľná pozícia, 2 chybné\n"
               "použitie alebo súbor, ktorý sa nedá načítať.\n")
        .arg(DefaultUnitPort);
}

// The commands, in the order the general help lists them.
constexpr CliCommandSpec Commands[] = {
    {.name = u"read",
     .arguments = ReadArguments,
     .options = CliOptionHost | CliOptionPort | CliOptionJobs,
     .usage = u"read SÚBOR.ccf POZÍCIA|all [--host H] [--port P] [--jobs N]",
     .check = CheckRead,
     .synopsis = u"read SÚBOR.ccf POZÍCIA|all [--host ADRESA] [--port PORT] [--jobs N]",
     .summary = u"prečíta jednotku (alebo všetky) do súboru",
     .help = ReadHelp,
     .run = Read},
    {.name = u"write",
     .arguments = WriteArguments,
     .options = CliOptionNow | CliOptionJobs | CliOptionNoVerify,
     .usage = u"write SÚBOR.ccf POZÍCIA|all ČASŤ [--now] [--jobs N] [--no-verify]",
     .check = CheckWrite,
     .synopsis = u"write SÚBOR.ccf POZÍCIA|all ČASŤ [--now] [--jobs N] [--no-verify]",
     .summary = u"zapíše časť konfigurácie (addresses, routing, clock,\n"
                u"logger) do jednotky (alebo do všetkých)",
     .help = WriteHelp,
     .run = Write},
    {.name = u"diff",
     .arguments = ReadArguments,
     .options = CliOptionHost | CliOptionPort,
     .usage = u"diff SÚBOR.ccf POZÍCIA|all [--host H] [--port P]",
     .check = CheckDiff,
     .synopsis = u"diff SÚBOR.ccf POZÍCIA|all [--host ADRESA] [--port PORT]",
     .summary = u"porovná jednotku (alebo všetky) so súborom",
     .help = DiffHelp,
     .run = Diff},
    {.name = u"erase-log",
     .arguments = EraseLogArguments,
     .synopsis = u"erase-log SÚBOR.ccf POZÍCIA",
     .summary = u"zmaže záznam výkonu v jednotke",
     .help = EraseLogHelp,
     .run = EraseLog},
    {.name = u"report",
     .arguments = FileArgument,
     .options = CliOptionPdf,
     .synopsis = u"report SÚBOR.ccf [--pdf VÝSTUP.pdf]",
     .summary = u"vypíše správu o použitých jednotkách",
     .help = ReportHelp,
     .run = Report},
    {.name = u"list",
     .arguments = FileArgument,
     .synopsis = u"list SÚBOR.ccf",
     .summary = u"vypíše pozície s IP adresou",
     .help = ListHelp,
     .run = List},
    {.name = u"scan",
     .arguments = ScanArguments,
     .options = CliOptionPort | CliOptionAdd,
     .synopsis = u"scan OD[-DO] [--port PORT] [--add SÚBOR.ccf]",
     .summary = u"vyhľadá jednotky v rozsahu IP adries",
     .help = ScanHelp,
     .run = Scan},
};

QString GeneralHelp()
{
    // A command's summary starts in this column, on the synopsis' line when there is room.
    constexpr qsizetype SummaryColumn = 23;
    const QString indent(SummaryColumn, u' ');
    QString commands;
    for (const CliCommandSpec &command : Commands) {
        QString entry = QStringLiteral("  ") + command.synopsis;
        entry = entry.size() < SummaryColumn ? entry.leftJustified(SummaryColumn)
                                             : entry + u'\n' + indent;
        entry += command.summary.toString().replace(u'\n', u'\n' + indent);
        commands += entry + u'\n';
    }
    return QStringLiteral("Použitie: lumivar-cli PRÍKAZ ARGUMENTY...\n"
                          "\n"
                          "Konfigurácia riadiacich jednotiek Lumivar z príkazového riadku, nad "
                          "súbormi .ccf.\n"
                          "\n"
                          "Príkazy:\n") +
           commands +
           QStringLiteral("\n"
                          "„lumivar-cli PRÍKAZ --help“ opíše príkaz.\n"
                          "Návratový kód: 0 úspech, 1 jednotka je nedostupná, neodpovedá alebo "
                          "prerušila\n"
                          "spojenie, 2 chybné použitie alebo súbor, ktorý sa nedá načítať alebo "
                          "zapísať;\n"
                          "diff vracia 1, keď sa jednotka líši, a 3, keď je nedostupná.\n");
}

} // namespace

int RunCli(const QStringList &arguments)
{
    const CliRequest request = ParseCliArguments(arguments, Commands);
    if (request.help) {
        Print(stdout, request.command ? request.command->help() : GeneralHelp());
        std::fflush(stdout);
        return ExitSuccess;
    }
    if (!request.usageError.isEmpty()) {
        const QString command = request.command ? request.command->name.toString() : QString();
        const QString help = command.isEmpty()
                                 ? QStringLiteral("lumivar-cli --help")
                                 : QStringLiteral("lumivar-cli %1 --help").arg(command);
        PrintError((command.isEmpty() ? QString() : command + QStringLiteral(": ")) +
                   request.usageError + QStringLiteral(" (pozri „%1“)").arg(help));
        return ExitUsage;
    }
    return request.command->run(request);
}

bool CliNeedsGui(const QStringList &arguments)
{
    // Only the PDF drawing needs it.
    const CliRequest request = ParseCliArguments(arguments, Commands);
    return request.hasPdf && !request.help && request.usageError.isEmpty();
}
