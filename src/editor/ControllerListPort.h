#pragma once

#include <QString>

// What the editor needs of the controller list: it runs the editor's jobs over the list's
// connection.
class ControllerListPort
{
public:
    virtual ~ControllerListPort() = default;
    // Connects to the current unit and starts reading it; false when the connection failed.
    virtual bool ReadCurrentUnit() = 0;
    // Connects to the current unit and starts the job; false when the connection failed.
    virtual bool RunJob(int job) = 0;
};
