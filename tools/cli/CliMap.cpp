#include "CliMap.h"

#include "CliArguments.h"
#include "CliCommands.h"
#include "CliOutput.h"
#include "CliSiteFile.h"
#include "ControllersConfig.h"
#include "RoutingMapDrawing.h"
#include "RoutingMapExport.h"

#include <cstdio>
#include <memory>

QString CheckMap(const CliRequest &request)
{
    if (!request.dot && !request.hasSvg && !request.hasPng)
        return QStringLiteral("chýba voľba --dot, --svg alebo --png");
    return QString();
}

int RunMap(const CliRequest &request)
{
    const std::unique_ptr<TControllersConfig> store = LoadStore(request.file, false, nullptr);
    if (!store)
        return ExitUsage;
    const RoutingGraph graph = BuildRoutingGraph(*store);
    if (request.dot) {
        Print(stdout, RoutingGraphDot(graph));
        std::fflush(stdout);
    }
    if (!request.hasSvg && !request.hasPng)
        return ExitSuccess;

    const RoutingLayout layout = LayOutRoutingMap(graph);
    if (!layout.ok) {
        PrintError(QStringLiteral("mapu smerovania sa nepodarilo rozložiť (Graphviz)"));
        return ExitUsage;
    }
    int exitCode = ExitSuccess;
    const auto draw = [&](const QString &path, RoutingMapFormat format) {
        const FileResult drawn = ExportRoutingMap(graph, layout, path, format);
        if (!drawn.ok) {
            PrintError(drawn.error);
            exitCode = ExitUsage;
        }
    };
    if (request.hasSvg)
        draw(request.svg, RoutingMapFormat::Svg);
    if (request.hasPng)
        draw(request.png, RoutingMapFormat::Png);
    return exitCode;
}
