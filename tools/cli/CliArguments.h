#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <span>

// What a positional argument of a command is.
enum class CliArgument
{
    File,      // SÚBOR.ccf
    Slot,      // POZÍCIA, 0 to 63
    SlotOrAll, // POZÍCIA or "all"
    Section,   // ČASŤ: addresses, routing, clock or logger
    Addresses, // OD[-DO]: dotted addresses, at most MaxScanAddresses
    Slots,     // POZÍCIA[,POZÍCIA…] or "all"
    CsvFile,   // VSTUP.csv
    // The last argument of a command may stand for one or more: the rest of the line.
    Assignments, // POLE=HODNOTA…, fields of UnitFields()
    Fields,      // POLE…, fields of UnitFields()
    Unit,        // ADRESA[:PORT]: a unit by the address and port it is reached at
    Version,     // ID: a version of the history
};

// The options, as bits of the set a command knows.
enum CliOption : unsigned
{
    CliOptionHost = 1u << 0,       // --host ADRESA
    CliOptionPort = 1u << 1,       // --port PORT
    CliOptionNow = 1u << 2,        // --now
    CliOptionPdf = 1u << 3,        // --pdf VÝSTUP.pdf
    CliOptionJobs = 1u << 4,       // --jobs N
    CliOptionNoVerify = 1u << 5,   // --no-verify
    CliOptionAdd = 1u << 6,        // --add SÚBOR.ccf
    CliOptionCsv = 1u << 7,        // --csv VÝSTUP.csv
    CliOptionDot = 1u << 8,        // --dot
    CliOptionSvg = 1u << 9,        // --svg VÝSTUP.svg
    CliOptionPng = 1u << 10,       // --png VÝSTUP.png
    CliOptionShow = 1u << 11,      // --show ID
    CliOptionDiff = 1u << 12,      // --diff ID ID
    CliOptionHistory = 1u << 13,   // --history CESTA: every command knows it
    CliOptionOtherSite = 1u << 14, // --other-site
};

struct CliCommandSpec;

// A command line taken apart. Checks that need the file (a slot without an address) come later.
struct CliRequest
{
    const CliCommandSpec *command = nullptr; // none: the general help, or a usage error
    bool help = false;
    QString usageError; // not empty: the command line is wrong, in Slovak

    QString file;
    int slot = -1;
    bool allSlots = false; // read, write, diff, get, set: SLOT was "all"
    QList<int> slots;      // get, set: the slots named, each once, in ascending order
    bool hasHost = false;
    QString host;
    bool hasPort = false;
    quint16 port = 0;
    QList<int> writeJobs; // write: the LinkJob of each SECTION named, in the order given
    bool now = false;     // write clock: the computer's date and time
    bool hasPdf = false;
    QString pdf;
    bool hasJobs = false;
    int jobs = 0;           // units served at once
    bool noVerify = false;  // write: no read-back
    bool otherSite = false; // restore: a version of the same address in another site is meant
    bool hasAdd = false;
    QString add; // scan: the file the units found go into
    quint32 scanFrom = 0;
    quint32 scanTo = 0;
    QStringList fields; // get: the fields named; set: the field of each assignment
    QStringList values; // set: the value of each assignment
    bool hasCsv = false;
    QString csv;      // export: the table's file; import: the table read
    bool dot = false; // map: the graph's DOT text on stdout
    bool hasSvg = false;
    QString svg; // map: the picture as SVG
    bool hasPng = false;
    QString png; // map: the picture as PNG
    bool hasHistory = false;
    QString history;           // the history's database instead of the user's
    qint64 version = 0;        // restore: the version's ID
    QList<qint64> shown;       // history --show: one ID; --diff: two
    bool diffVersions = false; // history --diff
};

// One command of the tool: how it is typed, what it takes, how it is described and what runs it.
struct CliCommandSpec
{
    QStringView name; // as typed, "erase-log"
    std::span<const CliArgument> arguments;
    unsigned options = 0; // the CliOption bits it knows
    // The form quoted when arguments are missing or left over, when it differs from the synopsis.
    QStringView usage = {};
    // Rules between its arguments and options: the refusal, or an empty text.
    QString (*check)(const CliRequest &request) = nullptr;
    // Its entry in the general help: the synopsis, and what it does ('\n' between lines).
    QStringView synopsis;
    QStringView summary;
    QString (*help)() = nullptr; // its own help, "--help" after the command
    int (*run)(const CliRequest &request) = nullptr;
};

CliRequest ParseCliArguments(const QStringList &arguments,
                             std::span<const CliCommandSpec> commands);

// --jobs counts units, so it goes with "all" alone: the refusal, or an empty text.
QString CheckJobs(const CliRequest &request);
