// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/filmstore.h"

#include "store/catalogue.h"
#include "tests/store/filmprinter.h"
#include "tests/store/roomrefusals.h"
#include "tests/store/storetestsupport.h"
#include "toolkit/core/codepage.h"
#include "toolkit/core/exception.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks how films are put into and read back from the fixed tables of a TCatalogue: film records,
// description rows and description lines, each with a counter that names its next free entry. A
// put fills a film's record, takes a description row and gives each stored line an entry of its
// own; a read follows those numbers back to the texts. The fixture gives every test a new
// catalogue whose counters stand at "1 1 1", so expected numbers can be worked out by hand.
// Several tests move the counters themselves to reach the end of a table without filling it.
// Refusals are proved by comparing the tables' bytes before and after.
class FilmStore : public ::testing::Test {
protected:
    TCatalogue catalogue;
};

// Every byte of the tables and the counters, to show that nothing was written.
QByteArray TablesBytes(const TCatalogue& catalogue) {
    // sizeof covers the whole table only while the member is an array; for a pointer it would give
    // the pointer's own size and the comparison would see almost nothing.
    QByteArray bytes(reinterpret_cast<const char*>(catalogue.Films), sizeof catalogue.Films);
    bytes.append(reinterpret_cast<const char*>(catalogue.DescriptionRows),
                 sizeof catalogue.DescriptionRows);
    bytes.append(reinterpret_cast<const char*>(catalogue.DescriptionLines),
                 sizeof catalogue.DescriptionLines);
    // The counters are added as text, so a counter that moved without any table being written also
    // shows as a difference.
    return bytes + Counters(catalogue).toLatin1();
}

// The lines differ from one another, so a line lost, doubled or out of order shows up when the
// description is read back. A count of 0 gives an empty list.
QStringList Numbered(int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QString("Строка %1").arg(i);
    return lines;
}

// Its two description lines are what the counters in the tests rest on: each put of this film
// takes one row and two line entries, so the first one moves "1 1 1" to "2 2 3". IsFilm and
// IsRussian keep their defaults, which the flag check below expects to be stored as 0.
TFilmFields SampleFilm() {
    TFilmFields film;
    film.Title = "Тихая пристань";
    film.Category = "Драма";
    film.Year = "1968";
    film.Duration = "01:24:00";
    film.Premiere = "3 июня 1968";
    film.Director = "Пётр Ковалёв";
    film.Cast = {"Анна Соколова", "Игорь Белов", "Мария Зуева", "Олег Руднев"};
    film.IsCartoon = true;
    film.IsSoviet = true;
    film.PosterName = "tihaya0001";
    film.MagnetHash = "0123456789abcdef0123456789abcdef01234567";
    film.Description = {"Молодой учитель приезжает", "в приморский посёлок."};
    return film;
}

TEST_F(FilmStore, AStoredFilmReadsBackAsItWasPut) {
    const TFilmFields film = SampleFilm();
    EXPECT_EQ(PutFilm(catalogue, 1, film), 1);
    EXPECT_EQ(Counters(catalogue), "2 2 3");
    EXPECT_EQ(ReadFilm(catalogue, 1), film);

    const TFilmRecord& record = catalogue.Films[1];
    EXPECT_EQ(record.Number, 1);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::array{record.IsFilm, record.IsCartoon, record.IsSoviet, record.IsRussian}),
              (std::array<uint8_t, 4>{0, 1, 1, 0}));
    EXPECT_EQ(record.DescriptionRow, 1);
    EXPECT_EQ(catalogue.DescriptionRows[1].Lines[0], 1);
    EXPECT_EQ(catalogue.DescriptionRows[1].Lines[1], 2);
    // A row shorter than its full length ends with a zero, which is where a reader stops.
    EXPECT_EQ(catalogue.DescriptionRows[1].Lines[2], 0);
    // The tables hold text in the ANSI code page, so the expected text is converted before the
    // bytes are compared.
    EXPECT_EQ(TextOf(catalogue.DescriptionLines[2]), StringToAnsi(u"в приморский посёлок."));
}

