#pragma once

// How long the client waits for a control unit. The program uses these values; tests shorten them.
struct LinkTimeouts
{
    // From sending a request until the first bytes of its reply.
    int ExchangeMs = 10000;
    // From the first bytes of a reply until the whole frame; a unit that stops in the middle of
    // a reply must not hang the job.
    int ReplyRestMs = 10000;
    // Making the TCP connection.
    int ConnectMs = 5000;
};
