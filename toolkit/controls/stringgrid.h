// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/graphics/color.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPair>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QPainter;
class QResizeEvent;

// A block of grid cells: first and last column and row.
struct TGridRect {
    int Left, Top, Right, Bottom;
    friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

using TSelectCellEvent = std::function<void(QObject* Sender, int ACol, int ARow, bool& CanSelect)>;

// A read-only table of texts with grid lines everywhere and whole-row
// selection. The form chooses its columns and rows, how many of them are fixed
// (header rows on top, columns on the left) and the row height; a new grid has
// 5 columns of 64 pixels, 5 rows, one fixed row and column and rows of 24.
//
// The grid keeps its own cell store, selection and first row on view, and
// paints itself from them. Cells, Selection and TopRow take any row number,
// also rows beyond the last one: such cells are kept but never drawn, a
// selection there marks no row, and a first row there leaves only the header
// on view. Program writes never raise OnSelectCell.
//
// The user moves the selection with Up and Down (one row), Page Up and Page
// Down (one page of fully visible rows, the view moving with it), Home and End
// (first and last row), and a left click on a row. Before each move that
// changes the row, OnSelectCell is raised with the new row; the move happens
// only if CanSelect is still true afterwards, and not at all if an error leaves
// the handler. A handler wrapped by Guarded, as the forms connect theirs, lets
// no error out: it shows the error and the move goes ahead. A selection
// outside the grid comes back to the nearest row of the grid on any of the
// four step keys, Home and End going to their rows as always. After a key
// the selected row is scrolled into view. The wheel and the scroll bars move
// only the view.
class TStringGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TStringGrid(QWidget* parent = nullptr);

    int ColCount() const { return int(colWidths_.size()); }
    // At least one column more than the fixed ones; new columns are 64 wide.
    void SetColCount(int count);
    int RowCount() const { return rowCount_; }
    int FixedCols() const { return fixedCols_; }
    // At least one row more than the fixed ones.
    void SetRowCount(int count);
    // At most one fewer than the columns; Selection starts after them.
    void SetFixedCols(int count);
    int FixedRows() const { return fixedRows_; }
    // At most one fewer than the rows; a selection or first row above the new
    // first scrolling row moves down to it.
    void SetFixedRows(int count);
    int DefaultRowHeight() const { return rowHeight_; }
    // At least 1 pixel.
    void SetDefaultRowHeight(int height);
    int Width() const { return width(); }

    // Empty for a cell never written; any column and row are accepted.
    QString Cells(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    // Empties every cell, as in a new grid.
    void ClearCells();

    // Columns 0 .. ColCount - 1; any other column raises Exception. A negative
    // width is taken as 0.
    int ColWidths(int col) const;
    void SetColWidth(int col, int width);

    // The background of the cells (the palette's base colour).
    TColor Color() const;
    void SetColor(TColor color);

    // Always columns FixedCols .. ColCount - 1 of the selected row.
    TGridRect Selection() const;
    // Selects the row selection.Top; the columns are those of a whole row.
    void SetSelection(const TGridRect& selection);
    // Moves the selection to a row of the grid as a click on it does,
    // OnSelectCell first, and brings it into view; true when it is selected.
    bool SelectRowByUser(int row);

    int TopRow() const { return topRow_; }
    // Rows above the first scrolling row are taken as that row.
    void SetTopRow(int row);

    // The number of scrolling rows wholly on view (at least 1).
    int VisibleRowCount() const;
    // Where a cell is drawn in the viewport; empty when it is not on view.
    QRect CellRect(int col, int row) const;

    TSelectCellEvent OnSelectCell;
    // After every move of the selected row, by the user or the program.
    std::function<void(int PreviousRow, int Row)> OnSelectionMoved;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static constexpr int kGridLineWidth = 1;

    int Pitch() const { return rowHeight_ + kGridLineWidth; }
    int FirstRow() const { return fixedRows_; }
    int LastRow() const { return rowCount_ - 1; }
    bool RowInGrid(int row) const { return row >= FirstRow() && row <= LastRow(); }
    // The largest first row that still fills the view down to the last row.
    int MaxTopRow() const;
    // Left edge of a column in content coordinates, before horizontal scrolling.
    int ColumnLeft(int col) const;
    int ScrollingWidth() const;
    // The cell under a viewport point; false when it is no selectable cell.
    bool CellAt(const QPoint& point, int& col, int& row) const;
    bool RowOnView(int row) const;

    // Raises OnSelectCell and moves there if allowed; true when it moved.
    bool MoveByUser(int col, int row);
    // Scrolls the least so that row is on view; with page set, first moves
    // the view by the rows the selection moved.
    void FollowSelection(int previousRow, bool page);
    void ApplyTopRow(int row);
    void UpdateScrollBars();
    void OnVerticalScroll(int value);
    void SelectionChanged(int previousRow);
    // A changed count or height: the bars and the picture follow.
    void LayoutChanged();
    void DrawCell(QPainter& painter, int col, int row, const QRect& cell, bool rowMarked);
    void DrawRow(QPainter& painter, int row, int top, bool rowMarked);
    void DrawFocusFrame(QPainter& painter);

    QHash<QPair<int, int>, QString> cells_;
    std::vector<int> colWidths_;
    int rowCount_ = 5;
    int fixedCols_ = 1;
    int fixedRows_ = 1;
    int rowHeight_ = 24;
    int selectedRow_ = 1;
    int topRow_ = 1;
    bool syncingBars_ = false;
};
