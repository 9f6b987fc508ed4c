#include "CliCommands.h"

#include "CliArguments.h"
#include "ConfigurationFile.h"
#include "ControllersConfig.h"
#include "JobOutcomeText.h"
#include "LinkClient.h"
#include "LinkFrame.h"
#include "LinkJobs.h"
#include "ParallelRead.h"
#include "ProgressBar.h"
#include "Report.h"
#include "ReportDrawing.h"
#include "UnitComparison.h"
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

QString ReadFailureText(const UnitReadResult &result, const QString &consequence)
{
    const QString unit = UnitText(result.target.host, result.target.port);
    if (!result.connected)
        return WithConsequence(result.connectError, consequence);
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
    if (job == JobWriteClock && request.now)
        store->SetClock(QDateTime::currentDateTime());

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
    const JobSteps jobSteps = StepsOfJob(job);
    const bool verify = request.verify && jobSteps.writes;
    int stepsTotal = jobSteps.Items();
    if (verify) {
        for (const WireSection &section : jobSteps.Sections())
            stepsTotal += section.itemsRead;
    }
    JobProgressFunction progress;
    if (bar.Enabled()) {
        progress = [&](const QString &section, int item, int itemTotal) {
            ++steps;
            bar.Show(stepsTotal > 0 ? double(steps) / stepsTotal : 1.0, section, item, itemTotal);
        };
    }
    LinkFrame frame;
    JobOutcome outcome = RunLinkJob(job, *store, client, frame, progress);
    client.Disconnect();
    if (verify)
        VerifyCompletedWrite(outcome, store->CurrentRecord(), host, port, {}, nullptr, progress);
    bar.Clear();

    // The differences, every one of them, come on lines of their own below.
    JobOutcome told = outcome;
    told.differences.clear();
    const JobOutcomeText text = DescribeJobOutcome(told, UnitText(host, port));
    if (text.IsEmpty())
        return ExitSuccess;
    if (!text.stopped && !text.failed && outcome.unansweredItems == 0) {
        // Neither confirmed nor failed: the unit moved to its new own address.
        PrintError(where + text.sentences.join(u' '));
        return ExitSuccess;
    }
    if (outcome.check == JobOutcome::WriteCheck::Differs) {
        PrintError(where + text.sentences.join(u' '));
        for (const FieldDifference &difference : outcome.differences)
            PrintError(where + DifferenceLine(difference));
        return ExitUnitFailed;
    }
    const QString consequence = job == JobEraseLog
                                    ? QStringLiteral("záznam výkonu nemusí byť zmazaný")
                                    : QStringLiteral("zápis nemusí byť úplný");
    PrintError(where + WithConsequence(text.sentences.join(u' '), consequence));
    return ExitUnitFailed;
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

QString SectionTitle(int code)
{
    const JobSteps steps = StepsOfJob(JobReadAll);
    for (const WireSection &section : steps.Sections()) {
        if (section.code == code)
            return section.title.toString();
    }
    return QString();
}

int Diff(const CliRequest &request)
{
    const std::unique_ptr<TControllersConfig> store = LoadStore(request.file, false, nullptr);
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
                PrintError(where + WithConsequence(QStringLiteral("Riadiaca jednotka %1 "
                                                                  "neodpovedala na niektoré "
                                                                  "položky (%2)")
                                                       .arg(UnitText(target.host, target.port))
                                                       .arg(readBack.read.unansweredItems),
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
    return RunJob(request, request.job);
}

int EraseLog(const CliRequest &request)
{
    return RunJob(request, JobEraseLog);
}

QString CheckRead(const CliRequest &request)
{
    if (request.allSlots && (request.hasHost || request.hasPort)) {
        return QStringLiteral("pri čítaní všetkých pozícií (all) sa --host ani --port "
                              "nezadáva; každá jednotka sa číta na svojej adrese");
    }
    return QString();
}

QString CheckWrite(const CliRequest &request)
{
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
constexpr CliArgument WriteArguments[] = {CliArgument::File, CliArgument::Slot,
                                          CliArgument::Section};
constexpr CliArgument EraseLogArguments[] = {CliArgument::File, CliArgument::Slot};
constexpr CliArgument FileArgument[] = {CliArgument::File};

// The commands, in the order the general help lists them.
constexpr CliCommandSpec Commands[] = {
    {.name = u"read",
     .arguments = ReadArguments,
     .options = CliOptionHost | CliOptionPort,
     .usage = u"read SÚBOR.ccf POZÍCIA|all [--host H] [--port P]",
     .check = CheckRead,
     .synopsis = u"read SÚBOR.ccf POZÍCIA|all [--host ADRESA] [--port PORT]",
     .summary = u"prečíta jednotku (alebo všetky) do súboru",
     .help = u"Použitie: lumivar-cli read SÚBOR.ccf POZÍCIA [--host ADRESA] [--port PORT]\n"
             u"          lumivar-cli read SÚBOR.ccf all\n"
             u"\n"
             u"Prečíta celú konfiguráciu riadiacej jednotky v pozícii POZÍCIA (0 až 63) súboru\n"
             u"a súbor uloží. Ak súbor neexistuje, vytvorí sa so 64 prázdnymi pozíciami.\n"
             u"Jednotka sa číta na IP adrese a porte uložených v pozícii; --host a --port\n"
             u"ich nahradia a uložia sa do pozície. Ak jednotka ohlási novú vlastnú adresu,\n"
             u"odkazy na ňu v tabuľkách ostatných jednotiek sa premenujú.\n"
             u"\n"
             u"S pozíciou all sa prečítajú všetky pozície s IP adresou, najviac 8 jednotiek\n"
             u"naraz; uložia sa tie, ktoré sa prečítali, a každá chyba sa vypíše.\n"
             u"\n"
             u"  --host ADRESA   IP adresa jednotky (napr. 192.168.1.10)\n"
             u"  --port PORT     TCP port jednotky (0 až 65535)\n"
             u"  -h, --help      tento popis\n"
             u"\n"
             u"Návratový kód: 0 prečítané, 1 jednotka je nedostupná, neodpovedá alebo\n"
             u"prerušila spojenie (pri jednej pozícii sa súbor nezmení), 2 chybné použitie\n"
             u"alebo súbor, ktorý sa nedá načítať alebo uložiť.\n",
     .run = Read},
    {.name = u"write",
     .arguments = WriteArguments,
     .options = CliOptionNow | CliOptionNoVerify,
     .check = CheckWrite,
     .synopsis = u"write SÚBOR.ccf POZÍCIA ČASŤ [--now] [--no-verify]",
     .summary = u"zapíše časť konfigurácie (addresses, routing, clock,\n"
                u"logger) do jednotky",
     .help = u"Použitie: lumivar-cli write SÚBOR.ccf POZÍCIA ČASŤ [--now] [--no-verify]\n"
             u"\n"
             u"Zapíše jednu časť konfigurácie pozície POZÍCIA (0 až 63) do jej riadiacej\n"
             u"jednotky. Súbor sa nemení. ČASŤ je jedna z:\n"
             u"  addresses   adresy ethernet a DALI, názov jednotky\n"
             u"  routing     riadiace jednotky a smerovacia tabuľka\n"
             u"  clock       nastavenie a synchronizácia hodín, dátum a čas\n"
             u"  logger      nastavenie zaznamenávania výkonu\n"
             u"\n"
             u"Súbor neobsahuje dátum ani čas hodín: časť clock bez --now pošle jednotke\n"
             u"nenastavený dátum (jednotka si ponechá svoj) a čas 00:00:00.\n"
             u"\n"
             u"Po zápise sa časť z jednotky prečíta cez nové spojenie a porovná so súborom;\n"
             u"rozdielne polia sa vypíšu. Ak jednotka po zápise adries dostala novú vlastnú\n"
             u"adresu a na pôvodnej už nie je, zápis sa neoverí a vypíše sa poznámka.\n"
             u"\n"
             u"  --now        pri časti clock pošle dátum a čas tohto počítača\n"
             u"  --no-verify  zápis z jednotky späť nečíta a neoveruje\n"
             u"  -h, --help   tento popis\n"
             u"\n"
             u"Návratový kód: 0 zapísané (a overené), 1 jednotka je nedostupná, neodpovedá,\n"
             u"prerušila spojenie alebo po zápise neobsahuje zapísané hodnoty, 2 chybné\n"
             u"použitie alebo súbor, ktorý sa nedá načítať.\n",
     .run = Write},
    {.name = u"diff",
     .arguments = ReadArguments,
     .options = CliOptionHost | CliOptionPort,
     .usage = u"diff SÚBOR.ccf POZÍCIA|all [--host H] [--port P]",
     .check = CheckDiff,
     .synopsis = u"diff SÚBOR.ccf POZÍCIA|all [--host ADRESA] [--port PORT]",
     .summary = u"porovná jednotku (alebo všetky) so súborom",
     .help = u"Použitie: lumivar-cli diff SÚBOR.ccf POZÍCIA [--host ADRESA] [--port PORT]\n"
             u"          lumivar-cli diff SÚBOR.ccf all\n"
             u"\n"
             u"Prečíta z riadiacej jednotky v pozícii POZÍCIA (0 až 63) všetky časti, ktoré\n"
             u"sa dajú zapísať, a porovná ich s pozíciou súboru. Súbor sa nemení. Vypíše\n"
             u"jeden riadok za každé pole, ktoré by zápis v jednotke zmenil; polia oddeľuje\n"
             u"tabulátor: pozícia, časť, pole, hodnota v súbore, hodnota v jednotke. Polia\n"
             u"sa porovnávajú tak, ako ich jednotka uchováva (texty skrátené na dĺžku poľa\n"
             u"jednotky, v kódovaní windows-1250); dátum a čas hodín sa neporovnávajú.\n"
             u"\n"
             u"Jednotka sa číta na IP adrese a porte uložených v pozícii; --host a --port\n"
             u"ich nahradia (súbor sa nemení). S pozíciou all sa porovnajú všetky pozície\n"
             u"s IP adresou, jedna po druhej.\n"
             u"\n"
             u"  --host ADRESA   IP adresa jednotky (napr. 192.168.1.10)\n"
             u"  --port PORT     TCP port jednotky (0 až 65535)\n"
             u"  -h, --help      tento popis\n"
             u"\n"
             u"Návratový kód: 0 zhodné, 1 niektorá jednotka sa líši, 2 chybné použitie alebo\n"
             u"súbor, ktorý sa nedá načítať, 3 niektorá jednotka je nedostupná, neodpovedá\n"
             u"alebo prerušila spojenie.\n",
     .run = Diff},
    {.name = u"erase-log",
     .arguments = EraseLogArguments,
     .synopsis = u"erase-log SÚBOR.ccf POZÍCIA",
     .summary = u"zmaže záznam výkonu v jednotke",
     .help = u"Použitie: lumivar-cli erase-log SÚBOR.ccf POZÍCIA\n"
             u"\n"
             u"Zmaže záznam výkonu v riadiacej jednotke pozície POZÍCIA (0 až 63).\n"
             u"Súbor sa nemení.\n"
             u"\n"
             u"  -h, --help  tento popis\n"
             u"\n"
             u"Návratový kód: 0 zmazané, 1 jednotka je nedostupná alebo prerušila spojenie,\n"
             u"2 chybné použitie alebo súbor, ktorý sa nedá načítať.\n",
     .run = EraseLog},
    {.name = u"report",
     .arguments = FileArgument,
     .options = CliOptionPdf,
     .synopsis = u"report SÚBOR.ccf [--pdf VÝSTUP.pdf]",
     .summary = u"vypíše správu o použitých jednotkách",
     .help = u"Použitie: lumivar-cli report SÚBOR.ccf [--pdf VÝSTUP.pdf]\n"
             u"\n"
             u"Vypíše správu o každej použitej pozícii (s vlastnou adresou jednotky) v UTF-8;\n"
             u"jednotky oddeľuje riadok so znakom nového listu (form feed). Bez použitých\n"
             u"pozícií nevypíše nič.\n"
             u"\n"
             u"  --pdf VÝSTUP.pdf  správu aj vykreslí do súboru PDF, každú jednotku od nového\n"
             u"                    listu\n"
             u"  -h, --help        tento popis\n"
             u"\n"
             u"Návratový kód: 0 hotovo, 2 chybné použitie alebo súbor, ktorý sa nedá načítať\n"
             u"alebo zapísať.\n",
     .run = Report},
    {.name = u"list",
     .arguments = FileArgument,
     .synopsis = u"list SÚBOR.ccf",
     .summary = u"vypíše pozície s IP adresou",
     .help = u"Použitie: lumivar-cli list SÚBOR.ccf\n"
             u"\n"
             u"Vypíše jeden riadok za každú pozíciu s IP adresou; polia oddeľuje tabulátor:\n"
             u"pozícia, adresa:port, vlastná adresa jednotky, názov.\n"
             u"\n"
             u"  -h, --help  tento popis\n"
             u"\n"
             u"Návratový kód: 0 hotovo, 2 chybné použitie alebo súbor, ktorý sa nedá načítať.\n",
     .run = List},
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
        Print(stdout, request.command ? request.command->help.toString() : GeneralHelp());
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
