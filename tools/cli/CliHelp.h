#pragma once

#include <QString>

#include <span>

struct CliCommandSpec;

// What "--help" prints: the program's overview and each command's own description.

QString GeneralHelp(std::span<const CliCommandSpec> commands);

QString ReadHelp();
QString WriteHelp();
QString DiffHelp();
QString EraseLogHelp();
QString ReportHelp();
QString ListHelp();
QString CheckHelp();
QString ScanHelp();
QString GetHelp();
QString SetHelp();
QString ExportHelp();
QString ImportHelp();
QString MapHelp();
QString HistoryHelp();
QString RestoreHelp();
QString BackupHelp();
