// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#ifndef _WIN32
#include <sys/resource.h>
#endif

// Whether the system lets a test use up the process's file handles (Windows
// has no limit to lower).
#ifdef _WIN32
inline constexpr bool CanUseUpFileHandles = false;
#else
inline constexpr bool CanUseUpFileHandles = true;
#endif

// Lets no further file be opened while it lives, by holding the process's
// limit of open files at the handles already open; the limit is restored after.
class NoFreeFileHandles {
public:
    NoFreeFileHandles();
    ~NoFreeFileHandles();
    NoFreeFileHandles(const NoFreeFileHandles&) = delete;
    NoFreeFileHandles& operator=(const NoFreeFileHandles&) = delete;

private:
#ifndef _WIN32
    rlimit saved_{};
#endif
};
