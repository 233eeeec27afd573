// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/controls/stringgrid.h"

#include "toolkit/controls/accessibility.h"
#include "toolkit/core/exception.h"
#include "toolkit/graphics/color.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Event = std::pair<int, int>; // column, row
using Events = std::vector<Event>;

// Lets a test hand input to the grid directly, past Qt's dispatch, where a
// handler's exception would otherwise unwind through the toolkit.
class ProbeGrid : public TStringGrid {
public:
    using TStringGrid::keyPressEvent;
    using TStringGrid::mousePressEvent;
};

// Shows a grid of 3 columns and 500 rows and listens to its OnSelectCell before each test. The
// handler notes each request in events_ as column and row and answers with allow_, so a test can
// read which moves were asked for and can refuse them. Select writes to the grid as a program
// does, while Key and ClickCell send input as a user does; many tests rest on that difference,
// since only the user's moves raise the event.
class StringGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        // As the program does before its windows are shown.
        InstallControlAccessibility();
        // The film list's shape.
        grid_.SetColCount(3);
        // Row 0 is the fixed header, so the rows that can be selected are 1 to 499. Tests use 550
        // for a row beyond the grid.
        grid_.SetRowCount(500);
        grid_.SetDefaultRowHeight(16);
        // A fixed size keeps the number of rows on view the same from one check to the next.
        grid_.setFixedSize(320, 240);
        grid_.SetColor(clBtnFace);
        grid_.SetColWidth(0, 30);
        grid_.SetColWidth(1, 120);
        // The last column takes what is left: 320 - 150 = 170.
        grid_.SetColWidth(2, grid_.Width() - 150);
        grid_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid_));
        QApplication::processEvents();
        // Set after the grid is shown, so that nothing in the set-up can reach events_.
        grid_.OnSelectCell = [this](QObject* sender, int col, int row, bool& canSelect) {
            EXPECT_EQ(sender, &grid_);
            // The grid must offer the move as allowed; a handler that leaves the flag alone
            // thereby agrees.
            EXPECT_TRUE(canSelect);
            events_.emplace_back(col, row);
            canSelect = allow_;
        };
    }

    // The rectangle reads left, top, right, bottom: columns 1 to 2 of one row, without the fixed
    // column.
    void Select(int row) { grid_.SetSelection({1, row, 2, row}); }

    void Key(Qt::Key key) { QTest::keyClick(&grid_, key); }

    void ClickCell(int col, int row) {
        const QRect cell = grid_.CellRect(col, row);
        // A failed ASSERT leaves this helper only: the click is not sent, but the calling test
        // goes on.
        ASSERT_FALSE(cell.isEmpty()) << "cell " << col << "," << row << " is not on view";
        QTest::mouseClick(grid_.viewport(), Qt::LeftButton, {}, cell.center());
    }

    QImage Shot() { return grid_.viewport()->grab().toImage(); }

    // Counts exact matches of the colour. The area is cut to the image first, so a rectangle that
    // reaches outside is no error and one wholly outside counts 0.
    int CountColour(const QImage& image, const QRect& area, QColor colour) {
        int count = 0;
        const QRect inside = area & image.rect();
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                count += image.pixelColor(x, y) == colour;
        return count;
    }

    QColor Highlight() const { return grid_.palette().color(QPalette::Highlight); }

    // A row wholly on view: its cells are drawn at the full row height.
    bool RowWhollyOnView(int row) {
        // CellRect is empty for a row off the view and shorter than the row height for one cut by
        // the edge, so both have to be ruled out.
        const QRect cell = grid_.CellRect(1, row);
        return !cell.isEmpty() && cell.height() == grid_.DefaultRowHeight();
    }

    ProbeGrid grid_;
    Events events_;
    bool allow_ = true;
};

