#include "CliArguments.h"

#include "ControllersConfig.h"
#include "LinkJob.h"

#include <array>
#include <utility>

namespace {

struct CommandName
{
    CliCommand command;
    QStringView name;
};

constexpr std::array<CommandName, 5> CommandNames = {{
    {CliCommand::Read, u"read"},
    {CliCommand::Write, u"write"},
    {CliCommand::EraseLog, u"erase-log"},
    {CliCommand::Report, u"report"},
    {CliCommand::List, u"list"},
}};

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

// Options that take a value, and the commands that know them.
bool TakesValue(QStringView option)
{
    return option == u"--host" || option == u"--port" || option == u"--pdf";
}

bool Knows(CliCommand command, QStringView option)
{
    switch (command) {
    case CliCommand::Read:
        return option == u"--host" || option == u"--port";
    case CliCommand::Write:
        return option == u"--now";
    case CliCommand::Report:
        return option == u"--pdf";
    default:
        return false;
    }
}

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

class Parser
{
public:
    explicit Parser(const QStringList &arguments) : arguments(arguments) {}

    CliRequest Parse()
    {
        if (arguments.isEmpty())
            return Fail(QStringLiteral("chýba príkaz"));
        const QString &first = arguments.first();
        if (first == u"--help" || first == u"-h") {
            request.help = true;
            return request;
        }
        for (const CommandName &c : CommandNames) {
            if (first == c.name)
                request.command = c.command;
        }
        if (request.command == CliCommand::None)
            return Fail(QStringLiteral("neznámy príkaz „%1“").arg(first));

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
            if (!Knows(request.command, argument)) {
                return Fail(QStringLiteral("príkaz %1 nepozná voľbu „%2“")
                                .arg(CliCommandName(request.command), argument));
            }
            if (TakesValue(argument) && !hasValue) {
                if (++i >= arguments.size())
                    return Fail(QStringLiteral("voľba %1 potrebuje hodnotu").arg(argument));
                value = arguments[i];
            } else if (!TakesValue(argument) && hasValue) {
                return Fail(QStringLiteral("voľba %1 nemá hodnotu").arg(argument));
            }
            if (seen.contains(argument))
                return Fail(QStringLiteral("voľba %1 je zadaná dvakrát").arg(argument));
            seen << argument;
            if (!Option(argument, value))
                return request;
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

    bool Option(const QString &option, const QString &value)
    {
        if (option == u"--host") {
            // An empty text passes the address check but names no unit.
            if (value.isEmpty() || !TControllersConfig::IsValidIpText(value)) {
                Fail(QStringLiteral("„%1“ nie je platná IP adresa (štyri čísla 0 až 255 "
                                    "oddelené bodkami)")
                         .arg(value));
                return false;
            }
            request.hasHost = true;
            request.host = value;
        } else if (option == u"--port") {
            quint32 port = 0;
            if (!DecimalNumber(value, 65535, port)) {
                Fail(QStringLiteral("„%1“ nie je platný port (číslo 0 až 65535)").arg(value));
                return false;
            }
            request.hasPort = true;
            request.port = quint16(port);
        } else if (option == u"--now") {
            request.now = true;
        } else if (option == u"--pdf") {
            if (value.isEmpty()) {
                Fail(QStringLiteral("voľba --pdf potrebuje názov súboru"));
                return false;
            }
            request.hasPdf = true;
            request.pdf = value;
        }
        return true;
    }

    void Positional(const QStringList &values)
    {
        const auto expect = [&](qsizetype count, const QString &form) {
            if (values.size() < count) {
                Fail(QStringLiteral("chýbajú argumenty; použitie: lumivar-cli %1").arg(form));
                return false;
            }
            if (values.size() > count) {
                Fail(QStringLiteral("nadbytočný argument „%1“; použitie: lumivar-cli %2")
                         .arg(values[count], form));
                return false;
            }
            return true;
        };

        switch (request.command) {
        case CliCommand::Read:
            if (!expect(2, QStringLiteral("read SÚBOR.ccf POZÍCIA|all [--host H] [--port P]")))
                return;
            request.file = values[0];
            if (values[1] == u"all") {
                request.allSlots = true;
                if (request.hasHost || request.hasPort)
                    Fail(QStringLiteral("pri čítaní všetkých pozícií (all) sa --host ani --port "
                                        "nezadáva; každá jednotka sa číta na svojej adrese"));
                return;
            }
            Slot(values[1], true);
            return;
        case CliCommand::Write:
            if (!expect(3, QStringLiteral("write SÚBOR.ccf POZÍCIA ČASŤ [--now]")))
                return;
            request.file = values[0];
            if (!Slot(values[1], false))
                return;
            for (const SectionName &s : SectionNames) {
                if (values[2] == s.name)
                    request.job = s.job;
            }
            if (request.job == 0) {
                Fail(QStringLiteral("neznáma časť „%1“; časti sú addresses, routing, clock a "
                                    "logger")
                         .arg(values[2]));
                return;
            }
            if (request.now && request.job != JobWriteClock)
                Fail(QStringLiteral("voľba --now patrí len k časti clock"));
            return;
        case CliCommand::EraseLog:
            if (expect(2, QStringLiteral("erase-log SÚBOR.ccf POZÍCIA"))) {
                request.file = values[0];
                Slot(values[1], false);
            }
            return;
        case CliCommand::Report:
            if (expect(1, QStringLiteral("report SÚBOR.ccf [--pdf VÝSTUP.pdf]")))
                request.file = values[0];
            return;
        case CliCommand::List:
            if (expect(1, QStringLiteral("list SÚBOR.ccf")))
                request.file = values[0];
            return;
        case CliCommand::None:
            return;
        }
    }

    bool Slot(const QString &text, bool allowed)
    {
        quint32 slot = 0;
        if (!DecimalNumber(text, TControllersConfig::SlotCount - 1, slot)) {
            Fail(allowed ? QStringLiteral("„%1“ nie je pozícia (0 až 63 alebo all)").arg(text)
                         : QStringLiteral("„%1“ nie je pozícia (0 až 63)").arg(text));
            return false;
        }
        request.slot = int(slot);
        return true;
    }

    const QStringList &arguments;
    CliRequest request;
    QStringList seen;
};

} // namespace

CliRequest ParseCliArguments(const QStringList &arguments)
{
    return Parser(arguments).Parse();
}

QString CliCommandName(CliCommand command)
{
    for (const CommandName &c : CommandNames) {
        if (c.command == command)
            return c.name.toString();
    }
    return QString();
}

QString CliHelpText(CliCommand command)
{
    switch (command) {
    case CliCommand::Read:
        return QStringLiteral(
            "Použitie: lumivar-cli read SÚBOR.ccf POZÍCIA [--host ADRESA] [--port PORT]\n"
            "          lumivar-cli read SÚBOR.ccf all\n"
            "\n"
            "Prečíta celú konfiguráciu riadiacej jednotky v pozícii POZÍCIA (0 až 63) súboru\n"
            "a súbor uloží. Ak súbor neexistuje, vytvorí sa so 64 prázdnymi pozíciami.\n"
            "Jednotka sa číta na IP adrese a porte uložených v pozícii; --host a --port\n"
            "ich nahradia a uložia sa do pozície. Ak jednotka ohlási novú vlastnú adresu,\n"
            "odkazy na ňu v tabuľkách ostatných jednotiek sa premenujú.\n"
            "\n"
            "S pozíciou all sa prečítajú všetky pozície s IP adresou, najviac 8 jednotiek\n"
            "naraz; uložia sa tie, ktoré sa prečítali, a každá chyba sa vypíše.\n"
            "\n"
            "  --host ADRESA   IP adresa jednotky (napr. 192.168.1.10)\n"
            "  --port PORT     TCP port jednotky (0 až 65535)\n"
            "  -h, --help      tento popis\n"
            "\n"
            "Návratový kód: 0 prečítané, 1 jednotka je nedostupná, neodpovedá alebo\n"
            "prerušila spojenie (pri jednej pozícii sa súbor nezmení), 2 chybné použitie\n"
            "alebo súbor, ktorý sa nedá načítať alebo uložiť.\n");
    case CliCommand::Write:
        return QStringLiteral(
            "Použitie: lumivar-cli write SÚBOR.ccf POZÍCIA ČASŤ [--now]\n"
            "\n"
            "Zapíše jednu časť konfigurácie pozície POZÍCIA (0 až 63) do jej riadiacej\n"
            "jednotky. Súbor sa nemení. ČASŤ je jedna z:\n"
            "  addresses   adresy ethernet a DALI, názov jednotky\n"
            "  routing     riadiace jednotky a smerovacia tabuľka\n"
            "  clock       nastavenie a synchronizácia hodín, dátum a čas\n"
            "  logger      nastavenie zaznamenávania výkonu\n"
            "\n"
            "Súbor neobsahuje dátum ani čas hodín: časť clock bez --now pošle jednotke\n"
            "nenastavený dátum (jednotka si ponechá svoj) a čas 00:00:00.\n"
            "\n"
            "  --now       pri časti clock pošle dátum a čas tohto počítača\n"
            "  -h, --help  tento popis\n"
            "\n"
            "Návratový kód: 0 zapísané, 1 jednotka je nedostupná, neodpovedá alebo\n"
            "prerušila spojenie, 2 chybné použitie alebo súbor, ktorý sa nedá načítať.\n");
    case CliCommand::EraseLog:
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
    case CliCommand::Report:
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
    case CliCommand::List:
        return QStringLiteral(
            "Použitie: lumivar-cli list SÚBOR.ccf\n"
            "\n"
            "Vypíše jeden riadok za každú pozíciu s IP adresou; polia oddeľuje tabulátor:\n"
            "pozícia, adresa:port, vlastná adresa jednotky, názov.\n"
            "\n"
            "  -h, --help  tento popis\n"
            "\n"
            "Návratový kód: 0 hotovo, 2 chybné použitie alebo súbor, ktorý sa nedá načítať.\n");
    case CliCommand::None:
        break;
    }
    return QStringLiteral(
        "Použitie: lumivar-cli PRÍKAZ ARGUMENTY...\n"
        "\n"
        "Konfigurácia riadiacich jednotiek Lumivar z príkazového riadku, nad súbormi .ccf.\n"
        "\n"
        "Príkazy:\n"
        "  read SÚBOR.ccf POZÍCIA|all [--host ADRESA] [--port PORT]\n"
        "                       prečíta jednotku (alebo všetky) do súboru\n"
        "  write SÚBOR.ccf POZÍCIA ČASŤ [--now]\n"
        "                       zapíše časť konfigurácie (addresses, routing, clock,\n"
        "                       logger) do jednotky\n"
        "  erase-log SÚBOR.ccf POZÍCIA\n"
        "                       zmaže záznam výkonu v jednotke\n"
        "  report SÚBOR.ccf [--pdf VÝSTUP.pdf]\n"
        "                       vypíše správu o použitých jednotkách\n"
        "  list SÚBOR.ccf       vypíše pozície s IP adresou\n"
        "\n"
        "„lumivar-cli PRÍKAZ --help“ opíše príkaz.\n"
        "Návratový kód: 0 úspech, 1 jednotka je nedostupná, neodpovedá alebo prerušila\n"
        "spojenie, 2 chybné použitie alebo súbor, ktorý sa nedá načítať alebo zapísať.\n");
}
