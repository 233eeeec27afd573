// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/magnethash.h"

#include <gtest/gtest.h>

namespace {

TEST(MagnetHash, TakesTheFortyCharactersAfterThePrefix) {
    const QByteArray hash = "0123456789abcdefABCDEF0123456789abcdef01";
    const QByteArray link = "magnet:?xt=urn:btih:" + hash + "&dn=Tikhaya+pristan&tr=udp%3A%2F%2Fx";
    EXPECT_EQ(HashFromMagnetLine(link), hash);
    EXPECT_EQ(HashFromMagnetLine("magnet:?xt=urn:btih:" + hash), hash);
}

TEST(MagnetHash, ShortLinesGiveWhatTheyHave) {
    struct {
        QByteArray Line;
        QByteArray Hash;
    } const cases[] = {
        {"magnet:?xt=urn:btih:12345", "12345"}, // 25 characters: the last 5
        {"magnet:?xt=urn:btih:", ""},           // 20 characters
        {"magnet:?xt=urn:btih", ""},            // 19
        {"", ""},
        // The prefix is not checked: any 21st character on is the hash.
        {"xxxxxxxxxxxxxxxxxxxxHASH", "HASH"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HashFromMagnetLine(c.Line), c.Hash) << c.Line.constData();
}

} // namespace
