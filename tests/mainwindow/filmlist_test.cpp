// SPDX-License-Identifier: GPL-3.0-or-later
#include "formtestsupport.h"

#include "store/tables.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/memo.h"
#include "toolkit/controls/stringgrid.h"

#include <QApplication>
#include <QTest>

namespace {

using FilmList = FormTest;

// Counts the list's select events while passing them on to the form.
struct SelectCounter {
    // The old handler has to be saved before the body replaces it. The new one captures this, so
    // the counter must stay where it is, neither copied nor moved, while the grid raises events.
    explicit SelectCounter(TStringGrid* watched) : grid(watched), original(watched->OnSelectCell) {
        grid->OnSelectCell = [this](QObject* sender, int col, int row, bool& canSelect) {
            // The row is noted before the form's handler runs, so it is recorded whatever that
            // handler decides about canSelect.
            rows.push_back(row);
            original(sender, col, row, canSelect);
        };
    }
    TStringGrid* grid;
    TSelectCellEvent original;
    std::vector<int> rows;
};

TEST_F(FilmList, FillWritesNumberTitleAndHashUpToTheFirstEmptyTitle) {
    PutFilm(1, {.Title = "Один", .Hash = "h1"});
    PutFilm(2, {.Title = "Два", .Hash = "h2"});
    PutFilm(3, {.Title = "Три", .Hash = "h3"});
    // Slot 4 stays empty. The list ends at the first empty title and not at the end of the
    // catalogue, so film 5 must not appear.
    PutFilm(5, {.Title = "За пустым", .Hash = "h5"});
    const auto form = OpenForm(false);
    TStringGrid* grid = form->StringGrid1;
    EXPECT_EQ(grid->Cells(0, 0), "Номер");
    EXPECT_EQ(grid->Cells(1, 0), "Название");
    EXPECT_EQ(grid->Cells(2, 0), "Magnet");
    EXPECT_EQ(grid->Cells(0, 3), "3");
    EXPECT_EQ(grid->Cells(1, 3), "Три");
    EXPECT_EQ(grid->Cells(2, 3), "h3");
    EXPECT_EQ(grid->Cells(1, 5), ""); // behind the empty slot 4
    EXPECT_EQ(grid->ColWidths(0), 30);
    EXPECT_EQ(grid->ColWidths(1), 120);
    // The start-up's resize came after the fill.
    EXPECT_EQ(grid->ColWidths(2), grid->width() - 120);
    // The fill takes both other columns off the grid's width, 30 + 120 = 150, whereas the resize
    // at start-up took off only 120. The width of the last column thus depends on which ran last.
    form->FillFilmList();
    EXPECT_EQ(grid->ColWidths(2), grid->width() - 150);
}

TEST_F(FilmList, RefillNeverClearsARowAndKeepsTheSelection) {
    for (int k = 1; k <= 5; ++k)
        PutFilm(k, {.Title = QString("Фильм %1").arg(k)});
    const auto form = OpenForm(false);
    form->StringGrid1->SetSelection({1, 4, 2, 4});
    form->StringGrid1->SetTopRow(3);
    // An empty title in slot 2 makes the fill stop there. Row 1 gets its new title, while row 2
    // keeps the old text, since the fill only writes rows and does not blank them.
    AssignString(Films[2].Title, QString());
    AssignString(Films[1].Title, QStringLiteral("Новый"));
    form->FillFilmList();
    EXPECT_EQ(form->StringGrid1->Cells(1, 1), "Новый");
    EXPECT_EQ(form->StringGrid1->Cells(1, 2), "Фильм 2");
    EXPECT_EQ(form->StringGrid1->Selection().Top, 4);
    EXPECT_EQ(form->StringGrid1->TopRow(), 3);
}

TEST_F(FilmList, KeyMovesShowTheFilmOfTheNewRow) {
    for (int k = 1; k <= 8; ++k)
        PutFilm(k, {.Title = QString("Фильм %1").arg(k)});
    const auto form = OpenForm();
    SelectCounter counter(form->StringGrid1);
    // Setting the selection from code raises no select event, so the first row counted below is 8,
    // from the first key.
    form->StringGrid1->SetSelection({1, 7, 2, 7});
    form->StringGrid1->setFocus();
    QTest::keyClick(form->StringGrid1, Qt::Key_Down);
    EXPECT_EQ(form->Edit1->Text(), "Фильм 8");
    EXPECT_EQ(form->StringGrid1->Selection().Top, 8);
    QTest::keyClick(form->StringGrid1, Qt::Key_Down); // the first free slot
    EXPECT_EQ(form->Edit1->Text(), "");
    // Row 9 is the first free slot and shows as an empty film with four blank cast lines. Row 10
    // lies behind it and leaves no lines at all.
    EXPECT_EQ(form->Memo2->LineCount(), 4);
    QTest::keyClick(form->StringGrid1, Qt::Key_Down); // one after it clears the details
    EXPECT_EQ(form->Memo2->LineCount(), 0);
    EXPECT_EQ(counter.rows, (std::vector<int>{8, 9, 10}));
}

TEST_F(FilmList, FilmBeyondTheGridIsTheSelectionAndTheNextKeyBringsItBack) {
    for (int k = 1; k <= 600; ++k)
        PutFilm(k, {.Title = QString("Фильм %1").arg(k)});
    const auto form = OpenForm();
    EXPECT_EQ(form->StringGrid1->Cells(1, 550), "Фильм 550");
    SelectCounter counter(form->StringGrid1);
    // What a click on film 550 on the wall writes into the list.
    form->StringGrid1->SetTopRow(550);
    // The grid accepts cells and a selection beyond its last row, 499, without raising an event or
    // correcting the row.
    form->StringGrid1->SetSelection({1, 550, 2, 550});
    EXPECT_TRUE(counter.rows.empty());
    form->StringGrid1->setFocus();
    QTest::keyClick(form->StringGrid1, Qt::Key_Down);
    // Down from 550 does not go to 551: the row is held to the last one of the grid, and this
    // single event shows film 499.
    EXPECT_EQ(counter.rows, std::vector<int>{499});
    EXPECT_EQ(form->Edit1->Text(), "Фильм 499");
    EXPECT_EQ(form->StringGrid1->Selection().Top, 499);
}

TEST_F(FilmList, TabReachesTheCoveredListFromTheCastMemo) {
    PutFilm(1, {.Title = "Один"});
    PutFilm(2, {.Title = "Два"});
    const auto form = OpenForm();
    // QApplication::focusWidget reports a widget only in the active window, so the form has to be
    // activated before the focus is checked.
    form->activateWindow();
    form->Memo2->setFocus();
    QTest::keyClick(form->Memo2, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->StringGrid1);
    // The list starts with film 1 selected, so one step down shows film 2 and proves that the list
    // really receives the keys.
    QTest::keyClick(form->StringGrid1, Qt::Key_Down);
    EXPECT_EQ(form->Edit1->Text(), "Два");
}

} // namespace