TEST_F(FilmStore, AReplacementTakesAFreshRowAndKeepsTheOldOne) {
    PutFilm(catalogue, 1, SampleFilm());
    PutFilm(catalogue, 2, SampleFilm());
    TFilmFields changed = SampleFilm();
    changed.Title = "Другое название";
    changed.Description = {"новая строка"};

    EXPECT_EQ(PutFilm(catalogue, 1, changed), 1);

    EXPECT_EQ(Counters(catalogue), "3 4 6");
    EXPECT_EQ(catalogue.Films[1].DescriptionRow, 3);
    EXPECT_EQ(ReadFilm(catalogue, 1), changed);
    // The old row and its lines stay, referenced by nothing.
    EXPECT_EQ(catalogue.DescriptionRows[1].Lines[0], 1);
    EXPECT_EQ(TextOf(catalogue.DescriptionLines[1]), StringToAnsi(u"Молодой учитель приезжает"));
}

// The selection is a signed int, wider than the 16-bit film numbers, so that negative and
// overlarge selections can be tried.
struct SlotCase {
    int selected;
    uint16_t nextFilm;
    uint16_t slot;
};

class FilmSlot : public FilmStore, public ::testing::WithParamInterface<SlotCase> {};

// A selection counts as a film only from 1 up to nextFilm - 1. With nextFilm 4, a selection of 3
// stays 3, while 0, -3 and 5 all give 4.
TEST_P(FilmSlot, IsTheSelectedFilmOrTheFirstFreeSlot) {
    catalogue.NextFilm = GetParam().nextFilm;
    EXPECT_EQ(FilmSlotFor(catalogue, GetParam().selected), GetParam().slot);
}

// 65537 would become 1 if it were cut to 16 bits before the range check, and the store would then
// overwrite film 1. The pair 1025, 1025 shows that the counter is returned as it stands at that
// value too; the room check is a separate step.
INSTANTIATE_TEST_SUITE_P(Cases, FilmSlot,
                         ::testing::Values(SlotCase{1, 4, 1}, SlotCase{3, 4, 3}, SlotCase{4, 4, 4},
                                           SlotCase{5, 4, 4}, SlotCase{0, 4, 4}, SlotCase{-3, 4, 4},
                                           SlotCase{65537, 4, 4}, SlotCase{1, 1, 1},
                                           SlotCase{1024, 1025, 1024}, SlotCase{1025, 1025, 1025}));

TEST_F(FilmStore, AStoreIntoNoFilmGoesToTheFirstFreeSlot) {
    PutFilm(catalogue, 1, SampleFilm());
    // Slot 9 is beyond the only stored film, so the film goes to slot 2 and the caller learns that
    // from the returned number.
    EXPECT_EQ(PutFilm(catalogue, 9, SampleFilm()), 2);
    EXPECT_EQ(catalogue.NextFilm, 3);
    EXPECT_TRUE(TextOf(catalogue.Films[9].Title).isEmpty());
}

TEST_F(FilmStore, AnEmptyCastLineKeepsTheOldField) {
    TFilmFields film = SampleFilm();
    PutFilm(catalogue, 1, film);
    film.Cast = {"Новый первый", "", "Новый третий", ""};
    PutFilm(catalogue, 1, film);
    EXPECT_EQ(ReadFilm(catalogue, 1).Cast, (std::array<QString, 4>{"Новый первый", "Игорь Белов",
                                                                   "Новый третий", "Олег Руднев"}));
}

