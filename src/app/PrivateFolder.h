#pragma once

#include <QString>

// Whether nobody but the current user can put anything into `folder`. On POSIX systems the
// folder itself (not a link to it) belongs to the effective user, and neither its group nor
// others may write in it: a socket in any other folder could be taken over by another user
// who replaces it. On Windows a folder of the user's profile is the user's by its access list.
bool IsPrivateFolder(const QString &folder);
