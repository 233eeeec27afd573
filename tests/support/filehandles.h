// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/resource.h>

// Lets no further file be opened while it lives, by holding the process's
// limit of open files at the handles already open; the limit is restored after.
class NoFreeFileHandles {
public:
    NoFreeFileHandles();
    ~NoFreeFileHandles();
    NoFreeFileHandles(const NoFreeFileHandles&) = delete;
    NoFreeFileHandles& operator=(const NoFreeFileHandles&) = delete;

private:
    rlimit saved_{};
};