// A text field is a length and a fixed run of characters. Assigning a shorter text changes the
// length and the characters it needs, and the rest of the field keeps its earlier bytes.
TEST_F(FilmStore, APutLeavesReservedAndTheBytesAfterEachText) {
    std::memcpy(catalogue.Films[1].Reserved, "\x01\x02\x03\x04", 4);
    AssignString(catalogue.Films[1].Title, QStringLiteral("Длинное старое название"));
    // With the counter at 2, slot 1 counts as a stored film, so the put replaces the record
    // prepared here by hand.
    catalogue.NextFilm = 2;
    TFilmFields film;
    film.Title = "Новое";
    PutFilm(catalogue, 1, film);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(catalogue.Films[1].Reserved), 4),
              "\x01\x02\x03\x04");
    EXPECT_EQ(catalogue.Films[1].Title.Length, 5);
    // The new title covers bytes 0 to 4. Bytes 5 to 7 still hold the old title's sixth to eighth
    // characters, "ое " with its space, at one byte a character.
    EXPECT_EQ(QByteArray(catalogue.Films[1].Title.Chars + 5, 3), StringToAnsi(u"ое "));
}

// Each text is longer than its field, and the put cuts it without an error. The limits are 140
// bytes for the title, 4 for the year, 10 for the poster name, 40 for the hash and 80 for a cast
// or description line.
TEST_F(FilmStore, TextsAreCutToTheirFields) {
    TFilmFields film;
    film.Title = QString(150, QChar(u'Ж'));
    film.Year = "19681";
    film.PosterName = "abcdefghijkl";
    film.MagnetHash = QString(45, 'f');
    film.Cast[0] = QString(90, 'c');
    film.Description = {QString(85, QChar(u'я'))};
    PutFilm(catalogue, 1, film);
    // The fields not set here stay at their defaults, so comparing whole films also shows that no
    // cut text ran over into a neighbouring field.
    TFilmFields cut;
    cut.Title = film.Title.left(140);
    cut.Year = "1968";
    cut.PosterName = "abcdefghij";
    cut.MagnetHash = QString(40, 'f');
    cut.Cast[0] = QString(80, 'c');
    cut.Description = {QString(80, QChar(u'я'))};
    EXPECT_EQ(ReadFilm(catalogue, 1), cut);
}

// The name labels the case in test names and failure output, and stored is how many leading lines
// of the description should survive the put.
struct LinesCase {
    const char* name;
    QStringList description;
    int stored;
};

// GoogleTest finds this overload by the argument's type, so it has to stay in the same namespace
// as LinesCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const LinesCase& c, std::ostream* out) {
    *out << c.name;
}

class StoredLines : public FilmStore, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(StoredLines, AreThoseBeforeTheFirstEmptyOneUpToARow) {
    const LinesCase& c = GetParam();
    EXPECT_EQ(StoredLineCount(c.description), c.stored);
    TFilmFields film;
    film.Title = "Фильм";
    film.Description = c.description;
    PutFilm(catalogue, 1, film);
    // The line counter starts at 1 and moves only by the lines kept: 40 given lines move it to 33,
    // and an empty description leaves it at 1. The row counter moves to 2 in every case.
    EXPECT_EQ(Counters(catalogue), QString("2 2 %1").arg(1 + c.stored));
    EXPECT_EQ(catalogue.Films[1].DescriptionRow, 1);
    EXPECT_EQ(ReadFilm(catalogue, 1).Description, c.description.mid(0, c.stored));
    // The unused places of the row must be zero, or a reader would run on into lines that do not
    // belong to this film.
    for (int j = c.stored; j < LinesPerDescription; ++j)
        EXPECT_EQ(catalogue.DescriptionRows[1].Lines[j], 0) << "number " << j + 1;
}

