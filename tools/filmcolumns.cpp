// SPDX-License-Identifier: GPL-3.0-or-later
#include "filmcolumns.h"

#include <QLatin1String>

#include <algorithm>
#include <iterator>

namespace {

// The member pointer is a template argument, so each field gets a plain function of its own whose
// address the table can store. The length byte is passed on as it stands, even above the capacity.
template <auto Field> TStoredText StoredTextOf(const TFilmRecord& record) {
    const auto& text = record.*Field;
    return {text.Length, std::size(text.Chars), TextOf(text)};
}

// `Access` is a generic lambda that names the film's field, so one expression
// serves a film to read and one to fill.
template <auto Field, typename Access> constexpr TFilmColumn Text(const char* name, Access) {
    // The values follow the member order of TFilmColumn. The lambda's argument is unnamed because
    // only its type matters: a lambda without captures can be built anew as Access{}, which lets
    // the two lambdas below capture nothing and turn into function pointers.
    return {name,
            TColumnKind::Text,
            CapacityOf(Field),
            [](const TFilmFields& film) -> const QString& { return Access{}(film); },
            [](TFilmFields& film) -> QString& { return Access{}(film); },
            &StoredTextOf<Field>};
}

template <typename Access> constexpr TFilmColumn Flag(const char* name, Access) {
    // The three null pointers stand for Text, EditText and Stored. A caller must look at Kind
    // before it calls through a pointer, for Number and Description rows have none at all.
    return {name,
            TColumnKind::Flag,
            0,
            nullptr,
            nullptr,
            nullptr,
            [](const TFilmFields& film) -> const bool& { return Access{}(film); },
            [](TFilmFields& film) -> bool& { return Access{}(film); }};
}

// One row a column, kept on one line each.
// clang-format off
constexpr TFilmColumn kColumns[] = {
    {"Number", TColumnKind::Number},
    Text<&TFilmRecord::Title>("Title", [](auto& f) -> auto& { return f.Title; }),
    Text<&TFilmRecord::Category>("Category", [](auto& f) -> auto& { return f.Category; }),
    Text<&TFilmRecord::Year>("Year", [](auto& f) -> auto& { return f.Year; }),
    Text<&TFilmRecord::Duration>("Duration", [](auto& f) -> auto& { return f.Duration; }),
    Text<&TFilmRecord::Premiere>("Premiere", [](auto& f) -> auto& { return f.Premiere; }),
    Text<&TFilmRecord::Director>("Director", [](auto& f) -> auto& { return f.Director; }),
    Text<&TFilmRecord::Cast1>("Cast1", [](auto& f) -> auto& { return f.Cast[0]; }),
    Text<&TFilmRecord::Cast2>("Cast2", [](auto& f) -> auto& { return f.Cast[1]; }),
    Text<&TFilmRecord::Cast3>("Cast3", [](auto& f) -> auto& { return f.Cast[2]; }),
    Text<&TFilmRecord::Cast4>("Cast4", [](auto& f) -> auto& { return f.Cast[3]; }),
    Flag("IsFilm", [](auto& f) -> auto& { return f.IsFilm; }),
    Flag("IsCartoon", [](auto& f) -> auto& { return f.IsCartoon; }),
    Flag("IsSoviet", [](auto& f) -> auto& { return f.IsSoviet; }),
    Flag("IsRussian", [](auto& f) -> auto& { return f.IsRussian; }),
    Text<&TFilmRecord::PosterName>("PosterName", [](auto& f) -> auto& { return f.PosterName; }),
    Text<&TFilmRecord::MagnetHash>("MagnetHash", [](auto& f) -> auto& { return f.MagnetHash; }),
    {"Description", TColumnKind::Description, DescriptionLineCapacity},
};
// clang-format on

} // namespace

// The span views a constant array that lives as long as the program, so callers may keep it and
// pointers into it.
std::span<const TFilmColumn> FilmColumnTable() {
    return kColumns;
}

const TFilmColumn* FindFilmColumn(const QString& name) {
    // The comparison is exact, case included: "Title" is found, "title" and an empty name are not.
    const auto* column =
        std::find_if(std::begin(kColumns), std::end(kColumns),
                     [&](const TFilmColumn& c) { return name == QLatin1String(c.Name); });
    return column == std::end(kColumns) ? nullptr : column;
}
