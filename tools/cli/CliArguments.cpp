#include "CliArguments.h"

#include "ControllersConfig.h"
#include "IpAddressText.h"
#include "LinkJob.h"
#include "QuotedValue.h"
#include "UnitBatch.h"
#include "UnitFields.h"
#include "UnitPort.h"
#include "UnitScan.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace {

struct SectionName
{
    QStringView name;
    LinkJob job;
};

constexpr std::array<SectionName, 4> SectionNames = {{
    {u"addresses", JobWriteAddresses},
    {u"routing", JobWriteRouting},
    {u"clock", JobWriteClock},
    {u"logger", JobWriteLogger},
}};

// Decimal digits only: no sign, no blanks, no hexadecimal.
bool DecimalNumber(const QString &text, quint32 limit, quint32 &value)
{
    if (text.isEmpty() || text.size() > 10)
        return false;
    quint64 n = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
        n = n * 10 + quint64(c.unicode() - u'0');
    }
    if (n > limit)
        return false;
    value = quint32(n);
    return true;
}

struct OptionSpec
{
    CliOption option;
    QStringView name;
    bool takesValue;
    // Checks the value and stores it: the refusal, or an empty text. Called once for each value.
    QString (*take)(CliRequest &request, const QString &value);
    int valueCount = 1; // of an option that takes values
};

QString TakeVersionId(CliRequest &request, const QString &value)
{
    quint32 id = 0;
    if (!DecimalNumber(value, std::numeric_limits<qint32>::max(), id) || id == 0)
        return QStringLiteral("%1 nie je číslo verzie z histórie").arg(QuotedValue(value));
    request.shown << qint64(id);
    return QString();
}

constexpr std::array<OptionSpec, 15> Options = {{
    {CliOptionHost, u"--host", true,
     [](CliRequest &request, const QString &value) {
         // An empty text passes the address check but names no unit.
         if (value.isEmpty() || !TControllersConfig::IsValidIpText(value)) {
             return QStringLiteral("%1 nie je platná IP adresa (štyri čísla 0 až 255 "
                                   "oddelené bodkami)")
                 .arg(QuotedValue(value));
         }
         request.hasHost = true;
         request.host = CanonicalIpText(value);
         return QString();
     }},
    {CliOptionPort, u"--port", true,
     [](CliRequest &request, const QString &value) {
         const std::optional<quint16> port = UnitPortFromText(value);
         if (!port)
             return QStringLiteral("%1 nie je platný port (číslo 1 až 65535)")
                 .arg(QuotedValue(value));
         request.hasPort = true;
         request.port = *port;
         return QString();
     }},
    {CliOptionNow, u"--now", false,
     [](CliRequest &request, const QString &) {
         request.now = true;
         return QString();
     }},
    {CliOptionPdf, u"--pdf", true,
     [](CliRequest &request, const QString &value) {
         if (value.isEmpty())
             return QStringLiteral("voľba --pdf potrebuje názov súboru");
         request.hasPdf = true;
         request.pdf = value;
         return QString();
     }},
    {CliOptionJobs, u"--jobs", true,
     [](CliRequest &request, const QString &value) {
         quint32 jobs = 0;
         if (!DecimalNumber(value, MaxBatchParallel, jobs) || jobs == 0) {
             return QStringLiteral("%1 nie je platný počet jednotiek naraz (číslo 1 až %2)")
                 .arg(QuotedValue(value))
                 .arg(MaxBatchParallel);
         }
         request.hasJobs = true;
         request.jobs = int(jobs);
         return QString();
     }},
    {CliOptionNoVerify, u"--no-verify", false,
     [](CliRequest &request, const QString &) {
         request.noVerify = true;
         return QString();
     }},
    {CliOptionOtherSite, u"--other-site", false,
     [](CliRequest &request, const QString &) {
         request.otherSite = true;
         return QString();
     }},
    {CliOptionAdd, u"--add", true,
     [](CliRequest &request, const QString &value) {
         if (value.isEmpty())
             return QStringLiteral("voľba --add potrebuje názov súboru");
         request.hasAdd = true;
         request.add = value;
         return QString();
     }},
    {CliOptionCsv, u"--csv", true,
     [](CliRequest &request, const QString &value) {
         if (value.isEmpty())
             return QStringLiteral("voľba --csv potrebuje názov súboru");
         request.hasCsv = true;
         request.csv = value;
         return QString();
     }},
    {CliOptionDot, u"--dot", false,
     [](CliRequest &request, const QString &) {
         request.dot = true;
         return QString();
     }},
    {CliOptionSvg, u"--svg", true,
     [](CliRequest &request, const QString &value) {
         if (value.isEmpty())
             return QStringLiteral("voľba --svg potrebuje názov súboru");
         request.hasSvg = true;
         request.svg = value;
         return QString();
     }},
    {CliOptionPng, u"--png", true,
     [](CliRequest &request, const QString &value) {
         if (value.isEmpty())
             return QStringLiteral("voľba --png potrebuje názov súboru");
         request.hasPng = true;
         request.png = value;
         return QString();
     }},
    {CliOptionShow, u"--show", true, TakeVersionId},
    {CliOptionDiff, u"--diff", true,
     [](CliRequest &request, const QString &value) {
         request.diffVersions = true;
         return TakeVersionId(request, value);
     },
     2},
    {CliOptionHistory, u"--history", true,
     [](CliRequest &request, const QString &value) {
         if (value.isEmpty())
             return QStringLiteral("voľba --history potrebuje cestu k databáze histórie");
         request.hasHistory = true;
         request.history = value;
         return QString();
     }},
}};