TEST_F(StringGridTest, StartsOnTheFirstRowWithTheDefaultSettings) {
    ProbeGrid fresh;
    // Five columns with the first one fixed: the selection covers columns 1 to 4 of the first row
    // below the header.
    EXPECT_EQ(fresh.Selection(), (TGridRect{1, 1, 4, 1}));
    EXPECT_EQ(fresh.TopRow(), 1);
    EXPECT_EQ(fresh.RowCount(), 5);
    EXPECT_EQ(fresh.ColCount(), 5);
    EXPECT_EQ(fresh.FixedRows(), 1);
    EXPECT_EQ(fresh.DefaultRowHeight(), 24);
    EXPECT_EQ(fresh.ColWidths(4), 64);
    EXPECT_EQ(fresh.focusPolicy(), Qt::StrongFocus);
    // The list's shape from the fixture.
    EXPECT_EQ(grid_.Selection(), (TGridRect{1, 1, 2, 1}));
    EXPECT_EQ(grid_.CellRect(1, 1).height(), 16);
}

TEST_F(StringGridTest, FixedRowsAndColumnsMoveTheSelectableCells) {
    // A second header row pushes the selection and the top row, both at 1, down to 2.
    grid_.SetFixedRows(2);
    EXPECT_EQ(grid_.Selection().Top, 2);
    EXPECT_EQ(grid_.TopRow(), 2);
    ClickCell(1, 1); // now a header row
    EXPECT_TRUE(events_.empty());
    // With no fixed column the selection begins at column 0, and a click there counts as one on a
    // row.
    grid_.SetFixedCols(0);
    EXPECT_EQ(grid_.Selection(), (TGridRect{0, 2, 2, 2}));
    ClickCell(0, 5);
    EXPECT_EQ(events_, (Events{{0, 5}}));
    // Home goes to the first row below the headers, which is 2 now.
    Key(Qt::Key_Home);
    EXPECT_EQ(grid_.Selection().Top, 2);
    // Counts stay above the fixed ones, and the fixed ones below the counts.
    grid_.SetColCount(0);
    EXPECT_EQ(grid_.ColCount(), 1);
    EXPECT_THROW(grid_.ColWidths(1), Exception);
    // Two fixed rows and one to scroll are the least, so -4 becomes 3.
    grid_.SetRowCount(-4);
    EXPECT_EQ(grid_.RowCount(), 3);
    // The limit works the other way too: of 3 rows at most 2 can be fixed.
    grid_.SetFixedRows(10);
    EXPECT_EQ(grid_.FixedRows(), 2);
}

TEST_F(StringGridTest, KeepsCellTextsForAnyRow) {
    // Rows from 500 on lie beyond the row count. Their texts are kept all the same, so the grid
    // must not tie its storage to its size.
    const std::vector<Event> cells{{0, 0},   {1, 1},    {2, 499},  {0, 500},
                                   {1, 550}, {2, 1024}, {1, 70000}};
    for (const auto& [col, row] : cells)
        grid_.SetCell(col, row, QStringLiteral("Фильм %1/%2").arg(col).arg(row));
    for (const auto& [col, row] : cells)
        EXPECT_EQ(grid_.Cells(col, row), QStringLiteral("Фильм %1/%2").arg(col).arg(row));
    // A cell never written reads as empty, whether it lies beyond the rows (501) or within them.
    EXPECT_EQ(grid_.Cells(1, 501), QString());
    EXPECT_EQ(grid_.Cells(0, 1), QString());
    grid_.SetCell(1, 550, QStringLiteral("Другой"));
    EXPECT_EQ(grid_.Cells(1, 550), QStringLiteral("Другой"));
    // Writing an empty text clears the cell.
    grid_.SetCell(1, 550, QString());
    EXPECT_EQ(grid_.Cells(1, 550), QString());
}

TEST_F(StringGridTest, DrawsTheTextOfACellOnView) {
    // The rectangle holds for both pictures, as writing a text neither scrolls the view nor
    // changes a size.
    const QRect cell = grid_.CellRect(1, 2);
    const QImage before = Shot();
    grid_.SetCell(1, 2, QStringLiteral("Солярис"));
    const QImage after = Shot();
    EXPECT_NE(before.copy(cell), after.copy(cell));
    // Its neighbour below is untouched.
    const QRect below = grid_.CellRect(1, 3);
    EXPECT_EQ(before.copy(below), after.copy(below));
}

