#include "RouteLineText.h"

#include <ControllerRecord.h>

QString RouteSourceName(int source)
{
    if (source >= RouteSource::FirstController)
        return QString::asprintf("C %02d", source - RouteSource::FirstController);
    if (source >= RouteSource::FirstLuminaire)
        return QString::asprintf("A %02d", source - RouteSource::FirstLuminaire);
    if (source >= RouteSource::FirstGroup)
        return QString::asprintf("GA %02d", source - RouteSource::FirstGroup);
    return QStringLiteral("A ALL");
}

QString RouteLineText(const ControllerRecord &unit, int source, bool printed)
{
    // The names end in one column in the list form and start in one in the printed form, so
    // that the destination columns line up either way.
    const QString name = RouteSourceName(source);
    QString line = printed ? name.leftJustified(7) : name.rightJustified(8) + QStringLiteral("   ");
    line.reserve(RouteLineListLength);

    const quint16 destinations = unit.router_routes[source < 0 ? 0 : source];
    for (int bit = 0; bit < 16; ++bit)
        line += (destinations >> bit) & 1u ? u'X' : u'-';
    if (printed)
        line += QStringLiteral("   ");
    return line;
}