bool TakesTheRest(CliArgument kind)
{
    return kind == CliArgument::Assignments || kind == CliArgument::Fields;
}

// The option of that name among those the command knows.
const OptionSpec *KnownOption(const CliCommandSpec &command, QStringView name)
{
    for (const OptionSpec &option : Options) {
        const unsigned known = command.options | CliOptionHistory;
        if (option.name == name && (known & option.option) != 0)
            return &option;
    }
    return nullptr;
}

class Parser
{
public:
    Parser(const QStringList &arguments, std::span<const CliCommandSpec> commands)
        : arguments(arguments), commands(commands)
    {}

    CliRequest Parse()
    {
        if (arguments.isEmpty())
            return Fail(QStringLiteral("chýba príkaz"));
        const QString &first = arguments.first();
        if (first == u"--help" || first == u"-h") {
            request.help = true;
            return request;
        }
        for (const CliCommandSpec &command : commands) {
            if (first == command.name)
                request.command = &command;
        }
        if (!request.command)
            return Fail(QStringLiteral("neznámy príkaz %1").arg(QuotedValue(first)));

        QStringList positional;
        for (qsizetype i = 1; i < arguments.size(); ++i) {
            QString argument = arguments[i];
            if (argument == u"--help" || argument == u"-h") {
                request.help = true;
                return request;
            }
            if (!argument.startsWith(u'-') || argument == u"-") {
                positional << argument;
                continue;
            }
            QString value;
            bool hasValue = false;
            const qsizetype equals = argument.indexOf(u'=');
            if (argument.startsWith(u"--") && equals > 0) {
                value = argument.mid(equals + 1);
                argument.truncate(equals);
                hasValue = true;
            }
            const OptionSpec *option = KnownOption(*request.command, argument);
            if (!option) {
                return Fail(QStringLiteral("príkaz %1 nepozná voľbu %2")
                                .arg(request.command->name, QuotedValue(argument)));
            }
            if (option->takesValue && !hasValue) {
                if (++i >= arguments.size())
                    return Fail(QStringLiteral("voľba %1 potrebuje hodnotu").arg(argument));
                value = arguments[i];
            } else if (!option->takesValue && hasValue) {
                return Fail(QStringLiteral("voľba %1 nemá hodnotu").arg(argument));
            }
            if (seen.contains(argument))
                return Fail(QStringLiteral("voľba %1 je zadaná dvakrát").arg(argument));
            seen << argument;
            const QString refusal = option->take(request, value);
            if (!refusal.isEmpty())
                return Fail(refusal);
            // "--diff 3 7": the further values follow as arguments of their own.
            for (int more = 1; option->takesValue && more < option->valueCount; ++more) {
                if (++i >= arguments.size() || arguments[i].startsWith(u"--")) {
                    return Fail(QStringLiteral("voľba %1 potrebuje %2 hodnoty")
                                    .arg(argument)
                                    .arg(option->valueCount));
                }
                const QString further = option->take(request, arguments[i]);
                if (!further.isEmpty())
                    return Fail(further);
            }
        }
        Positional(positional);
        return request;
    }

private:
    CliRequest Fail(const QString &text)
    {
        request.usageError = text;
        return request;
    }