TEST_F(StringGridTest, ProgramWritesRaiseNoEvent) {
    // Row 550 is past the last one, 499. The grid keeps it as top row and as selection just as
    // written, without pulling it back.
    grid_.SetTopRow(550);
    Select(550);
    EXPECT_EQ(grid_.TopRow(), 550);
    EXPECT_EQ(grid_.Selection(), (TGridRect{1, 550, 2, 550}));
    // Back inside the grid, selection and top row are still set independently of each other.
    Select(7);
    grid_.SetTopRow(3);
    grid_.SetCell(1, 7, QStringLiteral("Сталкер"));
    EXPECT_EQ(grid_.Selection().Top, 7);
    EXPECT_EQ(grid_.TopRow(), 3);
    EXPECT_TRUE(events_.empty());
}

TEST_F(StringGridTest, TopRowAboveTheScrollingRowsIsTheFirstOne) {
    // Unlike a row past the end, a top row above the first scrolling one is corrected, to 1.
    grid_.SetTopRow(0);
    EXPECT_EQ(grid_.TopRow(), 1);
    grid_.SetTopRow(-40);
    EXPECT_EQ(grid_.TopRow(), 1);
}

TEST_F(StringGridTest, ASelectionBeyondTheGridMarksNoRow) {
    Select(4);
    // Shows first that a selection on view does produce highlight pixels, so that the count of 0
    // for row 550 means something.
    EXPECT_GT(CountColour(Shot(), grid_.viewport()->rect(), Highlight()), 0);
    Select(550);
    EXPECT_EQ(CountColour(Shot(), grid_.viewport()->rect(), Highlight()), 0);
}

TEST_F(StringGridTest, ATopRowBeyondTheGridShowsOnlyTheHeader) {
    // The texts go on to row 599, past the last row, so that a row drawn by mistake would leave
    // marks on the background.
    for (int row = 0; row < 600; ++row)
        grid_.SetCell(1, row, QStringLiteral("Строка %1").arg(row));
    const int header = grid_.CellRect(1, 0).bottom() + 2; // below the header's grid line
    QRect below = grid_.viewport()->rect();
    below.setTop(header);
    const QColor base = QColor::fromRgb(clBtnFace);

    // At the usual top row some pixels below the header are not background, which shows that the
    // count can tell drawn rows from none.
    EXPECT_LT(CountColour(Shot(), below, base), below.width() * below.height());
    grid_.SetTopRow(550);
    const QImage image = Shot();
    // The count equals the whole area: not one pixel of a text, grid line or highlight is left
    // below the header.
    EXPECT_EQ(CountColour(image, below, base), below.width() * below.height());
    // The header is still drawn.
    EXPECT_LT(CountColour(image, QRect(0, 0, below.width(), header), base), below.width() * header);
    EXPECT_TRUE(grid_.CellRect(1, 550).isEmpty());
}

TEST_F(StringGridTest, RowsBeyondTheLastAreNeverDrawn) {
    for (int row = 490; row < 600; ++row)
        for (int col = 0; col < 3; ++col)
            grid_.SetCell(col, row, QStringLiteral("Строка %1").arg(row));
    // Leaves three rows to show, 497 to 499, with free space below them. The selection at 501
    // would fall into that space if it were drawn.
    grid_.SetTopRow(497);
    Select(501);
    const QRect last = grid_.CellRect(1, 499);
    ASSERT_FALSE(last.isEmpty());
    QRect below = grid_.viewport()->rect();
    below.setTop(last.bottom() + 2); // below the last row's grid line
    // The space must be taller than a row, or row 500 would have no room to appear and the check
    // would prove nothing.
    ASSERT_GT(below.height(), grid_.DefaultRowHeight());
    EXPECT_EQ(CountColour(Shot(), below, QColor::fromRgb(clBtnFace)),
              below.width() * below.height());
    EXPECT_TRUE(grid_.CellRect(1, 500).isEmpty());
}

