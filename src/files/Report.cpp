#include "Report.h"

#include "CalendarNames.h"
#include "FirmwareVersion.h"
#include "RouteLineText.h"
#include "TimeZoneText.h"

namespace {

constexpr qsizetype SeparatorLength = 102; // two unit-table entries of 51 characters
constexpr qsizetype LabelWidth = 15;
constexpr qsizetype ValueWidth = 36;

// The report lines its names up in columns.
constexpr qsizetype MonthWidth = LongestName(MonthNames);
constexpr qsizetype WeekdayWidth = LongestName(WeekdayNames);

// Shown for values no table has a name for.
constexpr QStringView Unknown = u"???";

QString YesNo(quint32 value)
{
    return value != 0 ? QStringLiteral("Áno") : QStringLiteral("Nie");
}

QString Padded(QStringView text, qsizetype width)
{
    return text.toString().leftJustified(width);
}

QString MonthName(quint16 month)
{
    const bool known = month >= 1 && month <= MonthNames.size();
    return Padded(known ? MonthNames[month - 1] : Unknown, MonthWidth);
}

QString RuleLine(QStringView label, const TransitionRule &rule)
{
    return label + QString::asprintf(" %d. ", rule.day) +
           Padded(WeekdayNames[WeekdayNameIndex(rule.weekday)], WeekdayWidth) + u" - " +
           MonthName(rule.month) + QString::asprintf("   %d:%02d", rule.hour, rule.minute);
}

QString UnitTableEntryText(const TControllersConfig &store, const ControllerRecord &unit, int k)
{
    const quint8 slot = unit.router_address[k].index;
    QString name;
    if (slot == UnitTableEntry::EmptyEntryIndex)
        name = QStringLiteral("---");
    else if (slot < TControllersConfig::SlotCount)
        name = store.Record(slot).location.Text();
    else
        name = Unknown.toString();
    return QString::asprintf("RJ %02d:         ", k) + name.leftJustified(ValueWidth);
}

QString RouteLines(const ControllerRecord &unit, int first, int count)
{
    QString line;
    for (int source = first; source < first + count; ++source)
        line += RouteLineText(unit, source, true);
    return line;
}

QString TimeZoneLine(qint32 timeZone)
{
    return QStringLiteral("Časové pásmo: ") + TimeZoneText(timeZone);
}

QString StampLine(const QDateTime &now)
{
    const QDate date = now.date();
    const QTime time = now.time();
    return QString::asprintf("%2d.%2d.%4d     %02d:%02d:%02d", date.day(), date.month(),
                             date.year(), time.hour(), time.minute(), time.second());
}

// The lines of one used slot.
QStringList UnitLines(const TControllersConfig &store, int slot, const QDateTime &now)
{
    const ControllerRecord &unit = store.Record(slot);
    const QString separator(SeparatorLength, u'-');
    QStringList lines;
    lines.reserve(ReportUnitLineCount);

    lines << ReportTitle.toString() << QString() << QString() << QStringLiteral("Riadiaca jednotka")
          << QString();
    lines << Padded(u"Verzia:", LabelWidth) +
                 FirmwareVersionText(unit.version_major, unit.version_minor);
    lines << Padded(u"Názov:", LabelWidth) + unit.location.Text();
    lines << separator;

    lines << QStringLiteral("Adresy.") << QString();
    lines << Padded(u"IP adresa:", LabelWidth) + unit.cu_ip_addr.Text().leftJustified(ValueWidth);
    lines << Padded(u"Mask:", LabelWidth) + unit.mask.Text().leftJustified(ValueWidth) +
                 Padded(u"Gateway:", LabelWidth) + unit.gateway.Text();
    lines << Padded(u"DNS:", LabelWidth) + unit.dns.Text().leftJustified(ValueWidth) +
                 Padded(u"DNS2:", LabelWidth) + unit.dns2.Text();
    lines << separator;

    lines << QStringLiteral("Smerovanie správ.") << QString();
    for (int k = 0; k < UnitTableSize; k += 2)
        lines << UnitTableEntryText(store, unit, k) + UnitTableEntryText(store, unit, k + 1);
    lines << QString();
    lines << RouteLineText(unit, RouteSource::AllLuminaires, true);
    lines << QString();
    for (int source = RouteSource::FirstGroup; source < RouteSource::FirstLuminaire; source += 4)
        lines << RouteLines(unit, source, 4);
    lines << QString();
    for (int source = RouteSource::FirstLuminaire; source < RouteSource::ShownCount; source += 4)
        lines << RouteLines(unit, source, 4);
    lines << separator;

    lines << QStringLiteral("Dátum a čas.") << QString();
    lines << QStringLiteral("Automatická synchronizácia času s časovým serverom: ") +
                 YesNo(unit.server_enebled);
    if (unit.server_enebled != 0)
        lines << QStringLiteral("Časový server: ") + unit.server_name.Text();
    else
        lines << QStringLiteral("Časový server:   ---");
    lines << QString();
    lines << TimeZoneLine(unit.time_zone);
    lines << QString();
    lines << QStringLiteral("Automatický prechod na letný čas: ") + YesNo(unit.dst_dlt_change);
    const TransitionRule begin = unit.dlt_begin;
    if (begin.year == 0)
        lines << QStringLiteral("Zmena na letný čas sa uskutoční každý rok.");
    else
        lines << QStringLiteral("Zmena na letný čas sa uskutoční len v roku %1.").arg(begin.year);
    lines << RuleLine(u"Začiatok letného času:", begin);
    lines << RuleLine(u"Koniec letného času:  ", unit.dlt_end);
    lines << separator;

    lines << QStringLiteral("Zaznamenávanie výkonu.") << QString();
    lines << QStringLiteral("Zaznamenávanie výkonu je aktívne: ") + YesNo(unit.active);
    lines << QStringLiteral("Maximálne výkony svietidiel:");
    for (int first = 0; first < LuminaireCount; first += 8) {
        QString line;
        for (int i = first; i < first + 8; ++i)
            line += QString::asprintf("A %02d %5d   ", i, unit.max_powers[i]);
        lines << line;
    }
    lines << separator;
    lines << StampLine(now);
    return lines;
}

} // namespace

int BuildReport(const TControllersConfig &store, ReportPages &pages,
                const std::function<QDateTime()> &now)
{
    int n = 0;
    for (int slot = 0; slot < TControllersConfig::SlotCount; ++slot) {
        // The units of the site, as the list and every job count them.
        if (!store.Record(slot).HoldsUnit())
            continue;
        pages[n] = UnitLines(store, slot, now());
        ++n;
    }
    return n;
}
