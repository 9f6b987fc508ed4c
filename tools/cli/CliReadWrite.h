#pragma once

#include <QString>

struct CliRequest;

// read, write and erase-log: jobs on units, run on the batch engine as the window's site-wide
// jobs are.

int RunRead(const CliRequest &request);
QString CheckRead(const CliRequest &request);

int RunWrite(const CliRequest &request);
QString CheckWrite(const CliRequest &request);

int RunEraseLog(const CliRequest &request);
