#pragma once

#include <QString>

// What the editor needs of the controller list: it runs the editor's jobs over the list's
// connection.
class ControllerListPort
{
public:
    virtual ~ControllerListPort() = default;
    // Hands the reading of the current unit to the worker, which connects first; false when
    // another job still runs. A connection that fails is reported at the job's end.
    virtual bool ReadCurrentUnit() = 0;
    // The same for any job.
    virtual bool RunJob(int job) = 0;
};
