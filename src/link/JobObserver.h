#pragma once

#include "JobOutcome.h"

#include <QString>

// The link worker's way to the window (and to the command-line tool): each call runs on the
// thread that owns the worker, while the worker waits.
class JobObserver
{
public:
    virtual ~JobObserver() = default;
    virtual void JobStarted() = 0;
    virtual void JobProgress(const QString & /*sectionTitle*/, int /*itemNumber*/,
                             int /*itemTotal*/)
    {}
    virtual void JobFinished(const JobOutcome &outcome) = 0;
};
