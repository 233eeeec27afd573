// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/controls/accessibility.h"
#include "toolkit/controls/image.h"
#include "toolkit/controls/panel.h"
#include "toolkit/controls/stringgrid.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Checks what three controls tell assistive technology: a grid as a table, an image's parts as its
// children, and a panel's press action. The fixture shows a grid of 3 columns and 6 rows, the
// first row fixed, and its tests compare the table interface with the grid itself. The table
// leaves the fixed row out, so its row 0 is the grid's row 1. The grid's OnSelectCell handler
// notes each row in asked and answers with allow, which a test clears to refuse moves.
class GridAccess : public ::testing::Test {
protected:
    GridAccess() {
        // Comes before the first query, because Qt keeps the interface it has once made for an
        // object and hands the same one out again.
        InstallControlAccessibility();
        grid.SetColCount(3);
        grid.SetRowCount(6);
        grid.SetDefaultRowHeight(16);
        grid.resize(300, 200);
        const char* header[] = {"Номер", "Название", "Magnet"};
        for (int c = 0; c < 3; ++c)
            grid.SetCell(c, 0, header[c]);
        // Rows 4 and 5 stay empty, so that the tests can see blank rows listed as well.
        for (int k = 1; k <= 3; ++k) {
            grid.SetCell(0, k, QString::number(k));
            grid.SetCell(1, k, QString("Фильм %1").arg(k));
            grid.SetCell(2, k, QString("hash%1").arg(k));
        }
        // The rows noted here are the grid's own, one more than the table's number for the same
        // row.
        grid.OnSelectCell = [this](QObject*, int, int row, bool& canSelect) {
            asked.push_back(row);
            canSelect = allow;
        };
        grid.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid));
        table = QAccessible::queryAccessibleInterface(&grid)->tableInterface();
    }

    QStringList Row(int row) const {
        QStringList texts;
        for (int c = 0; c < table->columnCount(); ++c)
            texts << table->cellAt(row, c)->text(QAccessible::Name);
        return texts;
    }

    TStringGrid grid;
    // Belongs to the accessible interface that Qt keeps for the grid, so the fixture does not
    // delete it.
    QAccessibleTableInterface* table = nullptr;
    std::vector<int> asked;
    bool allow = true;
};

TEST_F(GridAccess, IsATableOfTheScrollingRowsWithTheFixedRowAsHeaders) {
    ASSERT_NE(table, nullptr);
    // Six rows less the fixed one.
    EXPECT_EQ(table->rowCount(), 5);
    EXPECT_EQ(table->columnCount(), 3);
    EXPECT_EQ(Row(0), QStringList({"1", "Фильм 1", "hash1"}));
    EXPECT_EQ(Row(2), QStringList({"3", "Фильм 3", "hash3"}));
    // The grid's row 4, which holds no text but still counts as a row.
    EXPECT_EQ(Row(3), QStringList({"", "", ""}));
    // The table's rows run from 0 to 4, so 5 is the first past the end.
    EXPECT_EQ(table->cellAt(5, 0), nullptr);
    QAccessibleTableCellInterface* cell = table->cellAt(1, 2)->tableCellInterface();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->rowIndex(), 1);
    EXPECT_EQ(cell->columnIndex(), 2);
    ASSERT_EQ(cell->columnHeaderCells().size(), 1);
    EXPECT_EQ(cell->columnHeaderCells()[0]->text(QAccessible::Name), "Magnet");
    EXPECT_EQ(cell->columnHeaderCells()[0]->role(), QAccessible::ColumnHeader);
    // A cell keeps its identity; it is a child of the table at its index.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&grid);
    EXPECT_EQ(table->cellAt(1, 2), table->cellAt(1, 2));
    // Children are numbered over the grid's rows with the header among them: the table's row 1 is
    // the grid's row 2, which makes this cell child 8 of 18.
    EXPECT_EQ(accessible->indexOfChild(table->cellAt(1, 2)), 2 * 3 + 2);
    EXPECT_EQ(accessible->child(2 * 3 + 2), table->cellAt(1, 2));
    EXPECT_EQ(accessible->childCount(), 6 * 3);
    // Its place is where the grid draws it.
    const QRect drawn = grid.CellRect(2, 2);
    EXPECT_EQ(table->cellAt(1, 2)->rect(),
              QRect(grid.viewport()->mapToGlobal(drawn.topLeft()), drawn.size()));
}

TEST_F(GridAccess, TheSelectedRowIsTheGridsWithinItsRows) {
    // Nothing has been selected yet: the grid starts on its row 1, the table's row 0.
    EXPECT_EQ(table->selectedRows(), QList<int>{0});
    // The rectangle reads left, top, right, bottom: columns 1 to 2 of row 3.
    grid.SetSelection(TGridRect{1, 3, 2, 3});
    EXPECT_EQ(table->selectedRows(), QList<int>{2});
    EXPECT_TRUE(table->cellAt(2, 0)->state().selected);
    EXPECT_FALSE(table->cellAt(0, 0)->state().selected);
    // The whole row counts, its fixed column included, though the grid's rectangle covers two
    // columns.
    EXPECT_EQ(table->selectedCellCount(), 3);
    // A selection beyond the rows marks none.
    grid.SetSelection(TGridRect{1, 40, 2, 40});
    EXPECT_TRUE(table->selectedRows().isEmpty());
    EXPECT_EQ(table->selectedCellCount(), 0);
}

