#pragma once

#include <QtGlobal>

class QLocalSocket;

// What a later copy checks of, and grants to, the running copy it hands its request to.

// Whether the other end of `socket` is the process `processId`, the holder of the lock in the
// user's own folder. On Windows the socket is a named pipe, and pipe names are shared by every
// user of the machine: another user could have made a pipe of that name first. Elsewhere the
// socket lies in the user's private folder, where nobody else can put one.
bool IsRunningCopy(QLocalSocket &socket, qint64 processId);

// Lets the running copy bring its window to the front. Windows gives the foreground only to the
// process the user worked with last, which is this later copy, not the running one.
void AllowRunningCopyForeground(qint64 processId);
