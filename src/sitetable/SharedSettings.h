#pragma once

#include "ControllerRecord.h"
#include "SiteModel.h"

#include <QList>
#include <QString>

#include <optional>

// What "Nastaviť pre vybrané" sets in many units at once: the settings a site's units share.
// Each is set only when given; the unit's name and its own address are never among them.
struct SharedSettings
{
    // "Nastavenie dátumu a času"
    std::optional<bool> ntpEnabled;
    std::optional<QString> ntpServer;
    std::optional<qint32> timeZone; // as the unit stores it: UTC + 2:00 is -120
    std::optional<bool> automaticSummerTime;
    // Both rules with their year (0: every year).
    std::optional<TransitionRule> summerTimeBegin;
    std::optional<TransitionRule> summerTimeEnd;
    // "Adresy a verzia", under "TCP/IP"
    std::optional<QString> mask;
    std::optional<QString> gateway;
    std::optional<QString> dns;
    std::optional<QString> dns2;
    // "Zaznamenávanie príkonu"
    std::optional<bool> logging;
    // The powers of the luminaires from luminaire 0 on; one value is every luminaire's.
    std::optional<QList<quint16>> powers;

    bool IsEmpty() const;
};

struct SharedSettingsResult
{
    QList<int> changed;                  // the slots whose unit changed, in the order given
    std::optional<FieldRefusal> refusal; // set: nothing changed
};
// Sets what `settings` give in the units of `slots` (a slot without a unit is left out) through
// the site, which checks every value by its field's rule and marks in each unit the sections
// whose values changed to be written; a value the unit has already changes nothing. The caller
// makes sure no job uses the site.
SharedSettingsResult SetInUnits(SiteModel &site, const QList<int> &slots,
                                const SharedSettings &settings);

// What the user is told afterwards: "Nastavenia sa zmenili v 64 riadiacich jednotkách."
QString UnitsChangedMessage(int changed);
