// SPDX-License-Identifier: GPL-3.0-or-later
#include "filehandles.h"

#ifdef _WIN32
// Holds the soft limit of open files at the lowest free handle, and puts the saved limit back at
// the end.
NoFreeFileHandles::NoFreeFileHandles() = default;
NoFreeFileHandles::~NoFreeFileHandles() = default;
#else
#include <unistd.h>

NoFreeFileHandles::NoFreeFileHandles() {
    getrlimit(RLIMIT_NOFILE, &saved_);
    const int lowestFree = dup(0);
    close(lowestFree);
    rlimit tight = saved_;
    // The limit is one more than the highest handle allowed: with 0, 1 and 2 open, dup gives 3,
    // and a limit of 3 refuses handle 3.
    tight.rlim_cur = static_cast<rlim_t>(lowestFree);
    setrlimit(RLIMIT_NOFILE, &tight);
}

NoFreeFileHandles::~NoFreeFileHandles() {
    setrlimit(RLIMIT_NOFILE, &saved_);
}
#endif
