#include "CliCheck.h"

#include "CliArguments.h"
#include "CliCommands.h"
#include "CliOutput.h"
#include "CliSiteFile.h"
#include "ControllersConfig.h"
#include "SiteCheck.h"

#include <cstdio>
#include <memory>

int RunCheck(const CliRequest &request)
{
    const std::unique_ptr<TControllersConfig> store = LoadStore(request.file, false, nullptr);
    if (!store)
        return ExitUsage;
    const QList<SiteFinding> findings = CheckSite(*store);
    QString text;
    for (const SiteFinding &finding : findings) {
        text += QStringLiteral("%1\t%2\t%3\t%4\n")
                    .arg(SeverityText(finding.severity))
                    .arg(finding.slot)
                    .arg(finding.field, finding.message);
    }
    Print(stdout, text);
    std::fflush(stdout);
    return SlotsWithErrors(findings).isEmpty() ? ExitSuccess : ExitCheckFoundError;
}
