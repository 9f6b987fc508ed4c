#pragma once

#include "LinkFrame.h"
#include "LinkJob.h"

#include <QStringView>

#include <array>
#include <cstddef>
#include <span>

// One section of a unit's configuration as it crosses the wire: its code, the title the
// progress shows, and how many items a read asks for and a write sends.
struct WireSection
{
    LinkSection code;
    QStringView title;
    int itemsRead;
    int itemsWritten; // 0: never written
};

namespace WireSections {
inline constexpr WireSection Version{SectionVersion, u"Verzia", 1, 0};
inline constexpr WireSection Addresses{SectionAddresses, u"Adresy ethernet a DALI", 13, 13};
inline constexpr WireSection UnitTable{SectionUnitTable, u"Riadiace jednotky", UnitTableSize,
                                       UnitTableSize};
inline constexpr WireSection Routes{SectionRoutes, u"Smerovacia tabuľka", RouteSourceCount,
                                    RouteSourceCount};
// The clock has a write-only time item behind the date.
inline constexpr WireSection Clock{SectionClock, u"Nastavenie a synchronizácia hodín", 9, 10};
inline constexpr WireSection Logger{SectionLogger, u"Nastavenie zaznamenávania", LuminaireCount + 1,
                                    LuminaireCount + 1};

// Every section, by its code.
inline constexpr std::array<WireSection, 6> All = {Version,   Addresses, Logger,
                                                   UnitTable, Routes,    Clock};
static_assert([] {
    for (std::size_t code = 0; code < All.size(); ++code) {
        if (std::size_t(All[code].code) != code)
            return false;
    }
    return true;
}());

// The items a unit knows in the section: those a read asks for and those a write sends.
constexpr int ItemsOf(int code)
{
    if (code < 0 || code >= int(All.size()))
        return 0;
    const WireSection &section = All[std::size_t(code)];
    return section.itemsRead > section.itemsWritten ? section.itemsRead : section.itemsWritten;
}

constexpr bool IsWrittenItem(int code, int item)
{
    return code >= 0 && code < int(All.size()) && item >= 0 &&
           item < All[std::size_t(code)].itemsWritten;
}
} // namespace WireSections

// What a job sends, in order: an opening command (none for a read), the items of its sections,
// and for a write the closing command.
struct JobSteps
{
    quint8 opening = 0; // 0: none
    std::array<WireSection, 6> sectionList{};
    int sectionCount = 0;
    bool writes = false;

    constexpr std::span<const WireSection> Sections() const &
    {
        return {sectionList.data(), std::size_t(sectionCount)};
    }
    // The view would outlive a temporary; keep the steps in a variable.
    std::span<const WireSection> Sections() const && = delete;
    // Bit n for wire section n.
    constexpr unsigned SectionBits() const
    {
        unsigned bits = 0;
        for (const WireSection &section : Sections())
            bits |= 1u << section.code;
        return bits;
    }
    // The item exchanges, which the progress counts, of its sections in `sections` (bit n for
    // wire section n; a read may ask for some sections only).
    constexpr int Items(unsigned sections = ~0u) const
    {
        int items = 0;
        for (const WireSection &section : Sections()) {
            if (((sections >> section.code) & 1u) != 0)
                items += writes ? section.itemsWritten : section.itemsRead;
        }
        return items;
    }
};

constexpr JobSteps StepsOfJob(int job)
{
    using namespace WireSections;
    switch (job) {
    case JobReadAll:
        return {0, {Version, Addresses, UnitTable, Routes, Clock, Logger}, 6, false};
    case JobWriteAddresses:
        return {CommandOpenAddresses, {Addresses}, 1, true};
    case JobWriteRouting:
        return {CommandOpenRouting, {UnitTable, Routes}, 2, true};
    case JobWriteLogger:
        return {CommandOpenLogger, {Logger}, 1, true};
    case JobWriteClock:
        return {CommandOpenClock, {Clock}, 1, true};
    case JobEraseLog:
        return {CommandEraseLog, {}, 0, false};
    }
    return {};
}

// The exchanges of one complete read.
inline constexpr int ReadAllSteps = StepsOfJob(JobReadAll).Items();
static_assert(ReadAllSteps == 249);
