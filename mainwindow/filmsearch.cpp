// SPDX-License-Identifier: GPL-3.0-or-later
#include "filmsearch.h"

#include "store/catalogue.h"
#include "toolkit/core/codepage.h"

#include <QString>

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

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

// How common a folded byte is in the catalogue's texts, for choosing the byte
// of the typed text that the scan looks for: the blank first, then the Russian
// letters by their frequency; digits, Latin letters and signs are taken as rare.
const std::array<int, 256>& Commonness() {
    static const std::array<int, 256> table = [] {
        std::array<int, 256> t{};
        const QByteArray letters = StringToAnsi(u" оеаинтсрвлкмдпуяыьгзбчйхжшюцщэфъ");
        for (qsizetype i = 0; i < letters.size(); ++i)
            t[static_cast<unsigned char>(letters[i])] = int(letters.size() - i);
        return t;
    }();
    return table;
}

TSearchNeedle MakeNeedle(QByteArray folded, const std::array<char, 256>& fold) {
    TSearchNeedle needle;
    needle.Bytes = std::move(folded);
    const QByteArray& bytes = needle.Bytes;
    const std::array<int, 256>& common = Commonness();
    for (qsizetype j = 1; j < bytes.size(); ++j)
        if (common[static_cast<unsigned char>(bytes[j])] <
            common[static_cast<unsigned char>(bytes[needle.Anchor])])
            needle.Anchor = j;
    if (bytes.isEmpty())
        return needle;
    needle.AnchorByte = bytes[needle.Anchor];
    for (int b = 0; b < 256; ++b) {
        if (fold[b] != needle.AnchorByte)
            continue;
        if (needle.VariantCount == 4) {
            needle.VariantCount = 0;
            break;
        }
        needle.Variants[needle.VariantCount++] = static_cast<unsigned char>(b);
    }
    return needle;
}

// The folded needle at text position start.
bool MatchesAt(const unsigned char* start, const TSearchNeedle& needle,
               const std::array<char, 256>& fold) {
    for (qsizetype j = 0; j < needle.Bytes.size(); ++j)
        if (fold[start[j]] != needle.Bytes[j])
            return false;
    return true;
}

// The places where the anchor byte can be run from first to last; sixteen
// at a time where the processor compares bytes in bulk.
bool Contains(QByteArrayView text, const TSearchNeedle& needle, const std::array<char, 256>& fold) {
    const qsizetype n = needle.Bytes.size();
    if (n == 0 || text.size() < n)
        return false;
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    const qsizetype anchor = needle.Anchor;
    const qsizetype last = text.size() - n + anchor;
    qsizetype p = anchor;
#if defined(__SSE2__) || defined(_M_X64)
    if (needle.VariantCount > 0) {
        __m128i variants[4];
        for (int v = 0; v < 4; ++v)
            variants[v] =
                _mm_set1_epi8(static_cast<char>(needle.Variants[v < needle.VariantCount ? v : 0]));
        // The last block ends at the last place and overlaps the one before;
        // the places seen already are masked off.
        while (p <= last && last - anchor >= 15) {
            const qsizetype start = std::min(p, last - 15);
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + start));
            const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, variants[0]),
                                                           _mm_cmpeq_epi8(bytes, variants[1])),
                                              _mm_or_si128(_mm_cmpeq_epi8(bytes, variants[2]),
                                                           _mm_cmpeq_epi8(bytes, variants[3])));
            auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits)) & (0xFFFFu << (p - start));
            for (; mask != 0; mask &= mask - 1)
                if (MatchesAt(data + start + std::countr_zero(mask) - anchor, needle, fold))
                    return true;
            p = start + 16;
        }
    }
#endif
    for (; p <= last; ++p)
        if (fold[data[p]] == needle.AnchorByte && MatchesAt(data + p - anchor, needle, fold))
            return true;
    return false;
}

} // namespace

QByteArray FoldedAnsi(QByteArrayView ansi) {
    const std::array<char, 256>& fold = FoldTable();
    QByteArray bytes(ansi.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < ansi.size(); ++i)
        bytes[i] = fold[static_cast<unsigned char>(ansi[i])];
    return bytes;
}

std::optional<QByteArray> FoldedSearchText(QStringView text) {
    QByteArray bytes = StringToAnsi(text);
    // '?' is what the code page makes of a character it cannot hold.
    if (AnsiToString(bytes) != text)
        return std::nullopt;
    return FoldedAnsi(bytes);
}

TSearchNeedle SearchNeedle(QStringView text) {
    std::optional<QByteArray> folded = FoldedSearchText(text);
    if (!folded)
        return TSearchNeedle{};
    TSearchNeedle needle = MakeNeedle(std::move(*folded), FoldTable());
    needle.Possible = true;
    return needle;
}

bool FilmContains(const TFilmRecord& film, const TSearchNeedle& needle) {
    const std::array<char, 256>& fold = FoldTable();
    return Contains(TextOf(film.Title), needle, fold) ||
           Contains(TextOf(film.Director), needle, fold) ||
           Contains(TextOf(film.Cast1), needle, fold) ||
           Contains(TextOf(film.Cast2), needle, fold) ||
           Contains(TextOf(film.Cast3), needle, fold) || Contains(TextOf(film.Cast4), needle, fold);
}

std::optional<uint16_t> FindFilm(const TCatalogue& catalogue, QStringView text, uint16_t current,
                                 TFindStep step) {
    const int count = catalogue.NextFilm > 0 ? qMin<int>(catalogue.NextFilm - 1, MaxFilms) : 0;
    const TSearchNeedle needle = SearchNeedle(text);
    if (needle.Bytes.isEmpty() || count == 0)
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
        if (FilmContains(catalogue.Films[k], needle))
            return static_cast<uint16_t>(k);
        k = backward ? (k == 1 ? count : k - 1) : k % count + 1;
    }
    return std::nullopt;
}

std::optional<uint16_t> FindFilmAmong(const TCatalogue& catalogue, QStringView text,
                                      uint16_t current, TFindStep step,
                                      std::span<const uint16_t> films) {
    const auto count = static_cast<std::ptrdiff_t>(films.size());
    const TSearchNeedle needle = SearchNeedle(text);
    if (needle.Bytes.isEmpty() || count == 0)
        return std::nullopt;
    const bool backward = step == TFindStep::Previous;
    // The walk starts at the current film's place among the films. One that
    // is not among them starts it where it would stand in ascending films, and
    // at either end of films in another order.
    std::ptrdiff_t i = 0;
    const auto at = std::find(films.begin(), films.end(), current);
    if (at != films.end()) {
        i = at - films.begin();
        if (step == TFindStep::Next)
            i = (i + 1) % count;
        else if (backward)
            i = i == 0 ? count - 1 : i - 1;
    } else if (!std::is_sorted(films.begin(), films.end())) {
        i = backward ? count - 1 : 0;
    } else if (backward) {
        i = std::lower_bound(films.begin(), films.end(), current) - films.begin() - 1;
        if (i < 0)
            i = count - 1;
    } else {
        const auto from = std::lower_bound(films.begin(), films.end(), current);
        i = from == films.end() ? 0 : from - films.begin();
    }
    for (std::ptrdiff_t seen = 0; seen < count; ++seen) {
        if (FilmContains(catalogue.FilmEntry(films[static_cast<std::size_t>(i)]), needle))
            return films[static_cast<std::size_t>(i)];
        i = backward ? (i == 0 ? count - 1 : i - 1) : (i + 1) % count;
    }
    return std::nullopt;
}
