#pragma once

#include <QString>

struct CliRequest;

// get, set, export and import: the fields of the file's units by name, without a unit.

int RunGet(const CliRequest &request);
int RunSet(const CliRequest &request);

int RunExport(const CliRequest &request);
QString CheckExport(const CliRequest &request);
int RunImport(const CliRequest &request);
