/*
 * Turns one set of optional settings into field assignments for many units and hands them to the
 * site in a single call. The given settings are first flattened into pairs of field name and text,
 * and that list is repeated for each accepted slot, so the units all get the same values. What the
 * site reports back is reduced to the changed slots and a refusal, and the number of changed slots
 * becomes the message for the user.
 */
#include "SharedSettings.h"

#include <algorithm>

bool SharedSettings::IsEmpty() const
{
    // A setting counts by being present, not by its content: ntpEnabled holding false, or a mask
    // holding an empty text, makes this return false. A field added to SharedSettings must be
    // added here too, or giving only that one would count as giving nothing.
    return !ntpEnabled && !ntpServer && !timeZone && !automaticSummerTime && !summerTimeBegin &&
           !summerTimeEnd && !mask && !gateway && !dns && !dns2 && !logging && !powers;
}

namespace {

QString YesNo(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// The values a rule's boxes give, by the names of the rule's fields ("dlt_begin.month").
void AddRule(QList<std::pair<QString, QString>> &values, QStringView rule,
             const TransitionRule &value)
{
    const auto add = [&values, rule](QStringView part, int number) {
        values.append({rule + u'.' + part, QString::number(number)});
    };
    add(u"year", value.year);
    add(u"month", value.month);
    add(u"weekday", value.weekday);
    add(u"day", value.day);
    add(u"hour", value.hour);
    add(u"minute", value.minute);
}

// What the settings give, as field names and values of the unit's fields.
QList<std::pair<QString, QString>> SettingValues(const SharedSettings &settings)
{
    QList<std::pair<QString, QString>> values;
    const auto text = [&values](QStringView field, const std::optional<QString> &value) {
        if (value)
            values.append({field.toString(), *value});
    };
    const auto yesNo = [&values](QStringView field, const std::optional<bool> &value) {
        if (value)
            values.append({field.toString(), YesNo(*value)});
    };
    yesNo(u"server_enebled", settings.ntpEnabled);
    text(u"server_name", settings.ntpServer);
    if (settings.timeZone)
        values.append({QStringLiteral("time_zone"), QString::number(*settings.timeZone)});
    yesNo(u"dst_dlt_change", settings.automaticSummerTime);
    if (settings.summerTimeBegin)
        AddRule(values, u"dlt_begin", *settings.summerTimeBegin);
    if (settings.summerTimeEnd)
        AddRule(values, u"dlt_end", *settings.summerTimeEnd);
    text(u"mask", settings.mask);
    text(u"gateway", settings.gateway);
    text(u"dns", settings.dns);
    text(u"dns2", settings.dns2);
    yesNo(u"active", settings.logging);
    // An empty list yields no assignment, so constFirst() below has an element to return.
    if (settings.powers && !settings.powers->isEmpty()) {
        // One value is every luminaire's.
        const QList<quint16> &powers = *settings.powers;
        const bool one = powers.size() == 1;
        // {100, 100, 60} assigns max_powers[0] to max_powers[2] and leaves the other luminaires as
        // they are; {100} assigns 100 to each luminaire; entries past LuminaireCount are dropped.
        const int count = one ? LuminaireCount : int(qMin(powers.size(), LuminaireCount));
        for (int luminaire = 0; luminaire < count; ++luminaire) {
            values.append({QStringLiteral("max_powers[%1]").arg(luminaire),
                           QString::number(one ? powers.constFirst() : powers.at(luminaire))});
        }
    }
    return values;
}

} // namespace

SharedSettingsResult SetInUnits(SiteModel &site, const QList<int> &slots,
                                const SharedSettings &settings)
{
    const QList<std::pair<QString, QString>> values = SettingValues(settings);
    QList<int> units;
    QList<FieldAssignment> assignments;
    for (const int slot : slots) {
        // The range is tested before HoldsUnit is asked, and a repeated slot counts once: 3, 3, 7
        // with a unit in both slots gives two units.
        if (slot < 0 || slot >= SiteModel::SlotCount || !site.HoldsUnit(slot) ||
            units.contains(slot))
            continue;
        units.append(slot);
        for (const auto &[field, value] : values)
            assignments.append({slot, field, value});
    }
    SharedSettingsResult result;
    const FieldAssignmentResult set = site.SetFields(assignments);
    result.refusal = set.refusal;
    // Going through the accepted slots, not through the site's list, keeps the result in the order
    // the caller gave.
    for (const int slot : std::as_const(units)) {
        const bool changed =
            std::any_of(set.slots.cbegin(), set.slots.cend(),
                        [slot](const SlotFieldsChanged &c) { return c.slot == slot; });
        if (changed)
            result.changed.append(slot);
    }
    return result;
}

QString UnitsChangedMessage(int changed)
{
    if (changed == 0)
        return QStringLiteral("Vybrané riadiace jednotky už tieto nastavenia majú; nič sa "
                              "nezmenilo.");
    const QString where = changed == 1 ? QStringLiteral("v 1 riadiacej jednotke")
                                       : QStringLiteral("v %1 riadiacich jednotkách").arg(changed);
    return QStringLiteral("Nastavenia sa zmenili %1.\nDo jednotiek ich zapíše „Zapísať všetky "
                          "zmeny“ v ponuke Jednotky.")
        .arg(where);
}
