#include "CliSiteFile.h"

#include "CliOutput.h"
#include "ConfigurationFile.h"
#include "ControllersConfig.h"
#include "VersionInfo.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

// The 64 slots as the program has them after start-up.
std::unique_ptr<TControllersConfig> NewStore()
{
    auto store = std::make_unique<TControllersConfig>();
    store->ResetToStartUp();
    return store;
}

} // namespace

std::unique_ptr<TControllersConfig> LoadStore(const QString &path, bool mayBeNew, bool *existed)
{
    auto store = NewStore();
    const bool exists = QFileInfo::exists(path);
    if (existed)
        *existed = exists;
    if (!exists) {
        if (mayBeNew)
            return store;
        PrintError(QStringLiteral("Súbor „%1“ neexistuje.").arg(Native(path)));
        return nullptr;
    }
    const ReadConfigurationResult result = ReadConfiguration(*store, path);
    if (!result.ok) {
        PrintError(result.error);
        return nullptr;
    }
    // A file of another kind must not be taken for an empty configuration and then overwritten.
    if (!result.rootMatched) {
        PrintError(QStringLiteral("Súbor „%1“ nie je konfigurácia riadiacich jednotiek (koreňový "
                                  "prvok nie je %2).")
                       .arg(Native(path), ConfigurationRootName));
        return nullptr;
    }
    return store;
}

bool SaveStore(const TControllersConfig &store, const QString &path)
{
    const FileResult result =
        WriteConfiguration(store, path, TVersionInfo().FileVersion(), QDateTime::currentDateTime());
    if (!result.ok)
        PrintError(result.error);
    return result.ok;
}

QList<BatchUnit> UnitsOfSite(const TControllersConfig &store, const QList<int> &jobs)
{
    QList<BatchUnit> units;
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
        const ControllerRecord &record = store.Record(slot);
        if (record.HoldsUnit())
            units.append({slot, record.ip_address.Text(), record.ip_port, jobs});
    }
    return units;
}

bool CheckSiteHasUnits(qsizetype units, const QString &file)
{
    if (units > 0)
        return true;
    PrintError(QStringLiteral("%1: v súbore nie je žiadna riadiaca jednotka s IP adresou")
                   .arg(Native(file)));
    return false;
}

bool CheckUnitAddress(const TControllersConfig &store, const QString &file, int slot,
                      const QString &hint)
{
    if (store.Record(slot).HoldsUnit())
        return true;
    PrintError(QStringLiteral("%1: pozícia nemá IP adresu jednotky").arg(SlotText(file, slot)) +
               hint);
    return false;
}
