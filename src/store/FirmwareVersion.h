#pragma once

#include <QString>

// How a unit's firmware version is written: the minor always in three digits.
enum class VersionStyle
{
    Plain,   // "3.007": in lines of text (the scan, the report, the tool)
    Aligned, // "  3.007": the major right-aligned in three places, for the editor's field
};

QString FirmwareVersionText(int major, int minor, VersionStyle style = VersionStyle::Plain);
