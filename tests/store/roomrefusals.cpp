// SPDX-License-Identifier: GPL-3.0-or-later
#include "roomrefusals.h"

#include "store/filmstore.h"
#include "store/tables.h"

#include <QString>
#include <QStringList>

namespace {

constexpr const char* kNoFilmSlot = "Каталог заполнен: нет места для нового фильма";
constexpr const char* kNoLines = "Каталог заполнен: нет места для строк описания";

// Goes through PutFilm, so the store itself hands out the rows and lines; with lines at 0 the
// description stays empty.
void PutLinedFilm(TCatalogue& catalogue, int slot, int lines) {
    TFilmFields film;
    film.Title = QString("Фильм %1").arg(slot);
    for (int j = 1; j <= lines; ++j)
        film.Description << QString("Строка %1").arg(j);
    PutFilm(catalogue, slot, film);
}

} // namespace

// GoogleTest finds this by argument-dependent lookup, so it must stay in the type's own namespace.
void PrintTo(const TRoomRefusal& refusal, std::ostream* out) {
    *out << refusal.Name;
}

void FillTable(TCatalogue& catalogue, TFullTable full) {
    catalogue.ResetTables();
    if (full == TFullTable::FilmSlots) {
        // NextFilm is the first free number and films count from 1, so one past MaxFilms leaves
        // none free.
        catalogue.NextFilm = MaxFilms + 1;
        return;
    }
    for (int k = 1; k <= 255; ++k)
        PutLinedFilm(catalogue, k, LinesPerDescription);
    // 255 * 32 + 30 + 2 = 8192 lines in all. Splitting the last 32 gives RoomRefusals a film with
    // two lines to replace, and film 258 one with none.
    PutLinedFilm(catalogue, 256, 30);
    PutLinedFilm(catalogue, 257, 2);
    PutLinedFilm(catalogue, 258, 0);
}

void FillTable(TFullTable full) {
    FillTable(ProgramCatalogue(), full);
}

// The slots and line counts depend on FillTable's layout: 259 is the first number after its films.
// Change both together.
const std::vector<TRoomRefusal>& RoomRefusals() {
    static const std::vector<TRoomRefusal> refusals = {
        {"NoFilmSlot", TFullTable::FilmSlots, MaxFilms + 1, 2, kNoFilmSlot},
        {"NoFilmSlotForARowBeyond", TFullTable::FilmSlots, 2000, 2, kNoFilmSlot},
        {"NewFilmWhenTheFilmsOwnEveryLine", TFullTable::Lines, 259, 1, kNoLines},
        {"NoLineLeftForARowBeyond", TFullTable::Lines, 1000, 1, kNoLines},
        // The replaced film's own lines are freed for it, one more is not there.
        {"ReplacedFilmHasTooFewLines", TFullTable::Lines, 257, 3, kNoLines},
        {"ReplacedFilmHadNoLines", TFullTable::Lines, 258, 1, kNoLines},
    };
    return refusals;
}
