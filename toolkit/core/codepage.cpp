#include "codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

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
    QStringDecoder decoder(kCodePage);
    return decoder(bytes);
}
