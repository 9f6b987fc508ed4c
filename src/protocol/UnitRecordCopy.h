#pragma once

#include "ControllerRecord.h"
#include "EditorSection.h"

class TControllersConfig;

// How the unit's own address reaches the target record.
enum class CuIpAddrCopy
{
    Plain,            // the text alone, as a file load stores it
    RenameReferences, // through the renaming setter, as a unit's read stores it
};

// Copies every field of `from` into the current record of `to` through the store's setters,
// field by field of the field table (CcfElements.h), then the running clock and the unit's
// identity: a copy is of the same unit. With
// RenameReferences the own address goes before the unit table, so that the unit's own table
// ends up exactly as `from` holds it while every other slot's references follow the unit to its
// new address.
void CopyUnitRecord(const ControllerRecord &from, TControllersConfig &to, CuIpAddrCopy mode);

// The fields that one write sends, into the current record of `to`: the unit's addresses and
// name, the unit table and the routes, the clock's settings (not its date
// and time), and the logging.
void CopyAddressFields(const ControllerRecord &from, TControllersConfig &to, CuIpAddrCopy mode);
void CopyRoutingFields(const ControllerRecord &from, TControllersConfig &to);
void CopyClockSettings(const ControllerRecord &from, TControllersConfig &to);
void CopyLoggerFields(const ControllerRecord &from, TControllersConfig &to);

// What a write of the section sends, into the current record of `to`, as a read of the unit
// would store it (the unit's own address through the renaming setter).
void CopySectionFields(EditorSection section, const ControllerRecord &from, TControllersConfig &to);