TEST_F(StringGridTest, VisibleRowCountCountsRowsWhollyOnView) {
    // With 13 whole rows, say, a top row of 10 shows rows 10 to 22 in full; row 23 is cut off or
    // out of sight, and row 9 is scrolled away.
    const int visible = grid_.VisibleRowCount();
    ASSERT_GT(visible, 1);
    grid_.SetTopRow(10);
    EXPECT_TRUE(RowWhollyOnView(10));
    EXPECT_TRUE(RowWhollyOnView(10 + visible - 1));
    EXPECT_FALSE(RowWhollyOnView(10 + visible));
    EXPECT_TRUE(grid_.CellRect(1, 9).isEmpty());
}

// Turns a key into the readable name that Qt uses for shortcuts, for the messages of failed cases.
std::string KeyName(Qt::Key key) {
    return QKeySequence(key).toString().toStdString();
}

// A key pressed while the selection is past the last row, and the row it must lead to.
struct ComeBackCase {
    Qt::Key key;
    int expected;
};

// GoogleTest finds this function by the type of its argument and prints a case with it; otherwise
// it would show the bytes of the struct.
void PrintTo(const ComeBackCase& c, std::ostream* os) {
    *os << KeyName(c.key) << " to " << c.expected;
}

class StringGridComeBackTest : public StringGridTest,
                               public ::testing::WithParamInterface<ComeBackCase> {};

