#include "RunningCopyPeer.h"

bool IsRunningCopy(QLocalSocket &, qint64)
{
    return true;
}

void AllowRunningCopyForeground(qint64) {}
