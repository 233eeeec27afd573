// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the test process has spent, for the tests that bound a hostile input's
// cost with generous limits.

// A sanitized build keeps freed memory in quarantine and runs several times
// slower, so its memory is not bounded and its time bound is wider.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool SanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool SanitizedBuild = true;
#else
inline constexpr bool SanitizedBuild = false;
#endif
#else
inline constexpr bool SanitizedBuild = false;
#endif

// A field of /proc/self/status in KiB ("VmHWM:" the peak resident memory), or -1.
long StatusKiB(const char* field);

// Starts the peak resident memory afresh from what the process holds now.
void ResetPeakResident();

// The processor time, user and system, the process has used so far.
double CpuSeconds();
