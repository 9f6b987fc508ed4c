#pragma once

#include "ConfigurationFile.h"
#include "RoutingLayout.h"

#include <QString>

#include <optional>

enum class RoutingMapFormat
{
    Png,
    Svg,
    Pdf,
};

// The format a file name asks for by its extension (".png", ".svg", ".pdf", in any case).
std::optional<RoutingMapFormat> RoutingMapFormatOf(const QString &path);

// Writes the map as it is drawn in the window, replacing `path` only once it is complete. A PNG
// has two pixels per map unit, so that its text stays sharp; SVG and PDF are drawn as vectors,
// one point per map unit.
FileResult ExportRoutingMap(const RoutingGraph &graph, const RoutingLayout &layout,
                            const QString &path, RoutingMapFormat format);
