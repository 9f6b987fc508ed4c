#pragma once

struct CliRequest;

// check: the site's check over a file, without a unit.
int RunCheck(const CliRequest &request);
