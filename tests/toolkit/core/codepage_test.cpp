// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/core/codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

// The round trip needs all 256 bytes to decode to different characters, so even a byte the code
// page leaves unassigned must decode to something that encodes back to it.
TEST(CodePage, EveryByteComesBackAsItWent) {
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte)
        all += char(byte);
    const QString text = AnsiToString(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(StringToAnsi(text), all);
}

TEST(CodePage, RussianLettersAndPunctuation) {
    // The third row's literal is split before the 1 because a hex escape takes in all hex digits
    // that follow it: "\xB91" would be one escape.
    struct {
        const char16_t* Text;
        QByteArray Bytes;
    } const cases[] = {
        {u"Ёж ёлка", "\xA8\xE6 \xB8\xEB\xEA\xE0"},
        {u"АЯая", "\xC0\xDF\xE0\xFF"},
        {u"«№1» — …", "\xAB\xB9"
                      "1\xBB \x97 \x85"},
        {u"€™", "\x88\x99"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.Text);
        EXPECT_EQ(StringToAnsi(text), c.Bytes) << text.toStdString();
        EXPECT_EQ(AnsiToString(c.Bytes), text) << text.toStdString();
    }
}

TEST(CodePage, WhatTheCodePageCannotHoldIsOneQuestionMarkACharacter) {
    // The last row gives its length because a QByteArray made from a bare pointer would stop at
    // the zero byte and come out empty.
    struct {
        QString Text;
        QByteArray Bytes;
    } const cases[] = {
        {QString::fromUtf16(u"日本"), "??"},
        {QString::fromUtf16(u"a\U0001F600b"), "a?b"}, // two UTF-16 halves, one character
        {QString(QChar(0xD800)) + u'x', "?x"},        // a half without its pair
        {QString::fromUtf16(u"Ā"), "?"},
        {QString(QChar(0)) + u'a', QByteArray("\0a", 2)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringToAnsi(c.Text), c.Bytes) << c.Text.toStdString();
}

// The program's table gives what ICU's converter gives, where the system has
// one, for every byte and every character.
TEST(CodePage, AgreesWithTheSystemsConverter) {
    if (!QStringDecoder("windows-1251").isValid())
        GTEST_SKIP() << "this system's Qt has no windows-1251 converter (no ICU)";
    for (int byte = 0; byte < 256; ++byte) {
        // A fresh decoder for each byte keeps state left by one conversion out of the next.
        QStringDecoder decoder("windows-1251");
        EXPECT_EQ(AnsiToString(QByteArray(1, char(byte))), decoder(QByteArray(1, char(byte))))
            << byte;
    }
    for (char32_t unit = 0; unit < 0x10000; ++unit) {
        // Half a surrogate pair is no character, and a stateful encoder may hold it back to wait
        // for its partner.
        if (unit >= 0xD800 && unit < 0xE000)
            continue;
        const QString one{QChar(char16_t(unit))};
        QStringEncoder encoder("windows-1251");
        // Naming the type QByteArray makes the conversion run here, so that hasError below reports
        // on this character.
        const QByteArray bytes = encoder(one);
        const QByteArray expected = encoder.hasError() ? QByteArray("?") : bytes;
        ASSERT_EQ(StringToAnsi(one), expected) << unsigned(unit);
    }
}

} // namespace