TEST_F(GridAccess, SelectingARowIsAMoveByTheUserThatTheHandlerMayRefuse) {
    // The table's row 3 is the grid's row 4, which is what the handler is asked about.
    EXPECT_TRUE(table->selectRow(3));
    EXPECT_EQ(asked, std::vector<int>{4});
    EXPECT_EQ(grid.Selection().Top, 4);
    allow = false;
    EXPECT_FALSE(table->selectRow(1));
    EXPECT_EQ(grid.Selection().Top, 4);
    // There is no row 5 in the table, so the handler is not asked: the list below holds the
    // granted 4 and the refused 2, and nothing for this call.
    EXPECT_FALSE(table->selectRow(5));
    EXPECT_EQ(asked, (std::vector<int>{4, 2}));
}

// The events themselves reach only a bridge to assistive technology, which
// the offscreen platform has not; the end-to-end tests hear them on the bus.
TEST_F(GridAccess, EveryMoveOfTheSelectedRowIsReportedOnce) {
    std::vector<std::pair<int, int>> moved;
    grid.OnSelectionMoved = [&](int previous, int row) { moved.emplace_back(previous, row); };
    // A write by the program is reported too. The moves run from row 1 to 2 here, to 3 by the key,
    // and back to 1 by selectRow(0).
    grid.SetSelection(TGridRect{1, 2, 2, 2});
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Down);
    ASSERT_TRUE(table->selectRow(0));
    // A write of the row already selected, and a refused move, report nothing.
    grid.SetSelection(TGridRect{1, 1, 2, 1});
    allow = false;
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(moved, (std::vector<std::pair<int, int>>{{1, 2}, {2, 3}, {3, 1}}));
}

TEST(ImageAccess, ThePartsOnViewAreChildrenWithTheirPlaceAndAPressAction) {
    InstallControlAccessibility();
    QWidget window;
    window.resize(400, 300);
    auto* image = new TImage(&window);
    image->setGeometry(10, 10, 300, 200);
    // Each part gives its key, name, description, place within the image and whether it is
    // selected.
    QList<TImagePart> parts = {{7, "Первый", "Фильм 7", QRect(0, 0, 50, 60), false},
                               {9, "Второй", "Фильм 9", QRect(50, 0, 50, 60), true}};
    // The list is captured by reference and asked for again, so the changes made to it further
    // down show without a word to the image.
    image->AccessibleParts = [&] { return parts; };
    std::vector<int> pressed;
    image->OnPartPress = [&](QObject*, int key) { pressed.push_back(key); };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(image);
    ASSERT_EQ(accessible->childCount(), 2);
    QAccessibleInterface* second = accessible->child(1);
    EXPECT_EQ(second->text(QAccessible::Name), "Второй");
    EXPECT_EQ(second->text(QAccessible::Description), "Фильм 9");
    EXPECT_EQ(second->rect(), QRect(image->mapToGlobal(QPoint(50, 0)), QSize(50, 60)));
    EXPECT_TRUE(second->state().selected);
    EXPECT_FALSE(accessible->child(0)->state().selected);
    // childAt takes a point on the screen. The point (60, 10) of the image lies in the second
    // part, which covers x from 50 to 99.
    EXPECT_EQ(accessible->childAt(image->mapToGlobal(QPoint(60, 10)).x(),
                                  image->mapToGlobal(QPoint(60, 10)).y()),
              second);
    ASSERT_NE(second->actionInterface(), nullptr);
    second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press hands over the part's key, 9, and not its index, 1.
    EXPECT_EQ(pressed, std::vector<int>{9});

    // The same part after the view moved is the same child, at its new index.
    parts.removeFirst();
    EXPECT_EQ(accessible->childCount(), 1);
    // Identity goes with the key, so part 9 keeps its interface while its index falls from 1 to 0.
    EXPECT_EQ(accessible->child(0), second);
    EXPECT_EQ(accessible->indexOfChild(second), 0);
    // A part no longer on view does nothing when pressed.
    QAccessibleInterface* gone = accessible->childAt(-1, -1);
    EXPECT_EQ(gone, nullptr);
    parts.clear();
    // The interface held since the start must still answer after its part has left the list: the
    // press adds nothing to pressed, and the state says invisible.
    second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(pressed, std::vector<int>{9});
    EXPECT_TRUE(second->state().invisible);
}

TEST(PanelAccess, APanelThatTakesClicksIsPressedByItsActionAndDescribedAsItsFormSays) {
    InstallControlAccessibility();
    TPanel plain(nullptr);
    QAccessibleInterface* plainAccessible = QAccessible::queryAccessibleInterface(&plain);
    // Without an OnClick handler a panel offers no press, so a screen reader does not announce a
    // button that does nothing.
    EXPECT_FALSE(plainAccessible->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));

    TPanel bar(nullptr);
    int clicks = 0;
    bar.OnClick = [&](QObject*) { ++clicks; };
    // The function is given the caption and returns the description, so "ABC" comes out behind the
    // prefix.
    bar.DescriptionOf = [](const QString& caption) { return "magnet:?xt=urn:btih:" + caption; };
    bar.SetCaption("ABC");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&bar);
    EXPECT_EQ(accessible->text(QAccessible::Description), "magnet:?xt=urn:btih:ABC");
    const QStringList actions = accessible->actionInterface()->actionNames();
    ASSERT_FALSE(actions.isEmpty());
    EXPECT_EQ(actions[0], QAccessibleActionInterface::pressAction());
    // The action ends in the same OnClick handler as a click, and runs it once.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks, 1);
}

} // namespace
