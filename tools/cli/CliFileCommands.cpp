#include "CliFileCommands.h"

#include "CliArguments.h"
#include "CliCommands.h"
#include "CliOutput.h"
#include "CliSiteFile.h"
#include "ConfigurationFile.h"
#include "ControllersConfig.h"
#include "Report.h"
#include "ReportDrawing.h"

#include <memory>
#include <span>

int RunReport(const CliRequest &request)
{
    const std::unique_ptr<TControllersConfig> store = LoadStore(request.file, false, nullptr);
    if (!store)
        return ExitUsage;
    auto pages = std::make_unique<ReportPages>();
    const int count = BuildReport(*store, *pages);

    QString text;
    for (int unit = 0; unit < count; ++unit) {
        if (unit > 0)
            text += QStringLiteral("\f\n");
        for (const QString &line : (*pages)[unit])
            text += line + u'\n';
    }
    Print(stdout, text);
    std::fflush(stdout);

    if (request.hasPdf) {
        const FileResult drawn =
            RenderReportPdf(std::span<const QStringList>(pages->data(), count), request.pdf);
        if (!drawn.ok) {
            PrintError(drawn.error);
            return ExitUsage;
        }
    }
    return ExitSuccess;
}

int RunList(const CliRequest &request)
{
    const std::unique_ptr<TControllersConfig> store = LoadStore(request.file, false, nullptr);
    if (!store)
        return ExitUsage;
    QString text;
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
        const ControllerRecord &record = store->Record(slot);
        if (!record.HoldsUnit())
            continue;
        text += QStringLiteral("%1\t%2\t%3\t%4\n")
                    .arg(slot)
                    .arg(UnitText(record.ip_address.Text(), record.ip_port),
                         record.cu_ip_addr.Text(), record.location.Text());
    }
    Print(stdout, text);
    std::fflush(stdout);
    return ExitSuccess;
}
