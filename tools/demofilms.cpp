// SPDX-License-Identifier: GPL-3.0-or-later
#include "demofilms.h"

#include "demowords.h"
#include "filmcolumns.h"

#include "store/catalogue.h"
#include "store/poster.h"

#include <QColor>
#include <QSet>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>

namespace {

// Invents films from a seed by combining word lists with random numbers. MakeDemoFilms runs one
// generator through all the films, so each draw shifts everything drawn after it, and the order of
// the draws is part of the result. For each film it picks a place and a hero, then a title not
// used before, then a story, which Describe turns into wrapped lines within the room left in the
// description table. Sets of used titles and poster names, and the count of lines left, are what
// one film passes on to the next.
constexpr std::string_view kHexDigits = "0123456789ABCDEF";
constexpr int kFirstYear = 1930;
constexpr int kLastYear = 2020;
constexpr int kLastSovietYear = 1991;
// What a cast line and a description line of the record hold.
constexpr qsizetype kCastLength = CapacityOf(&TFilmRecord::Cast1);
constexpr qsizetype kLineLength = DescriptionLineCapacity;
// Tries at a title not used yet before a number is put after a used one.
constexpr int kTitleDraws = 12;

QString U(const char* text) {
    return QString::fromUtf8(text);
}

QString Pick(TDemoRandom& random, std::span<const char* const> words) {
    return U(random.Pick(words));
}

QString Capitalised(QString text) {
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QString Decapitalised(QString text) {
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

// The feminine form of a surname: "Ковылин" - "Ковылина", "Рябинский" -
// "Рябинская", "Лозовой" - "Лозовая"; "Снытко" stays as it is.
QString FeminineSurname(const QString& male) {
    // Both endings are two letters long, so one cut serves them: "Рябинский" loses "ий" and
    // "Рябинск" gains "ая".
    if (male.endsWith(U("ий")) || male.endsWith(U("ой")))
        return male.chopped(2) + U("ая");
    for (const char* ending : {"ов", "ев", "ёв", "ин", "ын"})
        if (male.endsWith(U(ending)))
            return male + U("а");
    return male;
}

// A drawn person. Surname is already in the form for Gender, so Full can join the parts as they
// are.
struct TPerson {
    TGender Gender = TGender::Male;
    QString First;
    QString FirstGenitive;
    QString Surname;

    QString Full() const { return First + ' ' + Surname; }
    QString He() const { return Gender == TGender::Male ? U("он") : U("она"); }
};

TPerson DrawPerson(TDemoRandom& random, TGender gender) {
    // The first name is drawn before the surname; swapping the two would change the films of every
    // seed.
    const TFirstName& name =
        random.Pick(gender == TGender::Male ? MaleFirstNames() : FemaleFirstNames());
    const QString surname = Pick(random, Surnames());
    return {gender, U(name.Nominative), U(name.Genitive),
            gender == TGender::Male ? surname : FeminineSurname(surname)};
}

TGender DrawGender(TDemoRandom& random) {
    return random.Chance(50) ? TGender::Male : TGender::Female;
}

// The short name of a cartoon hero: "Тимоша" of "ёжик Тимоша".
QString ShortName(const TCartoonHero& hero) {
    const QString full = U(hero.Nominative);
    // With no space in the name lastIndexOf gives -1, so mid starts at 0 and the whole name is
    // returned.
    return full.mid(full.lastIndexOf(' ') + 1);
}

QString FilmTitle(TDemoRandom& random, const TPerson& hero, const TPlace& place) {
    // Seven patterns with equal chances. The forms In and From bring their own preposition, while
    // Over is the bare noun, so only that pattern adds one.
    switch (random.Below(7)) {
    case 0:
        return Pick(random, TitleEventsIn()) + ' ' + U(place.In);
    case 1:
        return Pick(random, TitleThingsOver()) + U(" над ") + U(place.Over);
    case 2:
        return Pick(random, TitleBeforeGenitive()) + ' ' + U(place.Genitive);
    case 3:
        return Pick(random, TitleBeforeFrom()) + ' ' + U(place.From);
    case 4:
        return hero.First + U(" и ") + Pick(random, TitleCompanions());
    case 5:
        return Pick(random, TitleBeforePerson()) + ' ' + hero.FirstGenitive;
    default:
        return hero.Full() + ' ' + Pick(random, TitleDeeds());
    }
}

QString CartoonTitle(TDemoRandom& random, const TCartoonHero& hero, const TPlace& place) {
    switch (random.Below(4)) {
    case 0: {
        const TGendered& deed = random.Pick(CartoonDeeds());
        // The deed is a past tense that must agree with the hero's gender, so both forms are drawn
        // as one pair.
        return U("Как ") + U(hero.Nominative) + ' ' +
               U(hero.Gender == TGender::Male ? deed.Male : deed.Female);
    }
    case 1:
        return Pick(random, CartoonTitleBefore()) + ' ' + U(hero.Genitive);
    case 2:
        return Capitalised(U(hero.Nominative)) + U(" и ") + Pick(random, TitleCompanions());
    default:
        return Capitalised(U(hero.Nominative)) + ' ' + U(place.In);
    }
}

// Draws titles until one is new; after kTitleDraws tries the last one gets the
// lowest number that makes it new, as a sequel would.
QString UniqueTitle(QSet<QString>& used, const std::function<QString()>& draw) {
    QString title;
    // An early title is accepted at the first try. The limit keeps this from running on when most
    // combinations for this hero and place are taken.
    for (int attempt = 0; attempt < kTitleDraws; ++attempt) {
        title = draw();
        if (!used.contains(title))
            break;
    }
    if (used.contains(title)) {
        const QString base = title;
        // Numbers start at 2 and go up until one is free: with "Тайна Ольховки" and "Тайна
        // Ольховки 2" both used, the result is "Тайна Ольховки 3".
        for (int sequel = 2; used.contains(title); ++sequel)
            title = base + ' ' + QString::number(sequel);
    }
    used.insert(title);
    return title;
}

QString Category(TDemoRandom& random, bool cartoon) {
    if (cartoon) {
        QString category = Pick(random, CartoonKinds());
        if (random.Chance(60))
            category += U(", ") + Pick(random, CartoonGenres());
        return category;
    }
    const QString first = Pick(random, FilmGenres());
    if (!random.Chance(50))
        return first;
    QString second = first;
    // Redraws until the genres differ, so the list must hold at least two different ones.
    while (second == first)
        second = Pick(random, FilmGenres());
    return first + U(", ") + Decapitalised(second);
}

QString Duration(TDemoRandom& random, bool cartoon) {
    // Films run 68 to 165 minutes. Of the cartoons 70% are shorts of 5 to 30 minutes and the rest
    // run 45 to 80.
    const int minutes = !cartoon            ? random.Between(68, 165)
                        : random.Chance(70) ? random.Between(5, 30)
                                            : random.Between(45, 80);
    // Both parts are padded to two digits: 84 minutes give 84 / 60 = 1 and 84 % 60 = 24, so
    // "01:24:00".
    return QStringLiteral("%1:%2:00")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString Premiere(TDemoRandom& random, int year) {
    // A film finished late in the year often reached the screens in the next one.
    const int shown = year < kLastYear && random.Chance(20) ? year + 1 : year;
    // Day 28 is the last that every month has, so no month needs a check.
    const int day = random.Between(1, 28);
    const QString month = Pick(random, MonthsGenitive());
    return QStringLiteral("%1 %2 %3").arg(day).arg(month).arg(shown);
}

// Up to four lines of actors' names, no name twice in one film.
std::array<QString, 4> Cast(TDemoRandom& random, int lines) {
    std::array<QString, 4> cast;
    QSet<QString> used;
    for (int line = 0; line < lines; ++line) {
        QString text;
        const int names = random.Between(2, 4);
        for (int n = 0; n < names; ++n) {
            QString name;
            do
                name = DrawPerson(random, DrawGender(random)).Full();
            while (used.contains(name));
            // The line is measured with the separator and the new name before either is kept. A
            // name that does not fit ends the line and is not marked as used, so a later line may
            // still draw it.
            const QString longer = text.isEmpty() ? name : text + U(", ") + name;
            if (longer.size() > kCastLength)
                break;
            used.insert(name);
            text = longer;
        }
        cast[std::size_t(line)] = text;
    }
    return cast;
}

QString MagnetHash(TDemoRandom& random) {
    QString hash;
    for (int i = 0; i < MagnetHashDigits; ++i)
        hash +=
            QLatin1Char(kHexDigits[random.Below(static_cast<std::uint32_t>(kHexDigits.size()))]);
    return hash;
}

TColor PosterColor(TDemoRandom& random) {
    // Hue covers the whole circle, while saturation and value stay clear of both ends of their 0
    // to 255 scale, so no field comes out grey, black or glaring.
    const int hue = random.Between(0, 359);
    const int saturation = random.Between(90, 210);
    const int value = random.Between(80, 200);
    return QColor::fromHsv(hue, saturation, value).rgb();
}

// Most descriptions are a few lines; some are long, up to a full row.
int DescriptionTarget(TDemoRandom& random) {
    // Of 100 equal chances, 2 give 1 or 2 lines, 85 give 3 to 8, 10 give 9 to 16, and 3 give 17 up
    // to a full row.
    const int kind = random.Between(0, 99);
    if (kind < 2)
        return random.Between(1, 2);
    if (kind < 87)
        return random.Between(3, 8);
    if (kind < 97)
        return random.Between(9, 16);
    return random.Between(17, int(LinesPerDescription));
}

// Fills lines of at most kLineLength characters, word by word.
QStringList Wrap(const QStringList& sentences) {
    // Words run on across sentence ends, so a sentence does not start a line of its own. The 1
    // added in the length test is the joining space. Words are not split, so each must fit a line
    // by itself.
    QStringList lines;
    QString line;
    for (const QString& sentence : sentences)
        for (const QString& word : sentence.split(' ', Qt::SkipEmptyParts)) {
            if (line.isEmpty())
                line = word;
            else if (line.size() + 1 + word.size() <= kLineLength)
                line += ' ' + word;
            else {
                lines.append(line);
                line = word;
            }
        }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

// Hands out the words of a list in a shuffled order, each once before any
// comes again, so a long description does not repeat itself early.
class TCycle {
public:
    // Copies the list's pointers, since the shuffle reorders them, but keeps a reference to the
    // generator, which must outlive the cycle. The list must not be empty: Next divides by its
    // size.
    TCycle(TDemoRandom& random, std::span<const char* const> words)
        : random_(random), words_(words.begin(), words.end()) {}

    QString Next() {
        // A Fisher-Yates shuffle at the start of each round, the first included, so creating a
        // cycle draws nothing. Drawing from i + 1 places lets a word stay where it is, which keeps
        // all orders equally likely. The last word of one round may open the next.
        if (next_ == 0)
            for (std::size_t i = words_.size() - 1; i > 0; --i)
                std::swap(words_[i], words_[random_.Below(static_cast<std::uint32_t>(i + 1))]);
        const char* word = words_[next_];
        next_ = (next_ + 1) % words_.size();
        return U(word);
    }

private:
    TDemoRandom& random_;
    std::vector<const char*> words_;
    std::size_t next_ = 0;
};

// The sentences of a story, in the order they are added to a description
// (the most telling first), each with its place in the story's reading order.
struct TStory {
    struct TSentence {
        int Place;
        QString Text;
    };
    std::vector<TSentence> Core;
    // Called only once Core is used up, so its draws depend on how long the description gets.
    std::function<QString()> Filler; // a further sentence for the middle
};

// Takes sentences of the story until the wrapped text has `target` lines,
// never more than `limit` lines.
QStringList Describe(const TStory& story, int target, int limit) {
    // Fillers take the places 1000, 1001 and so on, which keeps them in the order drawn and, below
    // 1000 of them, ahead of the closing places 2000 and 2001.
    constexpr int kFillerPlace = 1000; // fillers go before the last sentences
    std::vector<TStory::TSentence> taken;
    QStringList lines;
    auto wrapped = [&taken] {
        // Sorts a copy, so `taken` stays in the order of adding.
        std::vector<TStory::TSentence> ordered = taken;
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const auto& a, const auto& b) { return a.Place < b.Place; });
        QStringList texts;
        for (const auto& sentence : ordered)
            texts.append(sentence.Text);
        return Wrap(texts);
    };
    std::size_t next = 0;
    int fillers = 0;
    // Everything is wrapped again for each sentence, because a new one often lands in the middle.
    // The first three of a story have the places 0, 2001 and 1, and read as 0, 1, 2001.
    while (lines.size() < target) {
        TStory::TSentence sentence;
        if (next < story.Core.size())
            sentence = story.Core[next++];
        else
            sentence = {kFillerPlace + fillers++, story.Filler()};
        taken.push_back(sentence);
        QStringList longer = wrapped();
        // A sentence that overruns the limit is dropped and the previous lines stand, so the text
        // may end short of `target`. The first sentence is exempt, or a small limit would leave no
        // text; the cut after the loop trims it instead.
        if (longer.size() > limit && taken.size() > 1)
            break;
        lines = longer;
    }
    if (lines.size() > limit)
        lines = lines.mid(0, limit);
    return lines;
}

TStory FilmStory(TDemoRandom& random, const TPerson& hero, const TPlace& place) {
    // Every draw is a statement of its own, so that the order of the draws, and
    // with it the catalogue of a seed, is the same with every compiler.
    const QString opener = Pick(random, StoryOpeners());
    const QString profession =
        Pick(random, hero.Gender == TGender::Male ? MaleProfessions() : FemaleProfessions());
    const QString arrival = Pick(random, Arrivals());
    const QString closer = Pick(random, FilmClosers());
    const QString event = Pick(random, HeroEvents());
    const QString resolution = Pick(random, Resolutions());
    const TRole& role = random.Pick(Roles());
    TPerson other = DrawPerson(random, role.Gender);
    // The fillers call both people by first name alone, so the two names must differ.
    while (other.First == hero.First)
        other = DrawPerson(random, role.Gender);
    const QString roleDeed = Pick(random, RoleDeeds());
    const QString complication = Pick(random, Complications());
    TStory story;
    // Places in reading order: 0 to 3 open the story, fillers follow, 2000 and
    // 2001 end it.
    story.Core = {
        {0,
         opener + ' ' + profession + ' ' + hero.Full() + ' ' + arrival + ' ' + U(place.In) + '.'},
        {2001, closer + '.'},
        {1, U("Здесь ") + hero.He() + ' ' + event + '.'},
        {2000, hero.First + ' ' + resolution + '.'},
        {2, U(role.Text) + ' ' + other.Full() + ' ' + roleDeed + '.'},
        {3, complication + '.'},
    };
    // Shared pointers let every copy of the filler go on with the same cycles instead of each
    // repeating the words from its own start.
    auto times = std::make_shared<TCycle>(random, FillerTimes());
    auto deeds = std::make_shared<TCycle>(random, FillerDeeds());
    auto scenes = std::make_shared<TCycle>(random, FillerScenes());
    // The people are captured by value because the caller's hero is gone by the time Describe
    // calls the filler. The generator is captured by reference, so that these draws continue the
    // one sequence, and it must outlive the story.
    story.Filler = [&random, hero, other, times, deeds, scenes] {
        // 35% of the fillers are ready scenes. Of the other 65%, the hero gets 60%, which is 39%
        // of all, and the second person 26%.
        if (random.Chance(35))
            return scenes->Next();
        const QString who = random.Chance(60) ? hero.First : other.First;
        const QString time = times->Next();
        const QString deed = deeds->Next();
        return time + ' ' + who + ' ' + deed + '.';
    };
    return story;
}

TStory CartoonStory(TDemoRandom& random, const TCartoonHero& hero) {
    const QString he = U(hero.Gender == TGender::Male ? "он" : "она");
    const QString opener = Pick(random, CartoonOpeners());
    const QString start = Pick(random, CartoonStarts());
    const QString closer = Pick(random, CartoonClosers());
    const QString friendMet = Pick(random, CartoonFriends());
    const QString resolution = Pick(random, Resolutions());
    const QString obstacle = Pick(random, CartoonObstacles());
    TStory story;
    // Uses the same places as FilmStory, 0 to 2 for the opening and 2000 and 2001 for the end,
    // since Describe puts the fillers between them.
    story.Core = {
        {0, opener + ' ' + U(hero.Nominative) + ' ' + start + '.'},
        {2001, closer + '.'},
        {1, U("По дороге ") + he + U(" встречает ") + friendMet + '.'},
        {2000, ShortName(hero) + ' ' + resolution + '.'},
        {2, obstacle + '.'},
    };
    auto times = std::make_shared<TCycle>(random, FillerTimes());
    auto deeds = std::make_shared<TCycle>(random, CartoonFillerDeeds());
    auto scenes = std::make_shared<TCycle>(random, CartoonFillerScenes());
    story.Filler = [&random, times, deeds, scenes] {
        if (random.Chance(35))
            return scenes->Next();
        const QString time = times->Next();
        const QString deed = deeds->Next();
        // The subject is plural here, so the deeds come from the cartoons' own list and no gender
        // has to match.
        return time + U(" друзья ") + deed + '.';
    };
    return story;
}

} // namespace

QString DrawDemoPosterName(TDemoRandom& random) {
    // The store's own function builds the name, and the lambda only supplies its numbers, each
    // from 0 to n - 1.
    return PosterNameFromDraws(
        [&random](int n) { return static_cast<int>(random.Below(static_cast<std::uint32_t>(n))); });
}

std::vector<TDemoFilm> MakeDemoFilms(int count, std::uint64_t seed) {
    // A negative count becomes 0 and gives an empty list; the upper bound keeps the films within
    // the table.
    count = std::clamp(count, 0, static_cast<int>(MaxFilms));
    TDemoRandom random(seed);
    std::vector<TDemoFilm> films;
    films.reserve(count);
    QSet<QString> titles;
    QSet<QString> posterNames;
    int linesLeft = MaxDescriptionLines;
    for (int i = 0; i < count; ++i) {
        TDemoFilm demo;
        TFilmFields& film = demo.Fields;
        film.IsCartoon = random.Chance(18);
        film.IsFilm = !film.IsCartoon;
        const int year = random.Between(kFirstYear, kLastYear);
        // 1991 still counts as Soviet and 1992 is the first Russian year, so exactly one of the
        // two flags is set.
        film.IsSoviet = year <= kLastSovietYear;
        film.IsRussian = !film.IsSoviet;
        film.Year = QString::number(year);
        const TPlace& place = random.Pick(Places());

        TStory story;
        if (film.IsCartoon) {
            const TCartoonHero& hero = random.Pick(CartoonHeroes());
            film.Title = UniqueTitle(titles, [&] { return CartoonTitle(random, hero, place); });
            story = CartoonStory(random, hero);
        } else {
            const TPerson hero = DrawPerson(random, DrawGender(random));
            film.Title = UniqueTitle(titles, [&] { return FilmTitle(random, hero, place); });
            story = FilmStory(random, hero, place);
        }
        film.Category = Category(random, film.IsCartoon);
        film.Duration = Duration(random, film.IsCartoon);
        film.Premiere = Premiere(random, year);
        film.Director =
            DrawPerson(random, random.Chance(80) ? TGender::Male : TGender::Female).Full();
        film.Cast = Cast(random, film.IsCartoon ? random.Between(1, 2) : random.Between(2, 4));

        // Every later film keeps at least one line of the table for itself.
        const int filmsAfter = count - 1 - i;
        // With 40 lines left and two films to follow, the limit is min(32, 38) = 32. If all 32 are
        // used, 8 remain, and the next film, with one after it, may take 7.
        const int limit = std::min(int(LinesPerDescription), linesLeft - filmsAfter);
        // The wish is capped by the limit, as Describe could not reach a higher target. Only the
        // lines really used are then taken off the budget.
        film.Description = Describe(story, std::min(DescriptionTarget(random), limit), limit);
        linesLeft -= film.Description.size();

        // Redrawn until unique within this catalogue, since each name becomes a poster file.
        do
            film.PosterName = DrawDemoPosterName(random);
        while (posterNames.contains(film.PosterName));
        posterNames.insert(film.PosterName);
        film.MagnetHash = MagnetHash(random);
        demo.PosterColor = PosterColor(random);
        films.push_back(std::move(demo));
    }
    return films;
}
