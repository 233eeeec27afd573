// SPDX-License-Identifier: GPL-3.0-or-later
#include "filmsearch.h"

#include "store/tables.h"
#include "toolkit/core/codepage.h"

#include <QString>

#include <array>

namespace {
// Every byte of the code page to the byte it compares as: capital letters to
// small ones, "Ё" and "ё" to "е". Built once from Qt's case rules, so the
// Latin, Cyrillic and the code page's other letters fold alike.
const std::array<char, 256>& FoldTable() {
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            t[b] = byte;
            const QString decoded = AnsiToString(QByteArrayView(&byte, 1));
            QString folded = decoded.toLower();
            if (folded == QStringLiteral("ё"))
                folded = QStringLiteral("е");
            if (folded == decoded || folded.size() != 1)
                continue;
            const QByteArray encoded = StringToAnsi(folded);
            // A small letter the code page lacks keeps the capital's byte.
            if (encoded.size() == 1 && AnsiToString(encoded) == folded)
                t[b] = encoded[0];
        }
        return t;
    }();
    return table;
}

// A plain scan: every byte of the text is folded through the table as it is
// compared, so the fields are searched where they lie, without copies.
bool Contains(QByteArrayView text, QByteArrayView folded, const std::array<char, 256>& fold) {
    const qsizetype n = folded.size();
    if (n == 0 || text.size() < n)
        return false;
    const char first = folded[0];
    const char* data = text.data();
    const qsizetype last = text.size() - n;
    for (qsizetype i = 0; i <= last; ++i) {
        if (fold[static_cast<unsigned char>(data[i])] != first)
            continue;
        qsizetype j = 1;
        while (j < n && fold[static_cast<unsigned char>(data[i + j])] == folded[j])
            ++j;
        if (j == n)
            return true;
    }
    return false;
}
} // namespace

std::optional<QByteArray> FoldedSearchText(QStringView text) {
    QByteArray bytes = StringToAnsi(text);
    // '?' is what the code page makes of a character it cannot hold.
    if (AnsiToString(bytes) != text)
        return std::nullopt;
    const std::array<char, 256>& fold = FoldTable();
    for (char& byte : bytes)
        byte = fold[static_cast<unsigned char>(byte)];
    return bytes;
}

bool FilmContains(const TFilmRecord& film, QByteArrayView folded) {
    const std::array<char, 256>& fold = FoldTable();
    return Contains(TextOf(film.Title), folded, fold) ||
           Contains(TextOf(film.Director), folded, fold) ||
           Contains(TextOf(film.Cast1), folded, fold) ||
           Contains(TextOf(film.Cast2), folded, fold) ||
           Contains(TextOf(film.Cast3), folded, fold) || Contains(TextOf(film.Cast4), folded, fold);
}

std::optional<uint16_t> FindFilm(QStringView text, uint16_t current, TFindStep step) {
    const std::optional<QByteArray> folded = FoldedSearchText(text);
    const int count = NextFilm > 0 ? qMin<int>(NextFilm - 1, MaxFilms) : 0;
    if (!folded || folded->isEmpty() || count == 0)
        return std::nullopt;
    const bool backward = step == TFindStep::Previous;
    int k = current;
    if (k < 1 || k > count)
        k = backward ? count : 1;
    else if (step == TFindStep::Next)
        k = k % count + 1;
    else if (backward)
        k = k == 1 ? count : k - 1;
    for (int seen = 0; seen < count; ++seen) {
        if (FilmContains(Films[k], *folded))
            return static_cast<uint16_t>(k);
        k = backward ? (k == 1 ? count : k - 1) : k % count + 1;
    }
    return std::nullopt;
}
