// SPDX-License-Identifier: GPL-3.0-or-later
#include "filmorder.h"

#include "mainwindow/filmfilter.h"
#include "mainwindow/filmsearch.h"
#include "store/catalogue.h"
#include "toolkit/core/codepage.h"

#include <QString>

#include <algorithm>
#include <array>

namespace {
// Which bytes of the code page are letters or digits.
const std::array<bool, 256>& Alphanumeric() {
    // The table is filled on the first call and shared by later ones; C++ runs this initialisation
    // once even if several threads arrive together.
    static const std::array<bool, 256> table = [] {
        std::array<bool, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const QString decoded = AnsiToString(QByteArrayView(&byte, 1));
            // A byte that does not decode to exactly one character counts as neither letter nor
            // digit.
            t[b] = decoded.size() == 1 && decoded[0].isLetterOrNumber();
        }
        return t;
    }();
    return table;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads the digits at `at`, at least one and at most `most`.
std::optional<int> Digits(QByteArrayView text, qsizetype& at, qsizetype most) {
    int value = 0;
    const qsizetype start = at;
    // The cap stops the reading, not the number's end: "12345" with `most` 4 gives 1234 and leaves
    // `at` on the 5, which the caller must then reject. The cap also keeps `value` far from
    // overflow.
    while (at < text.size() && at - start < most && IsDigit(text[at]))
        value = value * 10 + (text[at++] - '0');
    if (at == start)
        return std::nullopt;
    return value;
}

// Two digits after a colon, below 60.
std::optional<int> Sixtieths(QByteArrayView text, qsizetype& at) {
    if (at >= text.size() || text[at] != ':')
        return std::nullopt;
    ++at;
    const qsizetype start = at;
    const std::optional<int> value = Digits(text, at, 2);
    // "1:5" fails for its single digit and "1:60" for its range. A third digit, as in "1:355",
    // stays unread and fails in the caller.
    if (!value || at - start != 2 || *value >= 60)
        return std::nullopt;
    return value;
}

// A sort key: whether the film has the value, and the value.
struct TKey {
    bool Missing = false;
    int Number = 0;
    QByteArray Text;
};

TKey KeyOf(const TFilmRecord& film, TFilmOrder by) {
    switch (by) {
    case TFilmOrder::Catalogue:
        return {};
    case TFilmOrder::Year: {
        const std::optional<int> year = FilmYear(film);
        // A missing year gets the number 0, so two films without one compare equal and fall back
        // to their film numbers.
        return {!year, year.value_or(0), {}};
    }
    case TFilmOrder::Duration: {
        const std::optional<int> seconds = FilmDurationSeconds(film);
        return {!seconds, seconds.value_or(0), {}};
    }
    case TFilmOrder::Title: {
        QByteArray key = TitleOrderKey(film);
        // A braced list is evaluated from left to right, so isEmpty() looks at the key before it
        // is moved away.
        return {key.isEmpty(), 0, std::move(key)};
    }
    }
    return {};
}

// Within one order either the numbers or the texts are equal throughout, so one comparison serves
// every order.
int Compare(const TKey& a, const TKey& b) {
    if (a.Number != b.Number)
        return a.Number < b.Number ? -1 : 1;
    // Unsigned bytes: the folded Cyrillic letters stand in alphabetical order.
    return std::clamp(a.Text.compare(b.Text), -1, 1);
}
} // namespace

std::optional<int> FilmDurationSeconds(const TFilmRecord& film) {
    QByteArrayView text = TextOf(film.Duration).trimmed();
    qsizetype at = 0;
    const std::optional<int> first = Digits(text, at, 4);
    if (!first)
        return std::nullopt;
    // A bare number is minutes: "95" gives 5700, the same as "1:35".
    if (at == text.size())
        return *first * 60;
    if (text[at] == ':') {
        const std::optional<int> minutes = Sixtieths(text, at);
        if (!minutes)
            return std::nullopt;
        int seconds = 0;
        if (at < text.size()) {
            const std::optional<int> s = Sixtieths(text, at);
            // Nothing may follow the seconds, so "1:35:00x" is no duration.
            if (!s || at != text.size())
                return std::nullopt;
            seconds = *s;
        }
        return (*first * 60 + *minutes) * 60 + seconds;
    }
    // The blank between number and unit is optional: "95мин" reads like "95 мин".
    QByteArrayView rest = text.sliced(at).trimmed();
    const QByteArray unit = StringToAnsi(u"мин");
    if (rest == unit || rest == unit + '.')
        return *first * 60;
    return std::nullopt;
}

QByteArray TitleOrderKey(const TFilmRecord& film) {
    QByteArrayView title = TextOf(film.Title);
    const std::array<bool, 256>& alphanumeric = Alphanumeric();
    // The cast matters where char is signed: a Cyrillic byte would otherwise be a negative index.
    // A title made of signs alone ends empty, and KeyOf marks it missing.
    while (!title.isEmpty() && !alphanumeric[static_cast<unsigned char>(title.front())])
        title = title.sliced(1);
    return FoldedAnsi(title);
}

void OrderFilms(const TCatalogue& catalogue, std::vector<uint16_t>& films,
                const TWallOrder& order) {
    // Keys are worked out once per film, not anew in each comparison of the sort.
    struct TEntry {
        TKey Key;
        uint16_t Film;
    };
    std::vector<TEntry> entries;
    entries.reserve(films.size());
    for (const uint16_t film : films)
        entries.push_back({KeyOf(catalogue.FilmEntry(film), order.By), film});
    const bool inCatalogueOrder = order.By == TFilmOrder::Catalogue;
    std::sort(entries.begin(), entries.end(), [&](const TEntry& a, const TEntry& b) {
        // Tested before the direction is applied, so that reversing the order does not bring the
        // films without a value to the front.
        if (a.Key.Missing != b.Key.Missing)
            return b.Key.Missing;
        const int by = Compare(a.Key, b.Key);
        if (by != 0)
            return order.Descending ? by > 0 : by < 0;
        // In the catalogue's order all keys are equal, so reversing has to happen here. In other
        // orders ties stay ascending both ways: films 3 and 7 of the same year come as 3, 7 even
        // when descending.
        if (inCatalogueOrder && order.Descending)
            return a.Film > b.Film;
        return a.Film < b.Film;
    });
    for (std::size_t i = 0; i < entries.size(); ++i)
        films[i] = entries[i].Film;
}
