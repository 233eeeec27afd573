// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>

// The demo's own generator: the same seed gives the same sequence on every
// platform and with every standard library, which the standard distributions
// do not promise, so the demo files are reproducible byte for byte.
class TDemoRandom {
public:
    explicit TDemoRandom(std::uint64_t seed) : state_(seed) {}

    // The next 64 random bits.
    std::uint64_t Next();
    // A number from 0 to n - 1, each equally likely; n is at least 1.
    std::uint32_t Below(std::uint32_t n);
    // A number from low to high, both included; low is at most high.
    int Between(int low, int high);
    // True with the given chance in percent.
    bool Chance(int percent);

    // One element of a non-empty list, each equally likely.
    template <typename T> const T& Pick(std::span<const T> items) {
        return items[Below(static_cast<std::uint32_t>(items.size()))];
    }

private:
    std::uint64_t state_;
};
