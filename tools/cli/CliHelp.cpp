#include "CliHelp.h"

#include "CliArguments.h"
#include "UnitPort.h"

QString GeneralHelp(std::span<const CliCommandSpec> commands)
{
    // A command's summary starts in this column, on the synopsis' line when there is room.
    constexpr qsizetype SummaryColumn = 23;
    const QString indent(SummaryColumn, u' ');
    QString entries;
    for (const CliCommandSpec &command : commands) {
        QString entry = QStringLiteral("  ") + command.synopsis;
        entry = entry.size() < SummaryColumn ? entry.leftJustified(SummaryColumn)
                                             : entry + u'\n' + indent;
        entry += command.summary.toString().replace(u'\n', u'\n' + indent);
        entries += entry + u'\n';
    }
    return QStringLiteral("Použitie: lumivar-cli PRÍKAZ ARGUMENTY...\n"
                          "\n"
                          "Konfigurácia riadiacich jednotiek Lumivar z príkazového riadku, nad "
                          "súbormi .ccf.\n"
                          "\n"
                          "Príkazy:\n") +
           entries +
           QStringLiteral("\n"
                          "„lumivar-cli PRÍKAZ --help“ opíše príkaz.\n"
                          "Návratový kód: 0 úspech, 1 jednotka je nedostupná, neodpovedá alebo "
                          "prerušila\n"
                          "spojenie, 2 chybné použitie alebo súbor, ktorý sa nedá načítať alebo "
                          "zapísať;\n"
                          "diff vracia 1, keď sa jednotka líši, a 3, keď je nedostupná.\n");
}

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
        "S pozíciou all sa prečítajú všetky pozície s IP adresou, najviac 64 jednotiek\n"
        "naraz; uložia sa tie, ktoré sa prečítali, a každá chyba sa vypíše. Súbor\n"
        "potom vyzerá tak, ako keby sa jednotky čítali jedna po druhej.\n"
        "\n"
        "  --host ADRESA   IP adresa jednotky (napr. 192.168.1.10)\n"
        "  --port PORT     TCP port jednotky (1 až 65535)\n"
        "  --jobs N        pri all najviac N jednotiek naraz (1 až 64, predvolene 64)\n"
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
        "64 jednotiek naraz; každá jednotka, do ktorej sa nezapísala, sa vypíše na\n"
        "samostatnom riadku.\n"
        "\n"
        "Súbor neobsahuje dátum ani čas hodín: časť clock bez --now pošle jednotke\n"
        "nenastavený dátum (jednotka si ponechá svoj) a čas 00:00:00.\n"
        "\n"
        "Po zápise sa časť z jednotky prečíta cez nové spojenie (na tej istej adrese\n"
        "a porte) a porovná so súborom; rozdielne polia sa vypíšu, každé na samostatnom\n"
        "riadku. Po zápise s --now sa porovná aj dátum a čas hodín (s odchýlkou\n"
        "najviac o čas, ktorý odvtedy uplynul, a 2 s). Ak jednotka po zápise adries\n"
        "dostala novú vlastnú adresu a na pôvodnej už nie je, zápis sa neoverí\n"
        "a vypíše sa poznámka.\n"
        "\n"
        "  --now        pri časti clock pošle dátum a čas tohto počítača (pri all\n"
        "               každej jednotke v okamihu, keď sa začne jej zápis)\n"
        "  --jobs N     pri all najviac N jednotiek naraz (1 až 64, predvolene 64)\n"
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
        "          lumivar-cli diff SÚBOR.ccf all [--jobs N]\n"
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
        "s IP adresou, najviac 64 jednotiek naraz; riadky sa vypíšu po pozíciách.\n"
        "\n"
        "  --host ADRESA   IP adresa jednotky (napr. 192.168.1.10)\n"
        "  --port PORT     TCP port jednotky (1 až 65535)\n"
        "  --jobs N        pri all najviac N jednotiek naraz (1 až 64, predvolene 64)\n"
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
