// SPDX-License-Identifier: GPL-3.0-or-later
#include "demorandom.h"

// SplitMix64: small, fast, and every seed (0 included) gives a full-period sequence.
std::uint64_t TDemoRandom::Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint32_t TDemoRandom::Below(std::uint32_t n) {
    // Draws in the top part of the range that is not a whole multiple of n are
    // thrown away, so that no remainder is more likely than another.
    const std::uint64_t limit = -static_cast<std::uint64_t>(n) % n;
    for (;;) {
        const std::uint64_t r = Next();
        if (r >= limit)
            return static_cast<std::uint32_t>(r % n);
    }
}

int TDemoRandom::Between(int low, int high) {
    return low + static_cast<int>(Below(static_cast<std::uint32_t>(high - low + 1)));
}

bool TDemoRandom::Chance(int percent) {
    return static_cast<int>(Below(100)) < percent;
}
