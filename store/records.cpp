// SPDX-License-Identifier: GPL-3.0-or-later
#include "records.h"

#include <algorithm>
#include <cstring>

// Moves text in and out of length-prefixed fields, clamping to the capacity both ways: 12 bytes
// stored in a 10-byte field keep the first 10.
void AssignShortString(std::uint8_t& length, char* chars, std::size_t capacity,
                       QByteArrayView text) {
    const std::size_t count = std::min(capacity, static_cast<std::size_t>(text.size()));
    if (count > 0)
        std::memmove(chars, text.data(), count); // the text may be this field's own
    // TShortString limits the capacity to 255, so the cast loses nothing.
    length = static_cast<std::uint8_t>(count);
}

QByteArrayView ShortStringText(std::uint8_t length, const char* chars, std::size_t capacity) {
    return QByteArrayView(chars, static_cast<qsizetype>(std::min<std::size_t>(length, capacity)));
}
