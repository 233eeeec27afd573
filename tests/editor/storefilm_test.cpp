// SPDX-License-Identifier: GPL-3.0-or-later
#include "editortestsupport.h"
#include "tests/mainwindow/formtestsupport.h"

#include "aboutform/aboutform.h"
#include "store/cataloguefiles.h"
#include "store/filmstore.h"
#include "store/tables.h"
#include "tests/store/filmprinter.h"
#include "tests/store/roomrefusals.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/checkbox.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/label.h"
#include "toolkit/controls/memo.h"
#include "toolkit/controls/stringgrid.h"

#include <QTimer>

namespace {

// Both colours are 0xAARRGGBB with full alpha, because PixelAt's result is compared as a whole
// value.
constexpr QRgb kSilver = 0xFFC0C0C0;
constexpr QRgb kBlue = 0xFF0000FF;

// The tests work directly on the program's global tables: a film in slot k is Films[k], counted
// from 1, and NextFilm, NextDescriptionRow and NextDescriptionLine name the first free entry of
// their tables. PutThreeFilms runs before OpenForm, so the form starts up with the films already
// there.
class StoreFilm : public FormTest {
protected:
    void PutThreeFilms();
};

// A catalogue of three films, each with a two-line description.
void StoreFilm::PutThreeFilms() {
    // The slot number goes into every film's texts, so a mix-up of two films shows in a
    // comparison. The hash is one digit repeated 40 times, for example forty 2s for slot 2; '0' +
    // slot gives a digit up to slot 9.
    const auto put = [&](uint16_t slot, const QString& title) {
        PutFilm(slot, {.Title = title,
                       .Poster = "p" + QString::number(slot),
                       .Hash = QString(40, QChar('0' + slot)),
                       .Cast = {"Актёр " + title, "Актриса " + title, "", ""},
                       .Description = {"Первая строка " + title, "Вторая строка " + title}});
    };
    put(1, "Первый");
    put(2, "Второй");
    put(3, "Третий");
}

// Fills the eight edits and both memos but leaves the check boxes, the link box Memo3 and the
// grid's selection alone. A test that needs those sets them itself.
void FillEditor(TForm1& form) {
    form.Edit1->SetText("Тихая пристань");
    form.Edit2->SetText("Драма");
    form.Edit3->SetText("1968");
    form.Edit4->SetText("01:24:00");
    form.Edit5->SetText("3 июня 1968");
    form.Edit6->SetText("Пётр Ковалёв");
    form.Edit7->SetText("0123456789abcdef0123456789abcdef01234567");
    form.Edit8->SetText("tihaya0001");
    SetLines(form.Memo2, {"Анна Соколова", "Игорь Белов", "Мария Зуева", "Олег Руднев"});
    SetLines(form.Memo1, {"Молодой учитель приезжает", "в приморский посёлок."});
}

// The film as FillEditor fills the boxes, ticked as a Soviet animated film.
TFilmFields FilledCartoon() {
    // The texts repeat those of FillEditor and are compared with the stored film field by field,
    // so a change to one function has to be made in the other too.
    return {.Title = "Тихая пристань",
            .Category = "Драма",
            .Year = "1968",
            .Duration = "01:24:00",
            .Premiere = "3 июня 1968",
            .Director = "Пётр Ковалёв",
            .Cast = {"Анна Соколова", "Игорь Белов", "Мария Зуева", "Олег Руднев"},
            .IsCartoon = true,
            .IsSoviet = true,
            .PosterName = "tihaya0001",
            .MagnetHash = "0123456789abcdef0123456789abcdef01234567",
            .Description = {"Молодой учитель приезжает", "в приморский посёлок."}};
}

// The click runs the button's handler before it returns, so a test can check the tables and the
// boxes on the next line.
void Store(TForm1& form) {
    form.Button1->click();
}

TEST_F(StoreFilm, NewFilmGoesIntoTheFirstFreeSlot) {
    PutThreeFilms();
    const auto form = OpenForm();
    ASSERT_EQ(NextFilm, 4);
    SelectRow(*form, 4);
    form->ShowFilm(4);
    FillEditor(*form);
    // "Мультфильм" instead of "Фильм": both clicks leave only it ticked.
    form->CheckBox2->click();
    form->CheckBox2->click();
    // The counters are noted before the store, so the checks below ask for a step and not for
    // fixed numbers: one row, and two lines for the two lines FillEditor puts into Memo1.
    const uint16_t row = NextDescriptionRow;
    const uint16_t line = NextDescriptionLine;

    Store(*form);

    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_EQ(NextFilm, 5);
    EXPECT_EQ(NextDescriptionRow, row + 1);
    EXPECT_EQ(NextDescriptionLine, line + 2);
    const TFilmRecord& f = Films[4];
    EXPECT_EQ(f.Number, 4);
    EXPECT_EQ(ReadFilm(4), FilledCartoon());
    EXPECT_EQ(f.DescriptionRow, row);
    // A description is reached in two steps: the film names a row, and the row's Lines name the
    // text lines. The new lines lie side by side, the first at the old counter and the second one
    // after it.
    EXPECT_EQ(DescriptionRows[row].Lines[0], line);
    EXPECT_EQ(DescriptionLineText(line + 1), "в приморский посёлок.");

    // The list shows four films.
    EXPECT_EQ(form->StringGrid1->Cells(1, 4), "Тихая пристань");
    EXPECT_EQ(form->StringGrid1->Cells(0, 4), "4");
    EXPECT_EQ(form->StringGrid1->Cells(1, 5), "");
    // The editor is emptied, except the check boxes.
    EXPECT_TRUE(BoxesShow(*form, {}));
    EXPECT_FALSE(form->CheckBox1->Checked());
    EXPECT_TRUE(form->CheckBox2->Checked());
    EXPECT_TRUE(form->CheckBox3->Checked());
    EXPECT_EQ(PixelAt(form->Image2, 0, 0), kBlue);
    EXPECT_EQ(PixelAt(form->Image2, 90, 125), kSilver);
    // The selection stays on the slot just filled, so a second store replaces it.
    EXPECT_EQ(form->StringGrid1->Selection().Top, 4);
    form->Edit1->SetText("Другое название");
    Store(*form);
    // NextFilm staying at 5 shows that the second store replaced slot 4 and did not append a fifth
    // film.
    EXPECT_EQ(NextFilm, 5);
    EXPECT_EQ(StringOf(Films[4].Title), "Другое название");
}

TEST_F(StoreFilm, ReplacementKeepsTheEditorAndTakesAFreshRow) {
    PutThreeFilms();
    const auto form = OpenForm();
    SelectRow(*form, 2);
    // Loading the film into the boxes first means that the store writes the unedited fields back
    // with their own texts, which the check of Cast2 below relies on.
    form->ShowFilm(2);
    const uint16_t oldRow = Films[2].DescriptionRow;
    const uint16_t row = NextDescriptionRow;
    const uint16_t line = NextDescriptionLine;
    form->Edit1->SetText("Второй, исправленный");

    Store(*form);

    EXPECT_EQ(NextFilm, 4);
    EXPECT_EQ(NextDescriptionRow, row + 1);
    EXPECT_EQ(NextDescriptionLine, line + 2);
    EXPECT_EQ(StringOf(Films[2].Title), "Второй, исправленный");
    EXPECT_EQ(StringOf(Films[2].Cast2), "Актриса Второй");
    // The film moves to the new row although its description was not edited: a replacement writes
    // the description afresh and does not reuse the old row.
    EXPECT_EQ(Films[2].DescriptionRow, row);
    EXPECT_EQ(DescriptionLineText(DescriptionRows[row].Lines[1]), "Вторая строка Второй");
    // The old row and its lines stay, referenced by nothing.
    EXPECT_EQ(DescriptionLineText(DescriptionRows[oldRow].Lines[0]), "Первая строка Второй");
    EXPECT_EQ(form->StringGrid1->Cells(1, 2), "Второй, исправленный");
    EXPECT_EQ(form->Edit1->Text(), "Второй, исправленный");
    EXPECT_EQ(form->Edit8->Text(), "p2");
    EXPECT_EQ(form->Memo1->Lines(), (QStringList{"Первая строка Второй", "Вторая строка Второй"}));
    EXPECT_EQ(StringOf(Films[3].Title), "Третий");
}

// No row is selected here, so the first store depends on the selection the form starts with. The
// second store must find film 1 still selected and replace it, leaving NextFilm at 2.
TEST_F(StoreFilm, RightAfterStartUpRowOneIsTheSlot) {
    const auto form = OpenForm();
    form->Edit1->SetText("Единственный");
    Store(*form);
    EXPECT_EQ(NextFilm, 2);
    EXPECT_EQ(StringOf(Films[1].Title), "Единственный");
    form->Edit1->SetText("Заменённый");
    Store(*form);
    EXPECT_EQ(NextFilm, 2);
    EXPECT_EQ(StringOf(Films[1].Title), "Заменённый");
}

TEST_F(StoreFilm, TextsAreCutToTheirFieldsInCodePageCharacters) {
    const auto form = OpenForm();
    // 150 letters go in and 140 must come out. Cyrillic letters show what the limit counts:
    // measured in UTF-8 bytes, two to a letter, 140 would hold just 70 of them.
    const QString title = QString(150, QChar(u'Ж'));
    form->Edit1->SetText(title);
    form->Edit3->SetText("19681");
    form->Edit8->SetText("abcdefghijkl");
    form->Edit7->SetText(QString(45, 'f'));
    SetLines(form->Memo1, {QString(85, QChar(u'я'))});
    Store(*form);
    EXPECT_EQ(StringOf(Films[1].Title), title.left(140));
    EXPECT_EQ(StringOf(Films[1].Year), "1968");
    EXPECT_EQ(StringOf(Films[1].PosterName), "abcdefghij");
    EXPECT_EQ(StringOf(Films[1].MagnetHash), QString(40, 'f'));
    EXPECT_EQ(DescriptionLineText(DescriptionRows[Films[1].DescriptionRow].Lines[0]),
              QString(80, QChar(u'я')));
}

// Counts from 1, so Numbered(32) equals the first 32 lines of Numbered(40); a count of 0 gives an
// empty list.
QStringList Numbered(int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QString("Строка %1").arg(i);
    return lines;
}

// The store keeps the description box's lines as the box shows them, blanks
// and spaces included; which of them it keeps is the store's own rule.
TEST_F(StoreFilm, TheDescriptionIsStoredAsTheBoxShowsItUpToTheRule) {
    PutThreeFilms();
    const auto form = OpenForm();
    // Each pair holds what is typed and what must be stored. In the first, the line of one space
    // is kept, while the empty line ends the description and drops the text after it. In the
    // second, 40 lines are cut to 32.
    const std::pair<QStringList, QStringList> cases[] = {
        {{"  Первая  ", " ", "", "после пустой"}, {"  Первая  ", " "}},
        {Numbered(40), Numbered(32)},
    };
    for (const auto& [memo, stored] : cases) {
        SCOPED_TRACE(memo.size());
        SelectRow(*form, 1);
        SetLines(form->Memo1, memo);
        Store(*form);
        EXPECT_TRUE(Boxes.isEmpty());
        EXPECT_EQ(ReadFilm(1).Description, stored);
        // A replacement leaves the typed text in the box, so the film is shown again to make the
        // box hold what the tables hold.
        form->ShowFilm(1);
        EXPECT_EQ(form->Memo1->Lines(), stored);
    }
}

TEST_F(StoreFilm, EmptyCastLineKeepsTheOldField) {
    PutFilm(1, {.Title = "Фильм", .Cast = {"Первый", "Второй", "Третий", "Четвёртый"}});
    const auto form = OpenForm();
    form->ShowFilm(1);
    SetLines(form->Memo2, {"Новый первый", "", "Новый третий"});
    Store(*form);
    EXPECT_EQ(StringOf(Films[1].Cast1), "Новый первый");
    EXPECT_EQ(StringOf(Films[1].Cast2), "Второй");
    EXPECT_EQ(StringOf(Films[1].Cast3), "Новый третий");
    EXPECT_EQ(StringOf(Films[1].Cast4), "Четвёртый");

    SetLines(form->Memo2, {"Новый первый", "Новый второй"});
    Store(*form);
    EXPECT_EQ(StringOf(Films[1].Cast2), "Новый второй");
}

TEST_F(StoreFilm, CastIsTakenAsTheBoxShowsItWrapped) {
    const auto form = OpenForm();
    const QString wide =
        "Анна Соколова, Игорь Белов, Мария Зуева, Олег Руднев, Вера Гусева, Сергей Ланин";
    SetLines(form->Memo2, {wide, "Третий", "Четвёртый", "Пятый", "Шестой"});
    const QStringList shown = form->Memo2->Lines();
    // The wrap depends on the box's width and font, so it is checked first: five lines typed, six
    // shown. Without it the checks on Cast1 and Cast2 would prove nothing.
    ASSERT_EQ(shown.size(), 6) << "the wide line should take two lines of the box";

    Store(*form);

    const QString cast1 = StringOf(Films[1].Cast1);
    EXPECT_FALSE(cast1.isEmpty());
    EXPECT_TRUE(wide.startsWith(cast1));
    EXPECT_LT(cast1.size(), wide.size());
    // The two parts must join to the typed text exactly, so the wrap may not lose the space at the
    // break. The wide line uses up two of the four cast fields, and the fifth and sixth shown
    // lines are not stored.
    EXPECT_EQ(cast1 + StringOf(Films[1].Cast2), wide);
    EXPECT_EQ(StringOf(Films[1].Cast3), "Третий");
    EXPECT_EQ(StringOf(Films[1].Cast4), "Четвёртый");
}

TEST_F(StoreFilm, EmptyingTheLinkBoxLeavesTheHash) {
    PutThreeFilms();
    const auto form = OpenForm();
    SelectRow(*form, 2);
    form->ShowFilm(2);
    form->Memo3->SetText("magnet:?xt=urn:btih:ffffffffffffffffffffffffffffffffffffffff");
    // The link and Edit7 carry different hashes, so the checks can tell which one was stored.
    // Edit7 is filled last, so this text is what stands in it when the store runs.
    form->Edit7->SetText("abcdefabcdefabcdefabcdefabcdefabcdefabcd");
    Store(*form);
    EXPECT_EQ(form->Memo3->Text(), "");
    EXPECT_EQ(form->Edit7->Text(), "abcdefabcdefabcdefabcdefabcdefabcdefabcd");
    EXPECT_EQ(StringOf(Films[2].MagnetHash), "abcdefabcdefabcdefabcdefabcdefabcdefabcd");
}

// The parameter is the grid row selected before the store, one that holds no film and is not the
// first free slot, 4.
class StoreIntoNoFilm : public StoreFilm, public ::testing::WithParamInterface<int> {};

TEST_P(StoreIntoNoFilm, StoresTheNewFilmIntoTheFirstFreeSlot) {
    PutThreeFilms();
    const auto form = OpenForm();
    SelectRow(*form, GetParam());
    form->Edit1->SetText("Новый");
    Store(*form);
    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_EQ(NextFilm, 5);
    EXPECT_EQ(StringOf(Films[4].Title), "Новый");
    EXPECT_EQ(Films[4].Number, 4);
    EXPECT_EQ(form->StringGrid1->Cells(1, 4), "Новый");
    EXPECT_EQ(StringOf(Films[1].Title), "Первый");
    // No film beyond the used part of the table, and none in entry 0.
    for (int k = 5; k <= MaxFilms; ++k)
        ASSERT_TRUE(TextOf(Films[k].Title).isEmpty()) << "slot " << k;
    EXPECT_TRUE(TextOf(Films[0].Title).isEmpty());
    // As if the free slot had been selected: the next store replaces that film.
    EXPECT_EQ(form->StringGrid1->Selection().Top, 4);
    form->Edit1->SetText("Исправленный");
    Store(*form);
    EXPECT_EQ(NextFilm, 5);
    EXPECT_EQ(StringOf(Films[4].Title), "Исправленный");
}

// 5, 9 and 499 lie past the first free slot, 0 and -3 before the first film. 65537 is 65536 + 1:
// cut to 16 bits it would become 1 and overwrite the first film, which the check of Films[1] would
// catch.
INSTANTIATE_TEST_SUITE_P(Rows, StoreIntoNoFilm, ::testing::Values(5, 9, 499, 65537, 0, -3));

class FullTable : public StoreFilm, public ::testing::WithParamInterface<TRoomRefusal> {};

TEST_P(FullTable, RefusesTheStoreAndWritesNothing) {
    PutThreeFilms();
    const auto form = OpenForm();
    const TRoomRefusal& c = GetParam();
    // The table is filled after the form has opened, so the start-up still sees the ordinary
    // three-film catalogue.
    FillTable(c.Full);
    SelectRow(*form, c.Slot);
    FillEditor(*form);
    // Replaces FillEditor's two description lines, since the number of lines asked for is part of
    // the case.
    SetLines(form->Memo1, Numbered(c.Lines));
    form->Memo3->SetText("magnet:?xt=urn:btih:ffff");
    // Taken after the filling and right before the store, so equality afterwards means that a
    // refused store leaves no half-written film, row or line behind.
    const TablesImage before = CaptureTables();

    Store(*form);

    EXPECT_EQ(Boxes, QStringList{QString(c.Message) + "."});
    EXPECT_EQ(CaptureTables(), before);
    // The editor is not emptied on a refusal, so what was typed is not lost, and the catalogue
    // does not count as changed.
    EXPECT_EQ(form->Memo3->Text(), "magnet:?xt=urn:btih:ffff");
    EXPECT_EQ(form->Edit1->Text(), "Тихая пристань");
    EXPECT_FALSE(EditorOf(*form).StoredSinceSave);
}

// The case's own name becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Cases, FullTable, ::testing::ValuesIn(RoomRefusals()),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

// Rows and lines that earlier stores left to no film do not fill the tables:
// the store frees them and goes through, and every other film reads as before.
TEST_F(StoreFilm, RowsAndLinesNoFilmUsesAreFreedForTheStore) {
    PutThreeFilms();
    const auto form = OpenForm();
    // The films are kept as texts and not as row numbers, because freeing entries may move a
    // film's description to another row.
    const TFilmFields first = ReadFilm(1);
    const TFilmFields third = ReadFilm(3);
    // A counter one past the last entry means a full table, though the three films use just three
    // rows and six lines.
    NextDescriptionRow = MaxDescriptionRows + 1;
    NextDescriptionLine = MaxDescriptionLines + 1;
    SelectRow(*form, 2);
    FillEditor(*form);
    Store(*form);
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join('|').toStdString();
    EXPECT_EQ(StringOf(Films[2].Title), "Тихая пристань");
    EXPECT_EQ(ReadFilm(2).Description,
              (QStringList{"Молодой учитель приезжает", "в приморский посёлок."}));
    EXPECT_EQ(ReadFilm(1), first);
    EXPECT_EQ(ReadFilm(3), third);
    EXPECT_EQ(NextDescriptionRow, 4);
    EXPECT_EQ(NextDescriptionLine, 7);
    EXPECT_TRUE(EditorOf(*form).StoredSinceSave);
}

TEST_F(StoreFilm, TheLastRoomOfEveryTableIsUsed) {
    const auto form = OpenForm();
    // Leaves exactly one film slot, one row and two lines, which is what the store below needs. A
    // bound that is off by one would refuse it.
    NextFilm = MaxFilms;
    NextDescriptionRow = MaxDescriptionRows;
    NextDescriptionLine = MaxDescriptionLines - 1;
    SelectRow(*form, MaxFilms);
    form->Edit1->SetText("Последний");
    SetLines(form->Memo1, {"предпоследняя", "последняя"});
    Store(*form);
    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_EQ(StringOf(Films[MaxFilms].Title), "Последний");
    EXPECT_EQ(DescriptionLineText(MaxDescriptionLines), "последняя");
    EXPECT_EQ(NextFilm, MaxFilms + 1);
    EXPECT_EQ(NextDescriptionRow, MaxDescriptionRows + 1);
    EXPECT_EQ(NextDescriptionLine, MaxDescriptionLines + 1);
    // A full film table still lets a film be replaced, while rows are left.
    NextDescriptionRow = 5;
    // Slot 1 is empty but lies below NextFilm, so it counts as a film to replace. The line counter
    // still stands past its end; the store before emptied the description box, so this one brings
    // no lines.
    SelectRow(*form, 1);
    form->Edit1->SetText("Заменённый");
    Store(*form);
    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_EQ(StringOf(Films[1].Title), "Заменённый");
}

TEST_F(StoreFilm, SavedStoresComeBackOnTheNextLoad) {
    PutThreeFilms();
    const auto form = OpenForm();
    SelectRow(*form, 4);
    FillEditor(*form);
    Store(*form);
    SelectRow(*form, 2);
    form->ShowFilm(2);
    form->Edit1->SetText("Второй, исправленный");
    // The second film is stored without a description, so the round trip also covers a film that
    // has no lines.
    SetLines(form->Memo1, {});
    Store(*form);
    ASSERT_TRUE(EditorOf(*form).StoredSinceSave);

    form->Button3->click();
    ASSERT_TRUE(Boxes.isEmpty());
    EXPECT_FALSE(EditorOf(*form).StoredSinceSave);
    // Taken after the save, and the tables are then reset, so the comparison can succeed only if
    // the files bring everything back.
    const TablesImage stored = CaptureTables();
    ResetCatalogue();
    LoadCatalogue();
    EXPECT_EQ(CaptureTables(), stored);
    EXPECT_EQ(NextFilm, 5);
}

TEST_F(StoreFilm, AboutCountsTheStoredFilms) {
    PutThreeFilms();
    const auto form = OpenForm();
    // Rows 4 and 5 are each the first free slot in their turn, so both stores add a film: 3 + 2 =
    // 5.
    for (const int row : {4, 5}) {
        SelectRow(*form, row);
        form->Edit1->SetText(QString("Новый %1").arg(row));
        Store(*form);
    }
    TAbout about;
    TAbout* const previous = About;
    About = &about;
    QString shown;
    // The timer is set before the click because the dialog is read and closed from the event loop
    // that runs during the click; after it, shown must already be filled.
    QTimer::singleShot(0, &about, [&] {
        shown = about.Label4->Caption();
        about.Close();
    });
    form->BitBtn2->click();
    // The global pointer goes back before the local dialog is destroyed, or it would be left
    // pointing at a dead object.
    About = previous;
    EXPECT_EQ(shown, "Фильмов: 5");
}

} // namespace
