#include "RunningCopyPeer.h"

#include <QLocalSocket>

#include <windows.h>

bool IsRunningCopy(QLocalSocket &socket, qint64 processId)
{
    ULONG server = 0;
    const auto pipe = reinterpret_cast<HANDLE>(socket.socketDescriptor());
    return processId > 0 && pipe != INVALID_HANDLE_VALUE &&
           GetNamedPipeServerProcessId(pipe, &server) && qint64(server) == processId;
}

void AllowRunningCopyForeground(qint64 processId)
{
    if (processId > 0)
        AllowSetForegroundWindow(DWORD(processId));
}
