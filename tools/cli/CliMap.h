#pragma once

#include <QString>

struct CliRequest;

// map: who sends messages to whom in a file's site, as DOT text or as the window draws it.
QString CheckMap(const CliRequest &request);
int RunMap(const CliRequest &request);
