// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/filmfilter.h"
#include "mainwindow/filmorder.h"
#include "mainwindow/filmsearch.h"
#include "store/catalogue.h"
#include "store/filmstore.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <optional>
#include <vector>

// The window's find, filter and order against the table of cases that the web page
// of "zarvesta-catalogue site" passes in a browser too, so that the two never
// tell a viewer different things.

namespace {

// Reads a JSON table of films and cases and holds the window's choices, filters, orders and finds
// to the results written there. Each test gets a fresh catalogue filled with the table's films,
// turns a case into a filter through the captions a viewer would see, and compares the film
// numbers. Order and find cases may name a filter case, which is looked up in the same table. A
// table that cannot be opened or parsed gives an empty object, so each test first asserts that its
// part is there; a loop over nothing would pass.
QJsonObject Cases() {
    QFile file(QStringLiteral(ZARVESTA_RULE_CASES));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// A key the table leaves out reads as an empty string or as false, so a film there needs only the
// fields its cases turn on.
TFilmFields FilmOf(const QJsonObject& json) {
    TFilmFields film;
    film.Title = json["Title"].toString();
    film.Category = json["Category"].toString();
    film.Year = json["Year"].toString();
    film.Duration = json["Duration"].toString();
    film.Premiere = json["Premiere"].toString();
    film.Director = json["Director"].toString();
    // The table counts the cast from 1 and the array from 0: "Cast1" goes to place 0 and "Cast4"
    // to place 3.
    for (int i = 0; i < 4; ++i)
        film.Cast[std::size_t(i)] = json[QStringLiteral("Cast%1").arg(i + 1)].toString();
    film.IsFilm = json["IsFilm"].toBool();
    film.IsCartoon = json["IsCartoon"].toBool();
    film.IsSoviet = json["IsSoviet"].toBool();
    film.IsRussian = json["IsRussian"].toBool();
    film.PosterName = json["PosterName"].toString();
    film.MagnetHash = json["MagnetHash"].toString();
    for (const QJsonValue& line : json["Description"].toArray())
        film.Description << line.toString();
    return film;
}

// Keeps the order of the array, so the comparisons below check the order of the films as well as
// which ones are shown.
std::vector<int> Numbers(const QJsonArray& array) {
    std::vector<int> numbers;
    for (const QJsonValue& n : array)
        numbers.push_back(n.toInt());
    return numbers;
}

class PageRules : public ::testing::Test {
protected:
    TCatalogue catalogue;

    PageRules() : cases_(Cases()) {
        std::vector<TFilmFields> films;
        // The films go in by one call in the order of the table; the cases then refer to them by
        // number.
        for (const QJsonValue& film : cases_["Films"].toArray())
            films.push_back(FilmOf(film.toObject()));
        PutNewFilms(catalogue, films);
    }

    // The criteria of a case, its choices found by the captions the strip
    // shows them with.
    TFilmFilter FilterOf(const QJsonObject& c) const {
        TFilmFilter filter;
        const QString kind = c["Kind"].toString();
        // A kind that is missing or not known counts as all films, and so does an origin below.
        filter.Kind = kind == "films"      ? TFilmKind::Films
                      : kind == "cartoons" ? TFilmKind::Cartoons
                                           : TFilmKind::All;
        const QString origin = c["Origin"].toString();
        filter.Origin = origin == "soviet"    ? TFilmOrigin::Soviet
                        : origin == "russian" ? TFilmOrigin::Russian
                                              : TFilmOrigin::All;
        // Taken from the whole catalogue and not from the films left by the other criteria, so the
        // counts in the captions do not depend on the case.
        const TFilterChoices choices = FilterChoices(catalogue);
        if (c.contains("Decade")) {
            // A copy, so that the choice for films without a year can be added and found by its
            // caption like a decade.
            std::vector<int> decades = choices.Decades;
            if (choices.NoYear)
                decades.push_back(kNoYear);
            for (int decade : decades)
                if (DecadeCaption(decade) == c["Decade"].toString())
                    filter.Decade = decade;
            // Without this check a caption that matches nothing would leave the decade unset, and
            // the case would run with no limit on the year.
            EXPECT_TRUE(filter.Decade) << c["Decade"].toString().toStdString();
        }
        if (c.contains("Category")) {
            // The caption is compared with its count, as in "X (3)", so a wrong count is a failure
            // too. The filter then takes the choice's word, not its caption.
            for (const TCategoryChoice& choice : choices.Categories)
                if (QStringLiteral("%1 (%2)").arg(choice.Caption).arg(choice.Films) ==
                    c["Category"].toString())
                    filter.Category = choice.Word;
            EXPECT_FALSE(filter.Category.isEmpty()) << c["Category"].toString().toStdString();
        }
        filter.Word = c["Word"].toString();
        return filter;
    }

    // An order's caption as the strip's list shows it.
    static TWallOrder OrderOf(const QString& caption, bool descending) {
        const TFilmOrder by = caption == "по году"           ? TFilmOrder::Year
                              : caption == "по названию"     ? TFilmOrder::Title
                              : caption == "по длительности" ? TFilmOrder::Duration
                                                             : TFilmOrder::Catalogue;
        // The choice above falls back to the catalogue's order for any caption it does not know.
        // Only the real caption of that order may end there; a misspelt one fails here.
        EXPECT_TRUE(by != TFilmOrder::Catalogue || caption == "как в каталоге")
            << caption.toStdString();
        return {by, descending};
    }

    // The filter a case names, with the order it names.
    TFilmFilter ShownBy(const QJsonObject& c) const {
        // A case that names no filter starts from the default one. The order is then laid over it,
        // ascending if the case does not say otherwise.
        TFilmFilter filter =
            c.contains("Filter") ? FilterOf(FilterNamed(c["Filter"].toString())) : TFilmFilter{};
        if (c.contains("Order"))
            filter.Order = OrderOf(c["Order"].toString(), c["Descending"].toBool());
        return filter;
    }

    // The first case of that name is taken. With none found the failure is recorded and an empty
    // object returned, since a function with a result cannot stop the test; the filter made from
    // it then has no criteria.
    QJsonObject FilterNamed(const QString& name) const {
        for (const QJsonValue& c : cases_["Filters"].toArray())
            if (c["Name"].toString() == name)
                return c.toObject();
        ADD_FAILURE() << "no filter case " << name.toStdString();
        return {};
    }

    QJsonObject cases_;
};

TEST_F(PageRules, TheStripOffersTheChoicesOfTheTable) {
    ASSERT_FALSE(cases_.isEmpty()) << ZARVESTA_RULE_CASES;
    const TFilterChoices choices = FilterChoices(catalogue);
    QStringList decades;
    for (int decade : choices.Decades)
        decades << DecadeCaption(decade);
    // The choice for films without a year comes after the decades. The lists are compared in
    // order, so its place counts.
    if (choices.NoYear)
        decades << DecadeCaption(kNoYear);
    QStringList categories;
    for (const TCategoryChoice& choice : choices.Categories)
        categories << QStringLiteral("%1 (%2)").arg(choice.Caption).arg(choice.Films);
    const QJsonObject expected = cases_["Choices"].toObject();
    EXPECT_EQ(expected["Decades"].toVariant().toStringList(), decades);
    EXPECT_EQ(expected["Categories"].toVariant().toStringList(), categories);
}

TEST_F(PageRules, EachFilterShowsTheFilmsOfTheTable) {
    const QJsonArray filters = cases_["Filters"].toArray();
    ASSERT_FALSE(filters.isEmpty());
    for (const QJsonValue& value : filters) {
        const QJsonObject c = value.toObject();
        const std::vector<uint16_t> shown = FilteredFilms(catalogue, FilterOf(c));
        // The numbers are widened from uint16_t to int so that both sides are vectors of the same
        // type.
        EXPECT_EQ(Numbers(c["Expect"].toArray()), std::vector<int>(shown.begin(), shown.end()))
            << c["Name"].toString().toStdString();
    }
}

TEST_F(PageRules, EachOrderShowsTheFilmsOfTheTable) {
    const QJsonArray orders = cases_["Orders"].toArray();
    ASSERT_FALSE(orders.isEmpty());
    for (const QJsonValue& value : orders) {
        const QJsonObject c = value.toObject();
        // Goes through ShownBy and not FilterOf, because here the filter is a name to look up and
        // the order comes with it.
        const std::vector<uint16_t> shown = FilteredFilms(catalogue, ShownBy(c));
        EXPECT_EQ(Numbers(c["Expect"].toArray()), std::vector<int>(shown.begin(), shown.end()))
            << c["Name"].toString().toStdString();
    }
}

TEST_F(PageRules, EachFindFindsTheFilmOfTheTable) {
    const QJsonArray finds = cases_["Finds"].toArray();
    ASSERT_FALSE(finds.isEmpty());
    for (const QJsonValue& value : finds) {
        const QJsonObject c = value.toObject();
        const QString step = c["Step"].toString();
        // Any step other than "next" and "previous", a missing one included, searches from the
        // current film.
        const TFindStep how = step == "next"       ? TFindStep::Next
                              : step == "previous" ? TFindStep::Previous
                                                   : TFindStep::FromCurrent;
        // The find is given only the films on show, in the order shown, so next and previous
        // follow that list and not the catalogue.
        const std::vector<uint16_t> films = FilteredFilms(catalogue, ShownBy(c));
        const std::optional<uint16_t> found = FindFilmAmong(
            catalogue, c["Text"].toString(), uint16_t(c["Current"].toInt()), how, films);
        // Null in the table means that no film is to be found. Both sides become optional int, so
        // "nothing found" equals only null: an expected 3 with no find fails, and so does a find
        // where null is expected.
        const std::optional<int> expected =
            c["Expect"].isNull() ? std::nullopt : std::optional<int>(c["Expect"].toInt());
        EXPECT_EQ(expected, found ? std::optional<int>(*found) : std::nullopt)
            << c["Name"].toString().toStdString();
    }
}

} // namespace
