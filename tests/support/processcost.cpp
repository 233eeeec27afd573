// SPDX-License-Identifier: GPL-3.0-or-later
#include "processcost.h"

#include <cstdint>
#include <fstream>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#endif

// Reads what the process has used: memory through Linux's /proc files, processor time through a
// system call. Calling ResetPeakResident before some work and StatusKiB("VmHWM:") after it gives
// the peak since the reset.
long StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The field must stand at the start of the line. stol skips the blanks and stops at the unit,
    // so "VmHWM:   5120 kB" gives 5120.
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    return -1;
}

void ResetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double CpuSeconds() {
#ifdef _WIN32
    FILETIME created{}, ended{}, kernel{}, user{};
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
    const auto seconds = [](const FILETIME& time) {
        // A FILETIME counts steps of 100 nanoseconds in two 32-bit halves, so ten million of them
        // make a second.
        return double((std::uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
#endif
}
