// SPDX-License-Identifier: GPL-3.0-or-later
#include "filmfilter.h"

#include "mainwindow/filmsearch.h"
#include "store/catalogue.h"
#include "toolkit/core/codepage.h"

#include <algorithm>
#include <map>
#include <set>

namespace {
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Narrows the view from both ends without copying, so the result points into the caller's bytes
// and lives no longer than they do. Text of blanks alone comes out empty.
QByteArrayView Trimmed(QByteArrayView text) {
    while (!text.isEmpty() && IsBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && IsBlank(text.back()))
        text.chop(1);
    return text;
}

// Calls visit with each word's spelling (trimmed) and its folded form, in
// the order of the field, repeats included.
template <typename Visit> void ForEachCategoryWord(QByteArrayView category, Visit visit) {
    // Each round handles the text up to the next comma: " a b,,c" gives "a b", then an empty word
    // that is skipped, then "c". Blanks inside a word stay. An empty field ends in the first round
    // with no visit.
    while (true) {
        const qsizetype comma = category.indexOf(',');
        const QByteArrayView word = Trimmed(comma < 0 ? category : category.first(comma));
        if (!word.isEmpty())
            visit(word, FoldedAnsi(word));
        if (comma < 0)
            return;
        // A comma in last place leaves an empty view here, and the next round ends the loop.
        category = category.sliced(comma + 1);
    }
}

bool KindMatches(TFilmKind kind, const TFilmRecord& film) {
    switch (kind) {
    case TFilmKind::All:
        return true;
    case TFilmKind::Films:
        return film.IsFilm != 0;
    case TFilmKind::Cartoons:
        return film.IsCartoon != 0;
    }
    // Reached only by a value that is none of the enumerators.
    return false;
}

bool OriginMatches(TFilmOrigin origin, const TFilmRecord& film) {
    switch (origin) {
    case TFilmOrigin::All:
        return true;
    case TFilmOrigin::Soviet:
        return film.IsSoviet != 0;
    case TFilmOrigin::Russian:
        return film.IsRussian != 0;
    }
    return false;
}

// Compares whole folded words for equality, so part of a word does not match and the word passed
// in must already be folded.
bool HasCategoryWord(const TFilmRecord& film, const QByteArray& word) {
    const std::vector<QByteArray> words = CategoryWords(TextOf(film.Category));
    return std::find(words.begin(), words.end(), word) != words.end();
}
} // namespace

bool FilterIsSet(const TFilmFilter& filter) {
    return filter != TFilmFilter{};
}

std::optional<int> FilmYear(const TFilmRecord& film) {
    const QByteArrayView year = TextOf(film.Year);
    if (year.size() < 4)
        return std::nullopt;
    int value = 0;
    for (qsizetype i = 0; i < 4; ++i) {
        // One character that is not a digit rejects the whole year: "198?" gives nullopt, not 198.
        if (year[i] < '0' || year[i] > '9')
            return std::nullopt;
        value = value * 10 + (year[i] - '0');
    }
    return value;
}

int FilmDecade(const TFilmRecord& film) {
    const std::optional<int> year = FilmYear(film);
    // 1987 gives 1987 - 7 = 1980. A year of "0000" gives decade 0, which stays distinct from
    // kNoYear.
    return year ? *year - *year % 10 : kNoYear;
}

std::vector<QByteArray> CategoryWords(QByteArrayView category) {
    std::vector<QByteArray> words;
    ForEachCategoryWord(category, [&](QByteArrayView, QByteArray folded) {
        if (std::find(words.begin(), words.end(), folded) == words.end())
            words.push_back(std::move(folded));
    });
    return words;
}

// The needle is built once here, so that Matches does not build it again for each film.
TFilmMatcher::TFilmMatcher(const TFilmFilter& filter)
    : filter_(filter), word_(SearchNeedle(filter.Word)) {}

bool TFilmMatcher::Matches(const TFilmRecord& film) const {
    if (!KindMatches(filter_.Kind, film) || !OriginMatches(filter_.Origin, film))
        return false;
    // Tests whether a decade is set, not its value: kNoYear is a set criterion too, and selects
    // the films whose year cannot be read.
    if (filter_.Decade && FilmDecade(film) != *filter_.Decade)
        return false;
    if (!filter_.Category.isEmpty() && !HasCategoryWord(film, filter_.Category))
        return false;
    // A word the code page cannot hold is in no film, as in the find box.
    return filter_.Word.isEmpty() || FilmContains(film, word_);
}

int CatalogueFilmCount(const TCatalogue& catalogue) {
    // NextFilm is one past the last film, so 1 means none. The clamp turns a NextFilm of 0 into 0
    // films instead of -1 and keeps the loops over Films at or below MaxFilms.
    return std::clamp(int{catalogue.NextFilm} - 1, 0, int{MaxFilms});
}

std::vector<uint16_t> FilteredFilms(const TCatalogue& catalogue, const TFilmFilter& filter) {
    const TFilmMatcher matcher(filter);
    std::vector<uint16_t> films;
    const int count = CatalogueFilmCount(catalogue);
    for (int k = 1; k <= count; ++k)
        if (matcher.Matches(catalogue.Films[k]))
            films.push_back(static_cast<uint16_t>(k));
    // The loop above already yields ascending film numbers, which is the default order, so only
    // another order needs sorting.
    if (filter.Order != TWallOrder{})
        OrderFilms(catalogue, films, filter.Order);
    return films;
}

TFilterChoices FilterChoices(const TCatalogue& catalogue) {
    TFilterChoices choices;
    // The set and the map drop repeats and keep their keys sorted, which gives both lists their
    // order without a sort at the end.
    std::set<int> decades;
    std::map<QByteArray, TCategoryChoice> categories;
    const int count = CatalogueFilmCount(catalogue);
    for (int k = 1; k <= count; ++k) {
        const TFilmRecord& film = catalogue.Films[k];
        const int decade = FilmDecade(film);
        if (decade == kNoYear)
            choices.NoYear = true;
        else
            decades.insert(decade);
        // A film counts once for a word it names twice.
        std::set<QByteArray> named;
        ForEachCategoryWord(TextOf(film.Category), [&](QByteArrayView spelling, QByteArray word) {
            if (!named.insert(word).second)
                return;
            // Indexing creates an empty entry for a new word, recognised by its empty Word. The
            // first spelling met becomes the caption, and later ones that fold alike only raise
            // the count.
            TCategoryChoice& choice = categories[word];
            if (choice.Word.isEmpty())
                choice = {AnsiToString(spelling), word, 0};
            ++choice.Films;
        });
    }
    choices.Decades.assign(decades.begin(), decades.end());
    for (auto& [word, choice] : categories)
        choices.Categories.push_back(std::move(choice));
    return choices;
}

QString DecadeCaption(int decade) {
    if (decade == kNoYear)
        return QStringLiteral("без года");
    return QStringLiteral("%1-е").arg(decade);
}

QString ShownCountCaption(int shown, int total) {
    return QStringLiteral("%1 из %2").arg(shown).arg(total);
}
