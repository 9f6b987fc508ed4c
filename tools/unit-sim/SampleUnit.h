#pragma once

class TControllersConfig;

// Fills the current record with the simulated unit's built-in configuration: a hall entrance
// unit that forwards to three neighbours, with NTP, EU summer time and luminaire powers.
void FillSampleUnit(TControllersConfig &unit);
