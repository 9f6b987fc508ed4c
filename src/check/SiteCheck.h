#pragma once

#include <QList>
#include <QString>

class TControllersConfig;

// The check of a whole site before it goes to the units: the mistakes made in the office that
// would otherwise be found on the ladder (two units at one address, messages sent where no unit
// is, NTP without a server, …). Each rule looks at every slot that holds a unit.

enum class FindingSeverity
{
    Error,   // the units will not work as meant
    Warning, // probably not what was meant
};

struct SiteFinding
{
    FindingSeverity severity = FindingSeverity::Error;
    int slot = 0;
    // The field as UnitFields names it (`mask`, `router_address[2].address`), empty for none.
    QString field;
    // A Slovak sentence naming the units by name and address.
    QString message;
};

// "chyba", "upozornenie".
QString SeverityText(FindingSeverity severity);

// The caption of the page that shows the finding's field ("Adresy a verzia"); the unit list for
// the address and the port the unit is reached at; empty without a field.
QString FindingPage(const SiteFinding &finding);

// Every finding of the site: errors first, then by slot, each slot's in the order of the rules.
QList<SiteFinding> CheckSite(const TControllersConfig &store);

// The slots with at least one error among `findings`.
QList<int> SlotsWithErrors(const QList<SiteFinding> &findings);
