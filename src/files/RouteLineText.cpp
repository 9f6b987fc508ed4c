#include "RouteLineText.h"

#include <ControllerRecord.h>

QString RouteLineText(const ControllerRecord &unit, int source, bool printed)
{
    QString line;
    line.reserve(RouteLineListLength);
    if (source >= RouteSource::FirstController) {
        const int n = source - RouteSource::FirstController;
        line = printed ? QString::asprintf("C %02d   ", n) : QString::asprintf("    C %02d   ", n);
    } else if (source >= RouteSource::FirstLuminaire) {
        const int n = source - RouteSource::FirstLuminaire;
        line = printed ? QString::asprintf("A %02d   ", n) : QString::asprintf("    A %02d   ", n);
    } else if (source >= RouteSource::FirstGroup) {
        const int n = source - RouteSource::FirstGroup;
        line = printed ? QString::asprintf("GA %02d  ", n) : QString::asprintf("   GA %02d   ", n);
    } else {
        line = printed ? QStringLiteral("A ALL  ") : QStringLiteral("   A ALL   ");
    }

    const quint16 destinations = unit.router_routes[source < 0 ? 0 : source];
    for (int bit = 0; bit < 16; ++bit)
        line += (destinations >> bit) & 1u ? u'X' : u'-';
    if (printed)
        line += QStringLiteral("   ");
    return line;
}