// From row 550 even Up leads to 499 and not to 549: the target is brought into the grid before the
// move, and the event names the row reached. Of the six keys Home alone goes to row 1. The column
// in the event is the selection's left one.
TEST_P(StringGridComeBackTest, AKeyBringsASelectionBeyondTheGridBack) {
    const ComeBackCase c = GetParam();
    grid_.SetTopRow(550);
    Select(550);
    Key(c.key);
    EXPECT_EQ(events_, (Events{{1, c.expected}}));
    EXPECT_EQ(grid_.Selection(), (TGridRect{1, c.expected, 2, c.expected}));
    // The view comes back too: the row reached is on a full view.
    EXPECT_EQ(grid_.TopRow(), c.expected == 1 ? 1 : 500 - grid_.VisibleRowCount());
    EXPECT_TRUE(RowWhollyOnView(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, StringGridComeBackTest,
    ::testing::Values(ComeBackCase{Qt::Key_Up, 499}, ComeBackCase{Qt::Key_Down, 499},
                      ComeBackCase{Qt::Key_PageUp, 499}, ComeBackCase{Qt::Key_PageDown, 499},
                      ComeBackCase{Qt::Key_Home, 1}, ComeBackCase{Qt::Key_End, 499}));

TEST_F(StringGridTest, ASelectionAboveTheGridComesBackToTheFirstRow) {
    // Row 0 is the header. One step down reaches row 1, the first that can be selected.
    Select(0);
    Key(Qt::Key_Down);
    EXPECT_EQ(events_, (Events{{1, 1}}));
    EXPECT_EQ(grid_.Selection().Top, 1);
}

// One key press from a row inside the grid. The target is from plus by, counted in rows or in
// pages; when by is 0, as for Home and End, it is absolute.
struct MoveCase {
    Qt::Key key;
    int from;
    int by; // rows moved, in pages when page is set
    bool page;
    int absolute; // the row reached when by is 0
};

void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << KeyName(c.key) << " from " << c.from;
}

class StringGridMoveTest : public StringGridTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(StringGridMoveTest, EachKeyMoveRaisesTheEventBeforeMoving) {
    const MoveCase c = GetParam();
    grid_.SetTopRow(c.from);
    Select(c.from);
    // The size of a page is asked of the grid, since it depends on the layout. With 13 whole rows,
    // PageDown from 200 would lead to 213 and PageUp to 187.
    const int expected =
        c.by == 0 ? c.absolute : c.from + c.by * (c.page ? grid_.VisibleRowCount() : 1);
    // Takes the place of the fixture's handler. It leaves the flag as it comes, which is true, so
    // the move goes through.
    grid_.OnSelectCell = [&](QObject*, int col, int row, bool&) {
        events_.emplace_back(col, row);
        // Nothing has moved while the handler runs.
        EXPECT_EQ(grid_.Selection().Top, c.from);
    };
    Key(c.key);
    // One key press asks once, whatever the distance.
    EXPECT_EQ(events_, (Events{{1, expected}}));
    EXPECT_EQ(grid_.Selection().Top, expected);
    EXPECT_TRUE(RowWhollyOnView(expected));
}

INSTANTIATE_TEST_SUITE_P(Keys, StringGridMoveTest,
                         ::testing::Values(MoveCase{Qt::Key_Down, 7, 1, false, 0},
                                           MoveCase{Qt::Key_Up, 7, -1, false, 0},
                                           MoveCase{Qt::Key_PageDown, 200, 1, true, 0},
                                           MoveCase{Qt::Key_PageUp, 200, -1, true, 0},
                                           MoveCase{Qt::Key_Home, 200, 0, false, 1},
                                           MoveCase{Qt::Key_End, 7, 0, false, 499}));

// A page up from row 3 would pass the header and a page down from 497 the last row; each stops at
// the edge, and the event carries the row where it stopped.
TEST_F(StringGridTest, PagesStopAtTheFirstAndLastRow) {
    Select(3);
    Key(Qt::Key_PageUp);
    Select(497);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(events_, (Events{{1, 1}, {1, 499}}));
}

// A key pressed on the first or last row that has nowhere further to go.
struct StayCase {
    Qt::Key key;
    int row;
};

void PrintTo(const StayCase& c, std::ostream* os) {
    *os << KeyName(c.key) << " on " << c.row;
}

class StringGridStayTest : public StringGridTest, public ::testing::WithParamInterface<StayCase> {};

// Up on row 1 would lead to row 0 and is held at 1. The target then equals the selected row, so
// there is no move to ask about and the handler is not called.
TEST_P(StringGridStayTest, AMoveOntoTheSelectedRowRaisesNothing) {
    const StayCase c = GetParam();
    Select(c.row);
    Key(c.key);
    EXPECT_TRUE(events_.empty());
    EXPECT_EQ(grid_.Selection().Top, c.row);
}

INSTANTIATE_TEST_SUITE_P(Keys, StringGridStayTest,
                         ::testing::Values(StayCase{Qt::Key_Up, 1}, StayCase{Qt::Key_PageUp, 1},
                                           StayCase{Qt::Key_Home, 1}, StayCase{Qt::Key_Down, 499},
                                           StayCase{Qt::Key_PageDown, 499},
                                           StayCase{Qt::Key_End, 499}));

TEST_F(StringGridTest, AClickOnARowRaisesTheEventAndSelectsIt) {
    Select(2);
    ClickCell(2, 5);
    // The event carries the column clicked, 2 and then 1, while the selection covers columns 1 to
    // 2 either way.
    EXPECT_EQ(events_, (Events{{2, 5}}));
    EXPECT_EQ(grid_.Selection(), (TGridRect{1, 5, 2, 5}));
    ClickCell(1, 9);
    EXPECT_EQ(events_, (Events{{2, 5}, {1, 9}}));
    EXPECT_EQ(grid_.Selection().Top, 9);
}

TEST_F(StringGridTest, AClickOnAScrolledViewPicksTheRowUnderThePointer) {
    // Row 303 is the fourth row of this view. Taking the position in the view for the row would
    // give 4.
    grid_.SetTopRow(300);
    ClickCell(1, 303);
    EXPECT_EQ(events_, (Events{{1, 303}}));
    EXPECT_EQ(grid_.Selection().Top, 303);
}

TEST_F(StringGridTest, ClicksOutsideTheSelectableCellsRaiseNothing) {
    Select(4);
    ClickCell(1, 0); // header
    ClickCell(0, 6); // fixed column
    ClickCell(2, 4); // the row already selected
    // Only the left button selects; row 6 could be selected otherwise.
    QTest::mouseClick(grid_.viewport(), Qt::RightButton, {}, grid_.CellRect(1, 6).center());
    // Below the last row, when the view is past it.
    grid_.SetTopRow(495);
    // Rows 495 to 499 fill five rows of 16 pixels, so a point 3 pixels above the bottom edge lies
    // well below the last of them.
    QTest::mouseClick(grid_.viewport(), Qt::LeftButton, {},
                      QPoint(grid_.CellRect(1, 0).center().x(), grid_.viewport()->height() - 3));
    EXPECT_TRUE(events_.empty());
    EXPECT_EQ(grid_.Selection().Top, 4);
}

TEST_F(StringGridTest, CanSelectFalseRefusesTheMove) {
    Select(7);
    grid_.SetTopRow(5);
    allow_ = false;
    Key(Qt::Key_Down);
    Key(Qt::Key_End);
    ClickCell(1, 10);
    // Each refused move is still asked about. The first is 8, one below the selected 7, and the
    // later ones start from an unchanged selection.
    EXPECT_EQ(events_, (Events{{1, 8}, {1, 499}, {1, 10}}));
    EXPECT_EQ(grid_.Selection().Top, 7);
    // A refused End must not scroll either: the view follows a move that was made, not one that
    // was asked for.
    EXPECT_EQ(grid_.TopRow(), 5);
}

TEST_F(StringGridTest, AnErrorInTheHandlerLeavesTheSelectionWhereItWas) {
    Select(7);
    grid_.SetTopRow(5);
    grid_.OnSelectCell = [](QObject*, int, int, bool&) {
        throw EInOutError(2, QStringLiteral("File not found"));
    };
    // Key and click are handed straight to the grid's handlers, so that the exception comes back
    // to EXPECT_THROW instead of passing through Qt's event loop.
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    EXPECT_THROW(grid_.keyPressEvent(&end), EInOutError);
    const QPointF point = grid_.CellRect(1, 10).center();
    QMouseEvent click(QEvent::MouseButtonPress, point, grid_.viewport()->mapToGlobal(point),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_THROW(grid_.mousePressEvent(&click), EInOutError);
    // The handler runs before anything is changed, so an exception from it leaves both selection
    // and view as they were.
    EXPECT_EQ(grid_.Selection().Top, 7);
    EXPECT_EQ(grid_.TopRow(), 5);

    // The grid goes on working afterwards.
    grid_.OnSelectCell = [this](QObject*, int col, int row, bool&) {
        events_.emplace_back(col, row);
    };
    // One step from 7 to 8: the failed calls have left nothing behind that blocks or shifts the
    // next move.
    Key(Qt::Key_Down);
    EXPECT_EQ(events_, (Events{{1, 8}}));
    EXPECT_EQ(grid_.Selection().Top, 8);
}

// With n whole rows on view, a top row of 500 - n puts row 499 last: for 13 rows that is 487, and
// 487 + 12 = 499. A higher top row would leave empty space below.
TEST_F(StringGridTest, EndReachesTheLastRowAndTheViewFollows) {
    Key(Qt::Key_End);
    EXPECT_EQ(events_, (Events{{1, 499}}));
    EXPECT_EQ(grid_.Selection().Top, 499);
    // The last row sits at the bottom of a full view.
    EXPECT_EQ(grid_.TopRow(), 500 - grid_.VisibleRowCount());
    ASSERT_TRUE(RowWhollyOnView(499));
    const QImage image = Shot();
    // The selected row is not just in its place but drawn in the highlight colour.
    EXPECT_GT(CountColour(image, grid_.CellRect(1, 499), Highlight()), 0);
    Key(Qt::Key_Home);
    EXPECT_EQ(grid_.Selection().Top, 1);
    EXPECT_EQ(grid_.TopRow(), 1);
}

// Where selection and view stand before a key press, and where both must be after it.
struct FollowCase {
    int selected;
    int top;
    Qt::Key key;
    int expectedRow;
    int expectedTop; // 0: the top row that puts the row at the bottom of the view
};

void PrintTo(const FollowCase& c, std::ostream* os) {
    *os << KeyName(c.key) << " from " << c.selected << " with top row " << c.top;
}

class StringGridFollowTest : public StringGridTest,
                             public ::testing::WithParamInterface<FollowCase> {};

// The view scrolls no further than it has to: a row above it comes in at the top, a row below it
// at the bottom, and a row already on view moves nothing.
TEST_P(StringGridFollowTest, TheViewFollowsAKeyMove) {
    const FollowCase c = GetParam();
    Select(c.selected);
    // The view is placed last, away from the selected row in most cases, so that bringing it back
    // is left to the key.
    grid_.SetTopRow(c.top);
    Key(c.key);
    EXPECT_EQ(grid_.Selection().Top, c.expectedRow);
    // Row 119 with 13 whole rows on view needs the top row 119 - 13 + 1 = 107 to stand last.
    const int expectedTop =
        c.expectedTop ? c.expectedTop : c.expectedRow - grid_.VisibleRowCount() + 1;
    EXPECT_EQ(grid_.TopRow(), expectedTop);
    EXPECT_TRUE(RowWhollyOnView(c.expectedRow));
}

INSTANTIATE_TEST_SUITE_P(
    Moves, StringGridFollowTest,
    ::testing::Values(FollowCase{7, 100, Qt::Key_Down, 8, 8},  // view below the row
                      FollowCase{120, 1, Qt::Key_Up, 119, 0},  // view above the row
                      FollowCase{7, 1, Qt::Key_Down, 8, 1},    // already on view: no scroll
                      FollowCase{20, 100, Qt::Key_Up, 19, 19}, // row above the view
                      FollowCase{400, 400, Qt::Key_Up, 399, 399}));

// A page carries selection and view by the same number of rows, so the selected row keeps its
// place, the third of the view. With 13 rows, 5 and 3 become 18 and 16, and PageUp undoes it
// exactly.
TEST_F(StringGridTest, PageMovesCarryTheViewAlong) {
    const int visible = grid_.VisibleRowCount();
    Select(5);
    grid_.SetTopRow(3);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(grid_.Selection().Top, 5 + visible);
    EXPECT_EQ(grid_.TopRow(), 3 + visible);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(grid_.Selection().Top, 5);
    EXPECT_EQ(grid_.TopRow(), 3);
}

TEST_F(StringGridTest, TheScrollBarAndTheWheelMoveOnlyTheView) {
    Select(4);
    // The bar counts from 0 and the scrolling rows from 1, so the value 20 stands for top row 21.
    grid_.verticalScrollBar()->setValue(20);
    EXPECT_EQ(grid_.TopRow(), 21);
    EXPECT_TRUE(RowWhollyOnView(21));
    const QPointF centre = QRectF(grid_.viewport()->rect()).center();
    // An angle of -120 is one notch of the wheel towards the user, which scrolls down.
    QWheelEvent wheel(centre, grid_.viewport()->mapToGlobal(centre), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid_.viewport(), &wheel);
    // No exact row is expected, since the lines scrolled for a notch are a setting of the desktop.
    EXPECT_GT(grid_.TopRow(), 21);
    EXPECT_TRUE(events_.empty());
    EXPECT_EQ(grid_.Selection().Top, 4);
}

TEST_F(StringGridTest, ATopRowBeyondTheBarsRangeSurvivesALayout) {
    // The bar's range ends where the last row reaches the bottom of the view, well before 498. The
    // change of size lays the bar out anew, and that must not pull the top row back to the end of
    // the range.
    grid_.SetTopRow(498);
    grid_.setFixedSize(330, 250);
    QApplication::processEvents();
    EXPECT_EQ(grid_.TopRow(), 498);
    EXPECT_TRUE(RowWhollyOnView(499));
}

TEST_F(StringGridTest, ColumnWidthsAreKeptAndDrawn) {
    EXPECT_EQ(grid_.ColWidths(0), 30);
    // The width the fixture worked out, 320 - 150.
    EXPECT_EQ(grid_.ColWidths(2), 170);
    EXPECT_EQ(grid_.CellRect(0, 1).width(), 30);
    // Column 0 covers pixels 0 to 29 and the grid line after it takes pixel 30.
    EXPECT_EQ(grid_.CellRect(1, 1).left(), 31);
    // A negative width is taken as 0 rather than refused, so the column stays and is merely not
    // seen.
    grid_.SetColWidth(2, -30); // a grid narrower than the fixed columns
    EXPECT_EQ(grid_.ColWidths(2), 0);
    // Makes the grid draw itself once with a column of no width.
    EXPECT_FALSE(grid_.grab().isNull());
}

TEST_F(StringGridTest, AColumnOutsideTheGridIsAnError) {
    // The columns are 0 to 2: one value just before them, one just after, one far off. Reading and
    // writing a width must both throw.
    for (const int col : {-1, 3, 1000}) {
        EXPECT_THROW(grid_.ColWidths(col), Exception) << col;
        EXPECT_THROW(grid_.SetColWidth(col, 10), Exception) << col;
    }
}

TEST_F(StringGridTest, ADoubleClickActsAsOneClick) {
    // The second press finds row 6 selected already, so it is no move and raises no second event.
    QTest::mouseDClick(grid_.viewport(), Qt::LeftButton, {}, grid_.CellRect(1, 6).center());
    EXPECT_EQ(events_, (Events{{1, 6}}));
    EXPECT_EQ(grid_.Selection().Top, 6);
}

TEST_F(StringGridTest, ClicksEndAtTheGrid) {
    // A parent that would act on a click that the grid let through.
    class Parent : public QWidget {
    public:
        // Counts presses and releases together, as Qt passes either on to the parent when a child
        // ignores it.
        int presses = 0;

    protected:
        void mousePressEvent(QMouseEvent*) override { ++presses; }
        void mouseReleaseEvent(QMouseEvent*) override { ++presses; }
    } parent;
    // Belongs to the parent once setParent is called, so it is deleted with it at the end of the
    // test.
    ProbeGrid* grid = new ProbeGrid;
    grid->setParent(&parent);
    grid->setGeometry(0, 0, 300, 200);
    parent.resize(300, 200);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    // Each button is tried on a cell and on the header, because clicks that select nothing must be
    // kept from the parent as well.
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        QTest::mouseClick(grid->viewport(), button, {}, grid->CellRect(1, 3).center());
        QTest::mouseClick(grid->viewport(), button, {}, grid->CellRect(1, 0).center());
    }
    EXPECT_EQ(parent.presses, 0);
}

TEST_F(StringGridTest, TabAndClickFocusTheGrid) {
    // A window of its own, since Tab needs another control to come from.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    auto* grid = new TStringGrid(&window);
    layout->addWidget(edit);
    layout->addWidget(grid);
    window.show();
    window.activateWindow();
    // A control has the keyboard focus only in the active window, so the checks cannot hold before
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(grid->hasFocus());
    // Takes the focus away from the grid again, so that the click has to win it back by itself.
    edit->setFocus();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 2).center());
    EXPECT_TRUE(grid->hasFocus());
}

TEST_F(StringGridTest, ScreenReadersSeeATableWithTheSelectedRow) {
    grid_.SetCell(0, 3, QStringLiteral("3"));
    grid_.SetCell(1, 3, QStringLiteral("Зеркало"));
    Select(3);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&grid_);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Table);
    // The value is the texts of the selected row joined by a space. Column 2 is empty and leaves
    // no space at the end.
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("3 Зеркало"));
    // With the selection beyond the rows there is no row to read out, so the value is empty.
    Select(550);
    EXPECT_EQ(accessible->text(QAccessible::Value), QString());
}

} // namespace
