#pragma once

#include "LinkJob.h"

#include <QStringView>

// The four parts of a unit's configuration, each shown on one page and written by one job.
enum EditorSection
{
    AddressesSection = 0,
    RoutingSection = 1,
    ClockSection = 2,
    LoggerSection = 3
};
inline constexpr int EditorSectionCount = 4;

constexpr int WriteJobOf(EditorSection section)
{
    switch (section) {
    case AddressesSection:
        return JobWriteAddresses;
    case RoutingSection:
        return JobWriteRouting;
    case ClockSection:
        return JobWriteClock;
    case LoggerSection:
        return JobWriteLogger;
    }
    return JobNone;
}

// AddressesSection for a job that writes none of them.
constexpr EditorSection SectionOfWriteJob(int job)
{
    for (int section = 0; section < EditorSectionCount; ++section) {
        if (WriteJobOf(EditorSection(section)) == job)
            return EditorSection(section);
    }
    return AddressesSection;
}

// The caption of the section's page.
constexpr QStringView SectionPageTitle(EditorSection section)
{
    switch (section) {
    case AddressesSection:
        return u"Adresy a verzia";
    case RoutingSection:
        return u"Smerovanie správ";
    case ClockSection:
        return u"Nastavenie dátumu a času";
    case LoggerSection:
        return u"Zaznamenávanie príkonu";
    }
    return {};
}
