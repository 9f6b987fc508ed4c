#pragma once

struct CliRequest;

// scan: the units that answer in a range of addresses, and with --add, into the file.
int RunScan(const CliRequest &request);
