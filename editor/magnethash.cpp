// SPDX-License-Identifier: GPL-3.0-or-later
#include "magnethash.h"

#include <algorithm>

namespace {
constexpr qsizetype PrefixSize = 20;
constexpr qsizetype HashSize = 40;
} // namespace

QByteArray HashFromMagnetLine(QByteArrayView line) {
    if (line.size() <= PrefixSize)
        return {};
    // A 70-byte line gives min(40, 50) = 40 bytes; a 30-byte line gives the 10 left.
    return line.sliced(PrefixSize, std::min(HashSize, line.size() - PrefixSize)).toByteArray();
}