// An empty line ends the description even when text follows it, so "три" is dropped. A line of
// blanks is not empty and is kept with its blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredLines,
    ::testing::Values(LinesCase{"EmptyLineEndsIt", {"один", "два", "", "три"}, 2},
                      LinesCase{"FortyLinesFillOneRow", Numbered(40), 32},
                      LinesCase{"ExactlyThirtyTwo", Numbered(32), 32},
                      LinesCase{"NoneStillTakesARow", {}, 0}, LinesCase{"FirstEmpty", {"", "x"}, 0},
                      LinesCase{"BlanksAreNotEmpty", {" ", "  x  "}, 2}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TFilmFields Titled(const QString& title, const QStringList& description = {}) {
    TFilmFields film;
    film.Title = title;
    film.Description = description;
    return film;
}

// Wraps FillTable in the one-argument form that FreedCase::setUp takes, so that it can stand in
// the case table next to the other set-ups.
void FillLinesWithFilms(TCatalogue& catalogue) {
    FillTable(catalogue, TFullTable::Lines);
}

class FullTables : public FilmStore, public ::testing::WithParamInterface<TRoomRefusal> {};

TEST_P(FullTables, RefuseThePutAndNothingIsWritten) {
    const TRoomRefusal& c = GetParam();
    FillTable(catalogue, c.Full);
    TFilmFields film = SampleFilm();
    film.Description = Numbered(c.Lines);
    // Taken after the table is filled and before the first attempt, so one comparison at the end
    // covers both the check and the put.
    const QByteArray before = TablesBytes(catalogue);
    try {
        // The check on its own must give the same message as the put, so that a caller who asks
        // first hears the same reason.
        CheckFilmRoom(catalogue, FilmSlotFor(catalogue, c.Slot), film);
        // ADD_FAILURE lets the test go on, so the put is still tried when the check has failed to
        // refuse.
        ADD_FAILURE() << "the room check let the film through";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), c.Message);
    }
    try {
        PutFilm(catalogue, c.Slot, film);
        ADD_FAILURE() << "the put was not refused";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), c.Message);
    }
    EXPECT_EQ(TablesBytes(catalogue), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, FullTables, ::testing::ValuesIn(RoomRefusals()),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

// The same film stored again and again takes a new row each time; once the
// rows run out, the rows and lines no film uses are freed and the store goes
// on, and not before.
TEST_F(FilmStore, StoringAFilmOverAndOverNeverFillsTheTables) {
    for (int k = 1; k <= 3; ++k)
        PutFilm(catalogue, k,
                Titled(QString("Фильм %1").arg(k),
                       {QString("Строка %1.1").arg(k), QString("Строка %1.2").arg(k)}));
    std::vector<TFilmFields> films = StoredFilms(catalogue);
    // The vector counts from 0, so films[1] is film 2, the one stored over and over below.
    films[1].Description = {"новая", "и ещё одна"};
    for (int store = 1; store <= 1100; ++store) {
        // Stops at the first refused store, so that its number is reported once and not followed
        // by hundreds of others.
        ASSERT_NO_THROW(PutFilm(catalogue, 2, films[1])) << "store " << store;
        // This is store 1021: the row counter has gone from 4 to 1025 and the line counter from 7
        // to 7 + 2 * 1021 = 2049.
        if (store == MaxDescriptionRows - 3) { // every row is taken, none freed yet
            EXPECT_EQ(Counters(catalogue), "4 1025 2049");
        }
    }
    EXPECT_EQ(StoredFilms(catalogue), films);
    // Freed at store 1022: films 1 and 3 kept rows 1 and 2 and lines 1 to 4.
    EXPECT_EQ(Counters(catalogue), "4 82 163");
    EXPECT_EQ(catalogue.Films[1].DescriptionRow, 1);
    EXPECT_EQ(catalogue.Films[3].DescriptionRow, 2);
}

// A case prepares a catalogue with setUp, then stores a film of the given number of lines into
// slot; a slot one past the last film adds a new one.
struct FreedCase {
    const char* name;
    void (*setUp)(TCatalogue&);
    int slot;
    int lines;
};

void PrintTo(const FreedCase& c, std::ostream* out) {
    *out << c.name;
}

// Moving the counter past the end makes each row count as taken, although the two films name only
// rows 1 and 2. The others can therefore be freed.
void RowsLeftByEarlierStores(TCatalogue& catalogue) {
    PutFilm(catalogue, 1, SampleFilm());
    PutFilm(catalogue, 2, Titled("Второй", {"своя строка"}));
    catalogue.NextDescriptionRow = MaxDescriptionRows + 1;
}

// With the counter at the last line, one entry is left for a store that needs five, while the
// films themselves use only three lines.
void LinesLeftByEarlierStores(TCatalogue& catalogue) {
    PutFilm(catalogue, 1, SampleFilm());
    PutFilm(catalogue, 2, Titled("Второй", {"своя строка"}));
    catalogue.NextDescriptionLine = MaxDescriptionLines;
}

class FreedRoom : public FilmStore, public ::testing::WithParamInterface<FreedCase> {};

TEST_P(FreedRoom, TakesTheStoreAndEveryOtherFilmReadsAsBefore) {
    const FreedCase& c = GetParam();
    c.setUp(catalogue);
    // Read before the store, because freeing may move the rows and lines of the other films; their
    // texts must come out the same whatever numbers they get.
    std::vector<TFilmFields> films = StoredFilms(catalogue);
    TFilmFields film = SampleFilm();
    film.Title = "Новый";
    film.Description = Numbered(c.lines);
    EXPECT_NO_THROW(CheckFilmRoom(catalogue, FilmSlotFor(catalogue, c.slot), film));
    const std::uint16_t slot = PutFilm(catalogue, c.slot, film);
    // A new film extends the expected list and a replacement changes one entry of it. Slots count
    // from 1 and the vector from 0.
    if (slot == films.size() + 1)
        films.push_back(film);
    else
        films[std::size_t(slot - 1)] = film;
    EXPECT_EQ(StoredFilms(catalogue), films);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FreedRoom,
    ::testing::Values(FreedCase{"NewFilmWhenRowsAreFull", RowsLeftByEarlierStores, 3, 2},
                      FreedCase{"ReplacementWhenRowsAreFull", RowsLeftByEarlierStores, 2, 2},
                      FreedCase{"NewFilmWhenLinesAreFull", LinesLeftByEarlierStores, 3, 5},
                      // Only the lines that film 5 itself owned make room for its new ones.
                      FreedCase{"ReplacementTakesTheLinesItHad", FillLinesWithFilms, 5, 32}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The counters name the last film, the last row and the last two lines. A limit that was one too
// strict would refuse this film; after the put each counter stands one past its table's end.
TEST_F(FilmStore, TheLastRoomOfEveryTableIsUsed) {
    catalogue.NextFilm = MaxFilms;
    catalogue.NextDescriptionRow = MaxDescriptionRows;
    catalogue.NextDescriptionLine = MaxDescriptionLines - 1;
    TFilmFields film;
    film.Title = "Последний";
    film.Description = {"предпоследняя", "последняя"};
    EXPECT_NO_THROW(CheckFilmRoom(catalogue, MaxFilms, film));
    EXPECT_EQ(PutFilm(catalogue, MaxFilms, film), MaxFilms);
    EXPECT_EQ(ReadFilm(catalogue, MaxFilms), film);
    EXPECT_EQ(Counters(catalogue), QString("%1 %2 %3")
                                       .arg(MaxFilms + 1)
                                       .arg(MaxDescriptionRows + 1)
                                       .arg(MaxDescriptionLines + 1));
}

// Every film has a title of its own but the same description lines, so linesEach alone sets how
// much room a batch needs.
std::vector<TFilmFields> NewFilms(int count, int linesEach) {
    std::vector<TFilmFields> films(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        films[std::size_t(k)].Title = QString("Фильм %1").arg(k + 1);
        films[std::size_t(k)].Description = Numbered(linesEach);
    }
    return films;
}

TEST_F(FilmStore, NewFilmsThatFitAreStoredOneAfterTheOther) {
    PutFilm(catalogue, 1, SampleFilm());
    // Leaves exactly three rows and nine lines, which is what three films of three lines take. The
    // counters end one past both tables.
    catalogue.NextDescriptionRow = MaxDescriptionRows - 2;
    catalogue.NextDescriptionLine = MaxDescriptionLines - 8;
    const std::vector<TFilmFields> films = NewFilms(3, 3);
    PutNewFilms(catalogue, films);
    EXPECT_EQ(Counters(catalogue),
              QString("5 %1 %2").arg(MaxDescriptionRows + 1).arg(MaxDescriptionLines + 1));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(ReadFilm(catalogue, unsigned(k + 2)), films[std::size_t(k)]);
}

// The three counters are set directly, so a nearly full catalogue needs no real films in it.
struct BatchCase {
    const char* name;
    uint16_t nextFilm, nextRow, nextLine;
    int films, linesEach;
    const char* message;
};

void PrintTo(const BatchCase& c, std::ostream* out) {
    *out << c.name;
}

class NewFilmsRoom : public FilmStore, public ::testing::WithParamInterface<BatchCase> {};

// The batch is refused as a whole. Checking film by film would store the first ones before the
// refusal, and the byte comparison would show them.
TEST_P(NewFilmsRoom, IsCheckedForAllBeforeAnyIsWritten) {
    const BatchCase& c = GetParam();
    catalogue.NextFilm = c.nextFilm;
    catalogue.NextDescriptionRow = c.nextRow;
    catalogue.NextDescriptionLine = c.nextLine;
    const QByteArray before = TablesBytes(catalogue);
    try {
        PutNewFilms(catalogue, NewFilms(c.films, c.linesEach));
        ADD_FAILURE() << "the films were not refused";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), c.message);
    }
    EXPECT_EQ(TablesBytes(catalogue), before);
}

// The film counter at MaxFilms - 1 leaves two slots for three films, while rows and lines are
// plentiful, so the message must be the one about films.
INSTANTIATE_TEST_SUITE_P(Cases, NewFilmsRoom,
                         ::testing::Values(BatchCase{
                             "OneFilmTooMany", MaxFilms - 1, 1, 1, 3, 1,
                             "Каталог заполнен: нет места для нового фильма"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// The lines here belong to stored films, so freeing unused entries gains nothing and even three
// films of one line each are refused.
TEST_F(FilmStore, NewFilmsAreRefusedWhenTheFilmsOwnTheLines) {
    FillLinesWithFilms(catalogue);
    const QByteArray before = TablesBytes(catalogue);
    try {
        PutNewFilms(catalogue, NewFilms(3, 1));
        ADD_FAILURE() << "the films were not refused";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Каталог заполнен: нет места для строк описания");
    }
    EXPECT_EQ(TablesBytes(catalogue), before);
}

// The rows and lines that earlier stores left to no film make room for new
// films, as an import of many films needs.
TEST_F(FilmStore, NewFilmsTakeTheRoomThatNoFilmUses) {
    PutFilm(catalogue, 1, SampleFilm());
    // Two rows and eight lines remain where the batch needs three and nine, so it fits only after
    // the entries no film uses are freed.
    catalogue.NextDescriptionRow = MaxDescriptionRows - 1;
    catalogue.NextDescriptionLine = MaxDescriptionLines - 7;
    const TFilmFields first = ReadFilm(catalogue, 1);
    const std::vector<TFilmFields> films = NewFilms(3, 3);
    PutNewFilms(catalogue, films);
    EXPECT_EQ(Counters(catalogue), "5 5 12");
    EXPECT_EQ(ReadFilm(catalogue, 1), first);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(ReadFilm(catalogue, unsigned(k + 2)), films[std::size_t(k)]);
}

TEST_F(FilmStore, PutDescriptionLineAssignsTheFirstEightyBytes) {
    // MaxDescriptionLines is itself a valid number, since lines count from 1. Filling the entry
    // first makes the bytes behind the shorter text recognisable.
    AssignText(catalogue.DescriptionLines[MaxDescriptionLines], QByteArray(80, 'o'));
    PutDescriptionLine(catalogue, MaxDescriptionLines, "short");
    EXPECT_EQ(TextOf(catalogue.DescriptionLines[MaxDescriptionLines]), "short");
    // The bytes after the text stay as they were.
    EXPECT_EQ(catalogue.DescriptionLines[MaxDescriptionLines].Chars[5], 'o');
    PutDescriptionLine(catalogue, 1, QByteArray(90, 'a'));
    EXPECT_EQ(TextOf(catalogue.DescriptionLines[1]), QByteArray(80, 'a'));
    // Writing a line takes no entry: the counters stay where they were, and moving them is left to
    // the caller.
    EXPECT_EQ(Counters(catalogue), "1 1 1");
}

TEST_F(FilmStore, ReadingStopsAtTheFirstZeroOrAfter32Lines) {
    catalogue.NextFilm = 3;
    for (uint16_t j = 0; j < LinesPerDescription; ++j) {
        catalogue.DescriptionRows[1].Lines[j] = uint16_t(j + 1);
        AssignText(catalogue.DescriptionLines[j + 1], QByteArray::number(j + 1));
    }
    AssignText(catalogue.DescriptionLines[33], "after the row");
    catalogue.Films[1].DescriptionRow = 1;
    const QStringList all = ReadFilm(catalogue, 1).Description;
    ASSERT_EQ(all.size(), 32);
    EXPECT_EQ(all.first(), "1");
    EXPECT_EQ(all.last(), "32");

    // The 6 behind the zero names a line with text, which must not appear: the first zero ends the
    // description.
    catalogue.DescriptionRows[2].Lines[0] = 5;
    catalogue.DescriptionRows[2].Lines[1] = 0;
    catalogue.DescriptionRows[2].Lines[2] = 6;
    catalogue.Films[2].DescriptionRow = 2;
    EXPECT_EQ(ReadFilm(catalogue, 2).Description, QStringList{"5"});
}

// A damaged number must not lead the reader outside a table. Film 1 has row number 0 and film 2 a
// row past the end, and both read as having no description.
TEST_F(FilmStore, NumbersOutsideATableReadEmpty) {
    catalogue.NextFilm = 4;
    AssignString(catalogue.Films[1].Title, QStringLiteral("Без описания"));
    catalogue.DescriptionRows[1].Lines[0] = 1; // a row that film 1 does not name
    AssignString(catalogue.DescriptionLines[1], QStringLiteral("чужая строка"));
    catalogue.Films[2].DescriptionRow = MaxDescriptionRows + 5;
    catalogue.Films[3].DescriptionRow = 3;
    // A line number past the table gives an empty line and the reading goes on, unlike a zero,
    // which ends it. The line after it is therefore still read.
    catalogue.DescriptionRows[3].Lines[0] = MaxDescriptionLines + 1;
    catalogue.DescriptionRows[3].Lines[1] = 1;
    EXPECT_EQ(ReadFilm(catalogue, 1).Title, "Без описания");
    EXPECT_TRUE(ReadFilm(catalogue, 1).Description.isEmpty());
    EXPECT_TRUE(ReadFilm(catalogue, 2).Description.isEmpty());
    EXPECT_EQ(ReadFilm(catalogue, 3).Description, (QStringList{"", "чужая строка"}));

    // Entry 0 is given a title so that reading film 0 as empty proves the number was refused, and
    // not merely that the entry was blank.
    AssignText(catalogue.Films[0].Title, "entry 0");
    for (const unsigned n : {0u, unsigned(MaxFilms) + 1, 65535u})
        EXPECT_EQ(ReadFilm(catalogue, n), TFilmFields{}) << n;
}

TEST_F(FilmStore, AFlagOtherThanOneReadsAsSet) {
    catalogue.NextFilm = 2;
    // A flag is a whole byte, so values other than 0 and 1 can occur in it; a comparison with 1
    // would read this 7 as not set.
    catalogue.Films[1].IsRussian = 7;
    EXPECT_TRUE(ReadFilm(catalogue, 1).IsRussian);
    EXPECT_FALSE(ReadFilm(catalogue, 1).IsFilm);
}

} // namespace
