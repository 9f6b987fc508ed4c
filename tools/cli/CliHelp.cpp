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
                          "diff vracia 1, keď sa jednotka líši, a 3, keď je nedostupná;\n"
                          "check vracia 1, keď má lokalita chybu;\n"
                          "set a import vracajú 2 aj pri odmietnutej hodnote.\n");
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
        "Použitie: lumivar-cli write SÚBOR.ccf POZÍCIA ČASŤ[,ČASŤ...] [--now] [--no-verify]\n"
        "          lumivar-cli write SÚBOR.ccf all ČASŤ[,ČASŤ...] [--now] [--jobs N]\n"
        "                                                       [--no-verify]\n"
        "\n"
        "Zapíše časť konfigurácie pozície POZÍCIA (0 až 63) do jej riadiacej jednotky;\n"
        "viac častí oddelených čiarkami sa zapíše v danom poradí (ak sa jedna\n"
        "nezapíše, ďalšie sa do jednotky nepošlú). Súbor sa nemení. ČASŤ je jedna z:\n"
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

QString CheckHelp()
{
    return QStringLiteral(
        "Použitie: lumivar-cli check SÚBOR.ccf\n"
        "\n"
        "Skontroluje všetky jednotky súboru naraz, ako „Skontrolovať lokalitu“ v okne:\n"
        "adresy a siete jednotiek, tabuľky riadiacich jednotiek a smerovanie, NTP server\n"
        "a pravidlá letného času. Za každé zistenie vypíše jeden riadok; polia oddeľuje\n"
        "tabulátor: závažnosť (chyba alebo upozornenie), pozícia, pole (ako ho menujú\n"
        "get a set, alebo prázdne), správa. Chyby idú pred upozorneniami, potom podľa\n"
        "pozície.\n"
        "\n"
        "  -h, --help  tento popis\n"
        "\n"
        "Návratový kód: 0 bez chyby (upozornenia môžu byť), 1 lokalita má chybu, 2 chybné\n"
        "použitie alebo súbor, ktorý sa nedá načítať.\n");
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

QString GetHelp()
{
    return QStringLiteral(
        "Použitie: lumivar-cli get SÚBOR.ccf POZÍCIA[,POZÍCIA...]|all POLE...\n"
        "\n"
        "Vypíše hodnoty polí riadiacich jednotiek v pozíciách POZÍCIA (0 až 63, viac\n"
        "pozícií oddelených čiarkami) tak, ako ich zapisuje súbor .ccf. Za každú pozíciu\n"
        "vypíše jeden riadok; polia oddeľuje tabulátor: pozícia, potom hodnota každého\n"
        "poľa v poradí, v akom sú polia zadané (pri jednom poli teda pozícia a hodnota).\n"
        "S pozíciou all vypíše všetky pozície s IP adresou; pomenovaná pozícia bez IP\n"
        "adresy jednotky sa odmietne. Súbor sa nemení.\n"
        "\n"
        "Polia sa volajú ako v súbore .ccf a vo výpise diff (zoznam v „lumivar-cli set\n"
        "--help“). Časové pásmo je uložený počet minút (UTC+2 je -120), áno a nie sú\n"
        "1 a 0.\n"
        "\n"
        "  -h, --help  tento popis\n"
        "\n"
        "Návratový kód: 0 hotovo, 2 chybné použitie, neznáme pole, pozícia bez jednotky\n"
        "alebo súbor, ktorý sa nedá načítať.\n");
}

QString SetHelp()
{
    return QStringLiteral(
        "Použitie: lumivar-cli set SÚBOR.ccf POZÍCIA[,POZÍCIA...]|all POLE=HODNOTA...\n"
        "\n"
        "Nastaví polia riadiacich jednotiek v pozíciách POZÍCIA (0 až 63, viac pozícií\n"
        "oddelených čiarkami) a súbor uloží; s pozíciou all v každej pozícii s IP\n"
        "adresou. Pomenovaná pozícia bez IP adresy jednotky sa odmietne. Jednotky sa\n"
        "nemenia: zmenené časti do nich zapíše „lumivar-cli write“.\n"
        "\n"
        "Hodnoty sa kontrolujú tak ako v okne programu. Ak sa niektorá hodnota odmietne\n"
        "alebo pole neexistuje, nezmení sa nič a vypíše sa jeden riadok s dôvodom.\n"
        "Inak sa za každé zmenené pole vypíše riadok; polia oddeľuje tabulátor:\n"
        "pozícia, pole, pôvodná hodnota, nová hodnota. Nová vlastná adresa jednotky\n"
        "(cu_ip_addr) premenuje odkazy na ňu v tabuľkách ostatných jednotiek; aj tie\n"
        "sa vypíšu. Ak sa nič nezmení, nevypíše sa nič a súbor sa nezapíše.\n"
        "\n"
        "Polia sa volajú ako v súbore .ccf a vo výpise diff:\n"
        "  location              názov jednotky (najviac 31 znakov)\n"
        "  cu_ip_addr, mask, gateway, dns, dns2\n"
        "                        adresy jednotky (IP adresa, napr. 192.168.1.10,\n"
        "                        alebo prázdne)\n"
        "  ip_address, ip_port   adresa a port, na ktorých sa jednotka pripája\n"
        "  server_enebled        synchronizácia s NTP serverom (1, 0, áno, nie)\n"
        "  server_name           NTP server (najviac 31 znakov)\n"
        "  time_zone             časové pásmo: UTC+2, UTC+2:00, UTC-2:30 alebo uložený\n"
        "                        počet minút (UTC+2 je -120); najviac 12:55, po 5 min.\n"
        "  dst_dlt_change        automatický prechod na letný čas (1, 0, áno, nie)\n"
        "  dlt_begin.year, dlt_end.year\n"
        "                        rok letného času: 0 (každý rok) alebo 2015 až 2100\n"
        "  dlt_begin.month, .day, .weekday, .hour, .minute (aj dlt_end.…)\n"
        "                        začiatok a koniec letného času: mesiac 1 až 12, poradie\n"
        "                        dňa v mesiaci 1 až 5, deň v týždni 0 (nedeľa) až 6,\n"
        "                        hodina 0 až 23, minúta 0 až 55 po 5\n"
        "  active                zaznamenávanie príkonu (1, 0, áno, nie)\n"
        "  max_powers[0] až max_powers[63]\n"
        "                        inštalovaný príkon svietidla, 0 až 65535\n"
        "  router_routes[0] až router_routes[80]\n"
        "                        komu jednotka posiela správu: bit n pre riadiacu\n"
        "                        jednotku n tabuľky (meniť sa dajú len bity vybraných)\n"
        "Ostatné polia (version_major, version_minor, hostname, dali_address,\n"
        "day_light_offset, router_address[k].address, .port, .index, router_routes[81]\n"
        "až [144]) sa dajú „nastaviť“ len na hodnotu, ktorú majú.\n"
        "\n"
        "  -h, --help  tento popis\n"
        "\n"
        "Návratový kód: 0 nastavené (aj keď sa nič nezmenilo), 2 chybné použitie,\n"
        "neznáme pole, odmietnutá hodnota, pozícia bez jednotky alebo súbor, ktorý sa\n"
        "nedá načítať alebo uložiť.\n");
}

QString ExportHelp()
{
    return QStringLiteral(
        "Použitie: lumivar-cli export SÚBOR.ccf --csv VÝSTUP.csv\n"
        "\n"
        "Zapíše polia riadiacich jednotiek do tabuľky CSV, ktorú otvorí tabuľkový\n"
        "editor: UTF-8, polia oddelené čiarkou, pole s čiarkou, úvodzovkami, koncom\n"
        "riadka alebo medzerami na okraji v úvodzovkách (úvodzovky v ňom zdvojené).\n"
        "Prvý riadok sú názvy stĺpcov: slot (pozícia), potom polia tak, ako sa volajú\n"
        "pri get a set; najprv location, ip_address, ip_port, cu_ip_addr, mask,\n"
        "gateway, dns, version_major, version_minor, server_enebled, server_name,\n"
        "time_zone, dst_dlt_change, active, potom ostatné v poradí súboru .ccf. Za\n"
        "každú pozíciu s IP adresou nasleduje jeden riadok s hodnotami ako pri get.\n"
        "Súbor .ccf sa nemení.\n"
        "\n"
        "  --csv VÝSTUP.csv  súbor tabuľky (prepíše sa)\n"
        "  -h, --help        tento popis\n"
        "\n"
        "Návratový kód: 0 zapísané, 2 chybné použitie alebo súbor, ktorý sa nedá\n"
        "načítať alebo zapísať.\n");
}

QString ImportHelp()
{
    return QStringLiteral(
        "Použitie: lumivar-cli import SÚBOR.ccf VSTUP.csv\n"
        "\n"
        "Nastaví polia riadiacich jednotiek podľa tabuľky CSV, ako ju zapíše export\n"
        "(UTF-8, polia oddelené čiarkou): každý riadok nastaví jednotke v pozícii zo\n"
        "stĺpca slot polia všetkých stĺpcov tabuľky; polia bez stĺpca sa nemenia.\n"
        "Stĺpec poľa, ktoré sa nedá nastaviť (napríklad verzia firmvéru), sa prejde,\n"
        "ak sa jeho hodnota nezmenila, inak sa odmietne. Stĺpec, ktorý nie je pole\n"
        "jednotky, sa odmietne.\n"
        "\n"
        "Hodnoty sa kontrolujú a vypisujú ako pri set (pozri „lumivar-cli set --help“):\n"
        "ak sa niektorá odmietne, nezmení sa nič a vypíše sa jeden riadok s riadkom\n"
        "a stĺpcom tabuľky; inak sa za každé zmenené pole vypíše riadok (pozícia,\n"
        "pole, pôvodná hodnota, nová hodnota) a súbor sa uloží.\n"
        "\n"
        "  -h, --help  tento popis\n"
        "\n"
        "Návratový kód: 0 nastavené (aj keď sa nič nezmenilo), 2 chybné použitie,\n"
        "chybná tabuľka, odmietnutá hodnota, pozícia bez jednotky alebo súbor, ktorý\n"
        "sa nedá načítať alebo uložiť.\n");
}

QString MapHelp()
{
    return QStringLiteral(
        "Použitie: lumivar-cli map SÚBOR.ccf [--dot] [--svg VÝSTUP.svg] [--png VÝSTUP.png]\n"
        "\n"
        "Mapa smerovania: komu posiela správy ktorá riadiaca jednotka súboru (každá\n"
        "pozícia s IP adresou). Každá jednotka je uzol s názvom a vlastnou adresou,\n"
        "každá použitá položka tabuľky riadiacich jednotiek šípka k jednotke s tou\n"
        "adresou, označená počtom správ, ktoré jej jednotka posiela (A ALL, GA 00 až\n"
        "GA 15, A 00 až A 63). Šípka na adresu, ktorú nemá žiadna jednotka súboru,\n"
        "končí v červenom uzle s touto adresou. Súbor sa nemení.\n"
        "\n"
        "  --dot              vypíše mapu v jazyku DOT programu Graphviz\n"
        "  --svg VÝSTUP.svg   vykreslí mapu ako v okne programu do súboru SVG\n"
        "  --png VÝSTUP.png   vykreslí mapu ako v okne programu do súboru PNG\n"
        "  -h, --help         tento popis\n"
        "\n"
        "Návratový kód: 0 hotovo, 2 chybné použitie alebo súbor, ktorý sa nedá\n"
        "načítať alebo zapísať.\n");
}

QString HistoryHelp()
{
    return QStringLiteral(
               "Použitie: lumivar-cli history ADRESA[:PORT] [--show ID] [--diff ID ID]\n"
               "\n"
               "Vypíše verzie jednotky, ktorá sa pripája na ADRESA a PORT (predvolene %1),\n"
               "z histórie, najnovšiu prvú: číslo verzie, čas (ISO 8601), druh (Čítanie,\n"
               "Pred zápisom, Zápis), časti, počet polí zmenených oproti predošlému stavu,\n"
               "identita jednotky v jej súbore .ccf (jednotky s rovnakou adresou z rôznych\n"
               "lokalít majú rôznu, verzie zaznamenané bez nej prázdnu) a súbor lokality;\n"
               "polia oddeľuje tabulátor. História zaznamená každé čítanie a každý overený\n"
               "zápis jednotky (okno aj lumivar-cli read, write a backup) a pred zápisom to,\n"
               "čo jednotka mala; stav zhodný s predošlým novú verziu nepridá.\n"
               "\n"
               "  --show ID        vypíše polia verzie ID: pole (ako ho menuje súbor .ccf),\n"
               "                   hodnota\n"
               "  --diff ID ID     vypíše polia, v ktorých sa dve verzie líšia: pole, hodnota\n"
               "                   v prvej, hodnota v druhej (prázdna, ak verzia pole nemá)\n"
               "  --history CESTA  iná databáza histórie (každý príkaz pozná túto voľbu)\n"
               "  -h, --help       tento popis\n"
               "\n"
               "Databáza je v priečinku údajov používateľa (lumivar/history.sqlite).\n"
               "Návratový kód: 0 vypísané, 2 chybné použitie, verzia inej jednotky alebo\n"
               "história, ktorá sa nedá prečítať.\n")
        .arg(DefaultUnitPort);
}

QString RestoreHelp()
{
    return QStringLiteral(
        "Použitie: lumivar-cli restore SÚBOR.ccf POZÍCIA ID [--other-site]\n"
        "\n"
        "Vráti do pozície POZÍCIA súboru časti konfigurácie, ktoré verzia ID histórie\n"
        "jednotky obsahuje (pozri lumivar-cli history), všetky alebo žiadnu, a súbor\n"
        "uloží. Verzia musí byť z jednotky na IP adrese a porte pozície a z tejto\n"
        "lokality. Do jednotky ich potom zapíše lumivar-cli write.\n"
        "\n"
        "  --other-site     vráti aj verziu jednotky s rovnakou adresou z inej lokality\n"
        "                   (alebo zaznamenanú bez lokality)\n"
        "  --history CESTA  iná databáza histórie\n"
        "  -h, --help       tento popis\n"
        "\n"
        "Návratový kód: 0 vrátené, 2 chybné použitie, verzia inej jednotky alebo inej\n"
        "lokality, alebo súbor, ktorý sa nedá načítať alebo uložiť.\n");
}

QString BackupHelp()
{
    return QStringLiteral(
        "Použitie: lumivar-cli backup SÚBOR.ccf [--jobs N]\n"
        "\n"
        "Prečíta všetky jednotky súboru (pozície s IP adresou) do histórie; súbor\n"
        "nezmení. Je určený na pravidelnú, napríklad nočnú, zálohu.\n"
        "\n"
        "  --jobs N         najviac N jednotiek naraz (1 až 64, predvolene 64)\n"
        "  --history CESTA  iná databáza histórie\n"
        "  -h, --help       tento popis\n"
        "\n"
        "Návratový kód: 0 prečítané všetky, 1 niektorá jednotka je nedostupná,\n"
        "neodpovedá alebo prerušila spojenie, 2 chybné použitie alebo súbor, ktorý sa\n"
        "nedá načítať.\n");
}
