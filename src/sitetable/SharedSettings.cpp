#include "SharedSettings.h"

#include "ScopedCurrentSlot.h"

#include <array>

bool SharedSettings::IsEmpty() const
{
    return !ntpEnabled && !ntpServer && !timeZone && !automaticSummerTime && !summerTimeBegin &&
           !summerTimeEnd && !mask && !gateway && !dns && !dns2 && !logging && !powers;
}

namespace {

// Sets one unit's values; the sections whose values changed come back marked.
class UnitSetter
{
public:
    UnitSetter(TControllersConfig &store, int slot)
        : store(store), current(store, slot), record(store.Record(slot))
    {}

    template <qsizetype N>
    void Text(EditorSection section, const std::optional<QString> &value, const FixedText<N> &field,
              void (TControllersConfig::*set)(QStringView))
    {
        if (!value)
            return;
        const QString before = field.Text();
        (store.*set)(*value);
        Mark(section, field.Text() != before);
    }

    template <typename T, typename Stored>
    void Number(EditorSection section, const std::optional<T> &value, Stored field,
                void (TControllersConfig::*set)(Stored))
    {
        if (!value)
            return;
        const Stored wanted = Stored(*value);
        if (field == wanted)
            return;
        (store.*set)(wanted);
        Mark(section, true);
    }

    void Rule(const std::optional<TransitionRule> &value, const TransitionRule &field,
              void (TControllersConfig::*set)(const TransitionRule &))
    {
        if (!value || field == *value)
            return;
        (store.*set)(*value);
        Mark(ClockSection, true);
    }

    void Powers(const std::optional<QList<quint16>> &powers)
    {
        if (!powers || powers->isEmpty())
            return;
        const bool one = powers->size() == 1;
        const int count = one ? LuminaireCount : int(qMin(powers->size(), LuminaireCount));
        for (int luminaire = 0; luminaire < count; ++luminaire) {
            const quint16 power = one ? powers->constFirst() : powers->at(luminaire);
            if (record.max_powers[luminaire] != power) {
                store.set_max_powers(luminaire, power);
                Mark(LoggerSection, true);
            }
        }
    }

    const std::array<bool, EditorSectionCount> &Changed() const { return changed; }

private:
    void Mark(EditorSection section, bool really)
    {
        if (really)
            changed[std::size_t(section)] = true;
    }

    TControllersConfig &store;
    const ScopedCurrentSlot current;
    const ControllerRecord &record;
    std::array<bool, EditorSectionCount> changed{};
};

} // namespace

QList<int> SetInUnits(SiteModel &site, const QList<int> &slots, const SharedSettings &settings)
{
    TControllersConfig &store = site.Store();
    QList<int> changedSlots;
    QList<SiteModel::SlotSection> edited;
    for (const int slot : slots) {
        if (slot < 0 || slot >= SiteModel::SlotCount || !site.HoldsUnit(slot) ||
            changedSlots.contains(slot))
            continue;
        UnitSetter unit(store, slot);
        const ControllerRecord &record = site.Record(slot);

        const std::optional<quint32> ntp =
            settings.ntpEnabled ? std::optional<quint32>(*settings.ntpEnabled ? 1 : 0)
                                : std::nullopt;
        unit.Number(ClockSection, ntp, record.server_enebled,
                    &TControllersConfig::set_server_enebled);
        unit.Text(ClockSection, settings.ntpServer, record.server_name,
                  &TControllersConfig::set_server_name);
        unit.Number(ClockSection, settings.timeZone, record.time_zone,
                    &TControllersConfig::set_time_zone);
        const std::optional<quint32> summer =
            settings.automaticSummerTime
                ? std::optional<quint32>(*settings.automaticSummerTime ? 1 : 0)
                : std::nullopt;
        unit.Number(ClockSection, summer, record.dst_dlt_change,
                    &TControllersConfig::set_dst_dlt_change);
        unit.Rule(settings.summerTimeBegin, record.dlt_begin, &TControllersConfig::set_dlt_begin);
        unit.Rule(settings.summerTimeEnd, record.dlt_end, &TControllersConfig::set_dlt_end);

        unit.Text(AddressesSection, settings.mask, record.mask, &TControllersConfig::set_mask);
        unit.Text(AddressesSection, settings.gateway, record.gateway,
                  &TControllersConfig::set_gateway);
        unit.Text(AddressesSection, settings.dns, record.dns, &TControllersConfig::set_dns);
        unit.Text(AddressesSection, settings.dns2, record.dns2, &TControllersConfig::set_dns2);

        const std::optional<quint16> logging =
            settings.logging ? std::optional<quint16>(*settings.logging ? 1 : 0) : std::nullopt;
        unit.Number(LoggerSection, logging, record.active, &TControllersConfig::set_active);
        unit.Powers(settings.powers);

        bool any = false;
        for (int section = 0; section < EditorSectionCount; ++section) {
            if (unit.Changed()[std::size_t(section)]) {
                edited.append({slot, EditorSection(section)});
                any = true;
            }
        }
        if (any)
            changedSlots.append(slot);
    }
    site.FieldsEdited(edited);
    return changedSlots;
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
