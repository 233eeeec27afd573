// SPDX-License-Identifier: GPL-3.0-or-later
#include "codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>

namespace {
constexpr const char* kCodePage = "windows-1251";
}

QByteArray StringToAnsi(QStringView text) {
    QStringEncoder encoder(kCodePage);
    QByteArray whole = encoder(text);
    if (!encoder.hasError())
        return whole;
    // ICU substitutes its own byte for an unmappable character; redo the text one
    // code point at a time so that each such character becomes a single '?'.
    QByteArray result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len =
            (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2
                                                                                               : 1;
        QStringEncoder one(kCodePage);
        const QByteArray bytes = one(text.mid(i, len));
        result += (one.hasError() || bytes.size() != 1) ? QByteArray(1, '?') : bytes;
        i += len;
    }
    return result;
}

QString AnsiToString(QByteArrayView bytes) {
    // A single-byte code page decodes byte by byte, so the characters of the 256
    // bytes are looked up once: a converter made for every text costs more than
    // the decoding of a whole catalogue.
    static const std::array<char16_t, 256> characters = [] {
        std::array<char16_t, 256> table{};
        for (int byte = 0; byte < 256; ++byte) {
            QStringDecoder decoder(kCodePage);
            const QString one = decoder(QByteArray(1, char(byte)));
            table[std::size_t(byte)] = one.size() == 1 ? one[0].unicode() : u'\uFFFD';
        }
        return table;
    }();
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (const char byte : bytes)
        *out++ = characters[static_cast<unsigned char>(byte)];
    return text;
}
