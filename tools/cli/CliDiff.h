#pragma once

#include <QString>

struct CliRequest;

// diff: units read and compared with their slots of the file, which stays as it is.
int RunDiff(const CliRequest &request);
QString CheckDiff(const CliRequest &request);
