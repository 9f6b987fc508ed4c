#pragma once

struct CliRequest;

// report and list: what the file holds, without a unit.
int RunReport(const CliRequest &request);
int RunList(const CliRequest &request);
