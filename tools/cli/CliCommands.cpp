#include "CliCommands.h"

#include "CliArguments.h"
#include "CliCheck.h"
#include "CliDiff.h"
#include "CliFields.h"
#include "CliFileCommands.h"
#include "CliHelp.h"
#include "CliHistory.h"
#include "CliMap.h"
#include "CliOutput.h"
#include "CliReadWrite.h"
#include "CliScan.h"

#include <cstdio>

namespace {

constexpr CliArgument ReadArguments[] = {CliArgument::File, CliArgument::SlotOrAll};
constexpr CliArgument WriteArguments[] = {CliArgument::File, CliArgument::SlotOrAll,
                                          CliArgument::Section};
constexpr CliArgument ScanArguments[] = {CliArgument::Addresses};
constexpr CliArgument EraseLogArguments[] = {CliArgument::File, CliArgument::Slot};
constexpr CliArgument FileArgument[] = {CliArgument::File};
constexpr CliArgument GetArguments[] = {CliArgument::File, CliArgument::Slots, CliArgument::Fields};
constexpr CliArgument SetArguments[] = {CliArgument::File, CliArgument::Slots,
                                        CliArgument::Assignments};
constexpr CliArgument ImportArguments[] = {CliArgument::File, CliArgument::CsvFile};
constexpr CliArgument HistoryArguments[] = {CliArgument::Unit};
constexpr CliArgument RestoreArguments[] = {CliArgument::File, CliArgument::Slot,
                                            CliArgument::Version};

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
     .run = RunRead},
    {.name = u"write",
     .arguments = WriteArguments,
     .options = CliOptionNow | CliOptionJobs | CliOptionNoVerify,
     .usage = u"write SÚBOR.ccf POZÍCIA|all ČASŤ [--now] [--jobs N] [--no-verify]",
     .check = CheckWrite,
     .synopsis = u"write SÚBOR.ccf POZÍCIA|all ČASŤ [--now] [--jobs N] [--no-verify]",
     .summary = u"zapíše časť konfigurácie (addresses, routing, clock,\n"
                u"logger) do jednotky (alebo do všetkých)",
     .help = WriteHelp,
     .run = RunWrite},
    {.name = u"diff",
     .arguments = ReadArguments,
     .options = CliOptionHost | CliOptionPort | CliOptionJobs,
     .usage = u"diff SÚBOR.ccf POZÍCIA|all [--host H] [--port P] [--jobs N]",
     .check = CheckDiff,
     .synopsis = u"diff SÚBOR.ccf POZÍCIA|all [--host ADRESA] [--port PORT] [--jobs N]",
     .summary = u"porovná jednotku (alebo všetky) so súborom",
     .help = DiffHelp,
     .run = RunDiff},
    {.name = u"erase-log",
     .arguments = EraseLogArguments,
     .synopsis = u"erase-log SÚBOR.ccf POZÍCIA",
     .summary = u"zmaže záznam výkonu v jednotke",
     .help = EraseLogHelp,
     .run = RunEraseLog},
    {.name = u"report",
     .arguments = FileArgument,
     .options = CliOptionPdf,
     .synopsis = u"report SÚBOR.ccf [--pdf VÝSTUP.pdf]",
     .summary = u"vypíše správu o použitých jednotkách",
     .help = ReportHelp,
     .run = RunReport},
    {.name = u"list",
     .arguments = FileArgument,
     .synopsis = u"list SÚBOR.ccf",
     .summary = u"vypíše pozície s IP adresou",
     .help = ListHelp,
     .run = RunList},
    {.name = u"check",
     .arguments = FileArgument,
     .synopsis = u"check SÚBOR.ccf",
     .summary = u"skontroluje lokalitu: adresy, smerovanie, NTP, letný čas",
     .help = CheckHelp,
     .run = RunCheck},
    {.name = u"get",
     .arguments = GetArguments,
     .synopsis = u"get SÚBOR.ccf POZÍCIA[,POZÍCIA...]|all POLE...",
     .summary = u"vypíše hodnoty polí jednotiek zo súboru",
     .help = GetHelp,
     .run = RunGet},
    {.name = u"set",
     .arguments = SetArguments,
     .synopsis = u"set SÚBOR.ccf POZÍCIA[,POZÍCIA...]|all POLE=HODNOTA...",
     .summary = u"nastaví polia jednotiek v súbore",
     .help = SetHelp,
     .run = RunSet},
    {.name = u"export",
     .arguments = FileArgument,
     .options = CliOptionCsv,
     .check = CheckExport,
     .synopsis = u"export SÚBOR.ccf --csv VÝSTUP.csv",
     .summary = u"zapíše polia jednotiek do tabuľky CSV",
     .help = ExportHelp,
     .run = RunExport},
    {.name = u"import",
     .arguments = ImportArguments,
     .synopsis = u"import SÚBOR.ccf VSTUP.csv",
     .summary = u"nastaví polia jednotiek podľa tabuľky CSV",
     .help = ImportHelp,
     .run = RunImport},
    {.name = u"scan",
     .arguments = ScanArguments,
     .options = CliOptionPort | CliOptionAdd,
     .synopsis = u"scan OD[-DO] [--port PORT] [--add SÚBOR.ccf]",
     .summary = u"vyhľadá jednotky v rozsahu IP adries",
     .help = ScanHelp,
     .run = RunScan},
    {.name = u"map",
     .arguments = FileArgument,
     .options = CliOptionDot | CliOptionSvg | CliOptionPng,
     .check = CheckMap,
     .synopsis = u"map SÚBOR.ccf [--dot] [--svg VÝSTUP.svg] [--png VÝSTUP.png]",
     .summary = u"mapa smerovania správ medzi jednotkami",
     .help = MapHelp,
     .run = RunMap},
    {.name = u"history",
     .arguments = HistoryArguments,
     .options = CliOptionShow | CliOptionDiff,
     .check = CheckHistory,
     .synopsis = u"history ADRESA[:PORT] [--show ID] [--diff ID ID]",
     .summary = u"vypíše verzie jednotky z histórie, jednu verziu\n"
                u"alebo rozdiely dvoch verzií",
     .help = HistoryHelp,
     .run = RunHistory},
    {.name = u"restore",
     .arguments = RestoreArguments,
     .options = CliOptionOtherSite,
     .synopsis = u"restore SÚBOR.ccf POZÍCIA ID [--other-site]",
     .summary = u"vráti do pozície časti verzie ID z histórie",
     .help = RestoreHelp,
     .run = RunRestore},
    {.name = u"backup",
     .arguments = FileArgument,
     .options = CliOptionJobs,
     .synopsis = u"backup SÚBOR.ccf [--jobs N]",
     .summary = u"prečíta všetky jednotky súboru do histórie,\n"
                u"súbor nezmení",
     .help = BackupHelp,
     .run = RunBackup},
};

} // namespace

int RunCli(const QStringList &arguments)
{
    const CliRequest request = ParseCliArguments(arguments, Commands);
    if (request.help) {
        Print(stdout, request.command ? request.command->help() : GeneralHelp(Commands));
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
    // Only the drawings need it: the report's PDF and the map's pictures.
    const CliRequest request = ParseCliArguments(arguments, Commands);
    return (request.hasPdf || request.hasSvg || request.hasPng) && !request.help &&
           request.usageError.isEmpty();
}