    void Positional(const QStringList &values)
    {
        const CliCommandSpec &command = *request.command;
        const QStringView usage = command.usage.isEmpty() ? command.synopsis : command.usage;
        const qsizetype count = qsizetype(command.arguments.size());
        const bool rest = count > 0 && TakesTheRest(command.arguments.back());
        if (values.size() < count) {
            Fail(QStringLiteral("chýbajú argumenty; použitie: lumivar-cli %1").arg(usage));
            return;
        }
        if (values.size() > count && !rest) {
            Fail(QStringLiteral("nadbytočný argument %1; použitie: lumivar-cli %2")
                     .arg(QuotedValue(values[count]), usage));
            return;
        }
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (!Argument(command.arguments[std::size_t(qMin(i, count - 1))], values[i]))
                return;
        }
        if (command.check) {
            const QString refusal = command.check(request);
            if (!refusal.isEmpty())
                Fail(refusal);
        }
    }

    bool Argument(CliArgument kind, const QString &value)
    {
        switch (kind) {
        case CliArgument::File:
            request.file = value;
            return true;
        case CliArgument::Slot:
            return Slot(value, false);
        case CliArgument::SlotOrAll:
            if (value == u"all") {
                request.allSlots = true;
                return true;
            }
            return Slot(value, true);
        case CliArgument::Section:
            // One section, or several separated by commas: "clock,addresses".
            for (const QString &name : value.split(u',')) {
                const auto known =
                    std::find_if(SectionNames.begin(), SectionNames.end(),
                                 [&name](const SectionName &s) { return name == s.name; });
                if (known == SectionNames.end()) {
                    Fail(QStringLiteral("neznáma časť %1; časti sú addresses, routing, clock "
                                        "a logger")
                             .arg(QuotedValue(name)));
                    return false;
                }
                if (!request.writeJobs.contains(known->job))
                    request.writeJobs.append(known->job);
            }
            return true;
        case CliArgument::Addresses:
            return Addresses(value);
        case CliArgument::Slots:
            return Slots(value);
        case CliArgument::CsvFile:
            request.csv = value;
            request.hasCsv = true;
            return true;
        case CliArgument::Assignments: {
            const qsizetype equals = value.indexOf(u'=');
            if (equals <= 0) {
                Fail(QStringLiteral("%1 nie je priradenie POLE=HODNOTA").arg(QuotedValue(value)));
                return false;
            }
            if (!Field(value.left(equals)))
                return false;
            request.values << value.mid(equals + 1);
            return true;
        }
        case CliArgument::Fields:
            return Field(value);
        case CliArgument::Unit:
            return Unit(value);
        case CliArgument::Version: {
            const QString refusal = TakeVersionId(request, value);
            if (!refusal.isEmpty()) {
                Fail(refusal);
                return false;
            }
            request.version = request.shown.takeLast();
            return true;
        }
        }
        return false;
    }

    // ADRESA[:PORT]; the unit's usual port when none is given.
    bool Unit(const QString &text)
    {
        const qsizetype colon = text.indexOf(u':');
        const QString address = colon < 0 ? text : text.left(colon);
        if (address.isEmpty() || !TControllersConfig::IsValidIpText(address)) {
            Fail(QStringLiteral("%1 nie je IP adresa jednotky s portom alebo bez neho "
                                "(napr. 192.168.1.10:50000)")
                     .arg(QuotedValue(text)));
            return false;
        }
        std::optional<quint16> port = DefaultUnitPort;
        if (colon >= 0)
            port = UnitPortFromText(QStringView(text).mid(colon + 1));
        if (!port) {
            Fail(QStringLiteral("%1 nie je platný port (číslo 1 až 65535)")
                     .arg(QuotedValue(text.mid(colon + 1))));
            return false;
        }
        request.host = CanonicalIpText(address);
        request.port = *port;
        return true;
    }

    bool Field(const QString &name)
    {
        if (!FindUnitField(name)) {
            Fail(QStringLiteral("neznáme pole %1").arg(QuotedValue(name)));
            return false;
        }
        request.fields << name;
        return true;
    }

    bool Slots(const QString &text)
    {
        if (text == u"all") {
            request.allSlots = true;
            return true;
        }
        for (const QString &part : text.split(u',')) {
            quint32 slot = 0;
            if (!DecimalNumber(part, TControllersConfig::SlotCount - 1, slot)) {
                Fail(QStringLiteral("%1 nie je pozícia ani zoznam pozícií (0 až 63, oddelené "
                                    "čiarkami, alebo all)")
                         .arg(QuotedValue(text)));
                return false;
            }
            if (!request.slots.contains(int(slot)))
                request.slots << int(slot);
        }
        std::sort(request.slots.begin(), request.slots.end());
        request.slot = request.slots.first();
        return true;
    }

    bool Addresses(const QString &text)
    {
        const std::optional<ScanRange> range = ParseScanRange(text);
        if (!range) {
            Fail(QStringLiteral("%1 nie je rozsah adries (OD alebo OD-DO, IP adresy ako "
                                "192.168.1.10, OD nie je za DO)")
                     .arg(QuotedValue(text)));
            return false;
        }
        if (range->Count() > MaxScanAddresses) {
            Fail(QStringLiteral("rozsah %1 má %2 adries, naraz sa dá prehľadať najviac %3")
                     .arg(QuotedValue(text))
                     .arg(range->Count())
                     .arg(MaxScanAddresses));
            return false;
        }
        request.scanFrom = range->from;
        request.scanTo = range->to;
        return true;
    }

    bool Slot(const QString &text, bool allAllowed)
    {
        quint32 slot = 0;
        if (!DecimalNumber(text, TControllersConfig::SlotCount - 1, slot)) {
            Fail(
                allAllowed
                    ? QStringLiteral("%1 nie je pozícia (0 až 63 alebo all)").arg(QuotedValue(text))
                    : QStringLiteral("%1 nie je pozícia (0 až 63)").arg(QuotedValue(text)));
            return false;
        }
        request.slot = int(slot);
        return true;
    }

    const QStringList &arguments;
    std::span<const CliCommandSpec> commands;
    CliRequest request;
    QStringList seen;
};

} // namespace

CliRequest ParseCliArguments(const QStringList &arguments, std::span<const CliCommandSpec> commands)
{
    return Parser(arguments, commands).Parse();
}

QString CheckJobs(const CliRequest &request)
{
    if (request.hasJobs && !request.allSlots)
        return QStringLiteral("voľba --jobs patrí len k pozícii all");
    return QString();
}
