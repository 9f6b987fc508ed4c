#pragma once

// The work the link worker is asked to do; 0 means idle.
enum LinkJob : int
{
    JobNone = 0,
    JobReadAll = 1,
    JobWriteAddresses = 2,
    JobWriteRouting = 3,
    JobWriteLogger = 6,
    JobWriteClock = 7,
    JobEraseLog = 134,
};
