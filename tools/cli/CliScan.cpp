#include "CliScan.h"

#include "CliArguments.h"
#include "CliCommands.h"
#include "CliOutput.h"
#include "CliSiteFile.h"
#include "ControllersConfig.h"
#include "JobOutcomeText.h"
#include "NewUnits.h"
#include "ProgressBar.h"
#include "UnitPort.h"
#include "UnitScan.h"

#include <functional>
#include <memory>

namespace {

// The units found go into free slots of the file, those already in it by address stay as they
// are. Returns false when a unit found no free slot.
bool AddFoundUnits(TControllersConfig &store, const QList<FoundUnit> &found, const QString &file,
                   int &added)
{
    QList<NewUnit> units;
    for (const FoundUnit &unit : found)
        units << NewUnit{unit.host, unit.port, unit.name, unit.ownAddress};
    QList<NewUnit> noRoom;
    added += int(AddNewUnits(store, units, &noRoom).size());
    for (const NewUnit &unit : noRoom) {
        PrintError(QStringLiteral("%1: jednotka %2 nebola pridaná, súbor nemá voľnú pozíciu "
                                  "(bez IP adresy)")
                       .arg(Native(file), UnitLabel(unit.name, unit.host, unit.port)));
    }
    return noRoom.isEmpty();
}

} // namespace

int RunScan(const CliRequest &request)
{
    std::unique_ptr<TControllersConfig> store;
    bool existed = false;
    if (request.hasAdd) {
        // Checked before the scan: a file of another kind is refused without waiting for it.
        store = LoadStore(request.add, true, &existed);
        if (!store)
            return ExitUsage;
    }

    ProgressBar bar;
    std::function<void(int, int)> progress;
    if (bar.Enabled()) {
        progress = [&bar](int done, int total) {
            bar.Show(total > 0 ? double(done) / total : 1.0, QStringLiteral("Prehľadané adresy"),
                     done, total);
        };
    }
    const quint16 port = request.hasPort ? request.port : DefaultUnitPort;
    const QList<FoundUnit> found =
        RunUnitScan({request.scanFrom, request.scanTo}, port, ScanOptions(), progress);
    bar.Clear();

    QString text;
    for (const FoundUnit &unit : found) {
        text += QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                    .arg(unit.host)
                    .arg(unit.port)
                    .arg(unit.ownAddress, unit.VersionText(), unit.name);
    }
    Print(stdout, text);
    std::fflush(stdout);
    if (!store)
        return ExitSuccess;

    int added = 0;
    const bool allPlaced = AddFoundUnits(*store, found, request.add, added);
    if ((added > 0 || !existed) && !SaveStore(*store, request.add))
        return ExitUnitFailed;
    return allPlaced ? ExitSuccess : ExitUnitFailed;
}
