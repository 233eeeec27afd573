// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/controls/stringgrid.h"

#include "toolkit/core/exception.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <cstdint>

namespace {

// Also the width of columns that SetColCount adds later; columns already there keep theirs.
constexpr int kDefaultColWidth = 64;

// Tells assistive technology that the selected row moved from previousRow to
// row: the cells of the one are no longer selected, those of the other are,
// and with the keyboard focus in the grid the focus is on the new row's first
// scrolling cell. Rows outside the grid send nothing, and neither does a grid
// whose interface is no table (no accessibility installed for the controls).
void AnnounceSelection(TStringGrid* grid, int previousRow, int row) {
    if (!QAccessible::isActive() || previousRow == row)
        return;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(grid);
    QAccessibleTableInterface* table = accessible ? accessible->tableInterface() : nullptr;
    if (!table)
        return;
    // The table's rows are the scrolling ones, from 0.
    const auto cell = [&](int col, int gridRow) {
        // With one fixed row, grid row 3 is table row 2. Columns are not shifted: the fixed ones
        // count in the table too.
        return table->cellAt(gridRow - grid->FixedRows(), col);
    };
    const auto send = [&](int gridRow, QAccessible::Event type) {
        // SetSelection accepts rows outside the grid, so either end of a move may have no cells to
        // report.
        if (gridRow < grid->FixedRows() || gridRow >= grid->RowCount())
            return;
        for (int col = 0; col < grid->ColCount(); ++col) {
            QAccessibleEvent event(cell(col, gridRow), type);
            QAccessible::updateAccessibility(&event);
        }
    };
    send(previousRow, QAccessible::SelectionRemove);
    send(row, QAccessible::SelectionAdd);
    if (grid->hasFocus() && row >= grid->FixedRows() && row < grid->RowCount()) {
        QAccessibleEvent focus(cell(grid->FixedCols(), row), QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

} // namespace

// The slot is connected before the first UpdateScrollBars, whose writes to the bar are kept out of
// topRow_ by syncingBars_. The horizontal bar needs no slot: its value is read directly wherever a
// column position is worked out.
TStringGrid::TStringGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    colWidths_.assign(5, kDefaultColWidth);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TStringGrid::OnVerticalScroll);
    UpdateScrollBars();
}

// At least one scrolling column stays beside the fixed ones: with fixedCols_ 1, a count of 0 gives
// 2 columns. Texts of dropped columns stay in cells_ and show again if the count grows back.
void TStringGrid::SetColCount(int count) {
    colWidths_.resize(std::size_t(std::max(count, fixedCols_ + 1)), kDefaultColWidth);
    LayoutChanged();
}

// Neither the selection nor the first row is pulled in when the count shrinks. Both may then lie
// past the last row, which is why painting, hit testing and the keys check for it.
void TStringGrid::SetRowCount(int count) {
    rowCount_ = std::max(count, fixedRows_ + 1);
    LayoutChanged();
}

void TStringGrid::SetFixedCols(int count) {
    fixedCols_ = std::clamp(count, 0, ColCount() - 1);
    LayoutChanged();
}

void TStringGrid::SetFixedRows(int count) {
    fixedRows_ = std::clamp(count, 0, rowCount_ - 1);
    // Keeps the selection and the first scrolling row out of the header. The selection is written
    // directly, so OnSelectionMoved is not raised and nothing is announced.
    selectedRow_ = std::max(selectedRow_, fixedRows_);
    topRow_ = std::max(topRow_, fixedRows_);
    LayoutChanged();
}

void TStringGrid::SetDefaultRowHeight(int height) {
    rowHeight_ = std::max(1, height);
    LayoutChanged();
}

void TStringGrid::LayoutChanged() {
    UpdateScrollBars();
    viewport()->update();
}

// A cell without an entry reads as an empty text, and so does one outside the grid; unlike
// ColWidths, this does not throw.
QString TStringGrid::Cells(int col, int row) const {
    return cells_.value({col, row});
}

void TStringGrid::ClearCells() {
    cells_.clear();
    viewport()->update();
}

// An empty text removes the entry, so cells_ holds only cells with something to draw. The indexes
// are not checked: a text outside the grid is kept, and appears once the counts reach it.
void TStringGrid::SetCell(int col, int row, const QString& text) {
    if (text.isEmpty())
        cells_.remove({col, row});
    else
        cells_.insert({col, row}, text);
    if (col >= 0 && col < ColCount() && RowOnView(row))
        viewport()->update();
}

int TStringGrid::ColWidths(int col) const {
    if (col < 0 || col >= ColCount())
        throw Exception(QStringLiteral("Grid index out of range"));
    return colWidths_[col];
}

void TStringGrid::SetColWidth(int col, int width) {
    if (col < 0 || col >= ColCount())
        throw Exception(QStringLiteral("Grid index out of range"));
    // A width of 0 hides the column, since DrawRow skips it, but its kGridLineWidth still counts
    // in both ColumnLeft and CellAt, which have to agree.
    colWidths_[col] = std::max(0, width);
    UpdateScrollBars();
    viewport()->update();
}

// The colour lives in the palette's Base role, the one paintEvent and DrawCell fill with, so there
// is no second copy to keep in step.
TColor TStringGrid::Color() const {
    return palette().color(QPalette::Base).rgb();
}

void TStringGrid::SetColor(TColor color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Base, QColor::fromRgb(color));
    setPalette(pal);
    viewport()->update();
}

TGridRect TStringGrid::Selection() const {
    return {fixedCols_, selectedRow_, ColCount() - 1, selectedRow_};
}

// Only Top is used, as the selection is one whole row. OnSelectCell is not asked, the view does
// not scroll and the row is not checked: a row outside the grid leaves nothing marked.
void TStringGrid::SetSelection(const TGridRect& selection) {
    const int previous = selectedRow_;
    selectedRow_ = selection.Top;
    SelectionChanged(previous);
}

bool TStringGrid::SelectRowByUser(int row) {
    // The row already selected counts as a success without asking OnSelectCell, and without
    // scrolling to it.
    if (!RowInGrid(row) || row == selectedRow_)
        return RowInGrid(row);
    const int previous = selectedRow_;
    if (!MoveByUser(fixedCols_, row))
        return false;
    FollowSelection(previous, false);
    return true;
}

// Bounded below only. A row past the end is kept as written, and paintEvent then draws just the
// fixed rows.
void TStringGrid::SetTopRow(int row) {
    ApplyTopRow(std::max(row, FirstRow()));
}

int TStringGrid::VisibleRowCount() const {
    // The header takes the first pitch; a row counts when its cell fits whole.
    return std::max(1, (viewport()->height() - rowHeight_) / Pitch());
}

// The first row that puts the last one at the bottom: 50 rows with 10 visible give 40, showing 40
// to 49. When all rows fit it is FirstRow().
int TStringGrid::MaxTopRow() const {
    return std::max(FirstRow(), rowCount_ - VisibleRowCount());
}

// The column's place before sideways scrolling. A col equal to ColCount() gives the full width of
// the grid, which ScrollingWidth relies on.
int TStringGrid::ColumnLeft(int col) const {
    int left = 0;
    for (int c = 0; c < col && c < ColCount(); ++c)
        left += colWidths_[c] + kGridLineWidth;
    return left;
}

int TStringGrid::ScrollingWidth() const {
    return ColumnLeft(ColCount()) - ColumnLeft(fixedCols_);
}

bool TStringGrid::RowOnView(int row) const {
    if (row >= 0 && row < fixedRows_)
        return true;
    if (row < topRow_ || row > LastRow())
        return false;
    // A row cut off by the bottom edge is still on view, though VisibleRowCount leaves it out.
    return (row - topRow_ + fixedRows_) * Pitch() < viewport()->height();
}

// In viewport coordinates and cut to what shows; empty for a cell off view. With fixedRows_ 1 and
// topRow_ 10, row 12 starts at 3 * Pitch().
QRect TStringGrid::CellRect(int col, int row) const {
    if (col < 0 || col >= ColCount() || !RowOnView(row))
        return {};
    const int top = row < fixedRows_ ? row * Pitch() : (row - topRow_ + fixedRows_) * Pitch();
    const QRect view = viewport()->rect();
    if (col < fixedCols_)
        return QRect(ColumnLeft(col), top, colWidths_[col], rowHeight_) & view;
    const int scrollLeft = ColumnLeft(fixedCols_);
    // Scrolling cells are cut at the fixed columns' right edge, so the part that has slid beneath
    // them is not reported.
    const QRect scrollArea(scrollLeft, 0, std::max(0, view.width() - scrollLeft), view.height());
    const int left = ColumnLeft(col) - horizontalScrollBar()->value();
    return QRect(left, top, colWidths_[col], rowHeight_) & scrollArea;
}

// Finds scrolling cells only: the fixed rows and columns give false. On false, col and row are
// left as they were.
bool TStringGrid::CellAt(const QPoint& point, int& col, int& row) const {
    if (!viewport()->rect().contains(point) || point.y() < fixedRows_ * Pitch())
        return false;
    // SetTopRow may have stored a row near the int limit, so the sum is taken in 64 bits before
    // the check against LastRow().
    const std::int64_t candidate =
        std::int64_t(topRow_) + (point.y() - fixedRows_ * Pitch()) / Pitch();
    if (candidate > LastRow())
        return false;
    const int scrollLeft = ColumnLeft(fixedCols_);
    if (point.x() < scrollLeft)
        return false;
    // The scroll offset is added back, then each column's pitch is taken off in turn: with pitches
    // of 65, an x of 70 leaves 5 in the second scrolling column. The grid line belongs to the cell
    // on its left.
    int x = point.x() - scrollLeft + horizontalScrollBar()->value();
    for (int c = fixedCols_; c < ColCount(); ++c) {
        const int pitch = colWidths_[c] + kGridLineWidth;
        if (x < pitch) {
            col = c;
            row = int(candidate);
            return true;
        }
        x -= pitch;
    }
    return false;
}

// The common path of keys, clicks and SelectRowByUser. It does not check row, so callers pass one
// inside the grid; col only goes to the handler, since the selection keeps just the row.
bool TStringGrid::MoveByUser(int col, int row) {
    // Nothing changes before the handler has agreed, so a refusal or an error
    // raised in the handler leaves the grid as it was.
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(this, col, row, canSelect);
    if (!canSelect)
        return false;
    // Read after the handler, which may have moved the selection itself, so that the move is
    // reported from the row it really leaves.
    const int previous = selectedRow_;
    selectedRow_ = row;
    SelectionChanged(previous);
    return true;
}

// Scrolls just far enough to show the selected row: with 10 visible rows and top 1, row 15 gives
// top 6, showing 6 to 15. A selection outside the grid leaves the view alone.
void TStringGrid::FollowSelection(int previousRow, bool page) {
    const int row = selectedRow_;
    if (!RowInGrid(row))
        return;
    std::int64_t top = topRow_;
    // A page move shifts the view by the same distance, so the selection keeps its place on
    // screen: from row 5 to 15, top 1 becomes 11.
    if (page && RowInGrid(previousRow))
        top += row - previousRow;
    const int visible = VisibleRowCount();
    if (row < top)
        top = row;
    else if (row - top >= visible)
        top = row - visible + 1;
    // This clamp also brings back a first row that SetTopRow had put past the end.
    ApplyTopRow(int(std::clamp<std::int64_t>(top, FirstRow(), MaxTopRow())));
}

// Stores the row unchecked, and before UpdateScrollBars, which derives the vertical bar's value
// from it.
void TStringGrid::ApplyTopRow(int row) {
    topRow_ = row;
    UpdateScrollBars();
    viewport()->update();
}

void TStringGrid::UpdateScrollBars() {
    // The bars can only show rows within the grid; a first row beyond them
    // stays as written, so their own clamping must not write it back.
    const bool wasSyncing = syncingBars_;
    // The old value is restored at the end rather than false: a new range can show or hide a bar,
    // which resizes the viewport and enters this method again through resizeEvent.
    syncingBars_ = true;
    QScrollBar* vertical = verticalScrollBar();
    vertical->setRange(0, MaxTopRow() - FirstRow());
    vertical->setPageStep(VisibleRowCount());
    vertical->setSingleStep(1);
    // The bar counts from 0 at FirstRow(); OnVerticalScroll adds it back.
    vertical->setValue(std::clamp(topRow_, FirstRow(), MaxTopRow()) - FirstRow());
    QScrollBar* horizontal = horizontalScrollBar();
    const int room = std::max(0, viewport()->width() - ColumnLeft(fixedCols_));
    // The range is the hidden part: 500 pixels of scrolling columns in a room of 300 give 0 to
    // 200.
    horizontal->setRange(0, std::max(0, ScrollingWidth() - room));
    horizontal->setPageStep(room);
    horizontal->setSingleStep(rowHeight_);
    syncingBars_ = wasSyncing;
}

void TStringGrid::OnVerticalScroll(int value) {
    if (syncingBars_)
        return;
    topRow_ = value + FirstRow();
    viewport()->update();
}

// Call it after selectedRow_ is written, with the row it held before. The repaint happens even
// when the row is the same; the announcement and OnSelectionMoved need a real change.
void TStringGrid::SelectionChanged(int previousRow) {
    viewport()->update();
    AnnounceSelection(this, previousRow, selectedRow_);
    if (OnSelectionMoved && previousRow != selectedRow_)
        OnSelectionMoved(previousRow, selectedRow_);
}

void TStringGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A new viewport size changes both the number of whole rows and the room for columns.
    UpdateScrollBars();
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
    const int current = selectedRow_;
    const bool inGrid = RowInGrid(current);
    // From outside the grid the step keys come back to the nearest row.
    const int nearest = std::clamp(current, FirstRow(), LastRow());
    const int page = VisibleRowCount();
    int target = current;
    bool pageMove = false;
    switch (event->key()) {
    case Qt::Key_Up:
        target = inGrid ? std::max(FirstRow(), current - 1) : nearest;
        break;
    case Qt::Key_Down:
        target = inGrid ? std::min(LastRow(), current + 1) : nearest;
        break;
    case Qt::Key_PageUp:
        target = inGrid ? std::max(FirstRow(), current - page) : nearest;
        // Lets FollowSelection move the view along with the selection.
        pageMove = true;
        break;
    case Qt::Key_PageDown:
        target = inGrid ? std::min(LastRow(), current + page) : nearest;
        pageMove = true;
        break;
    case Qt::Key_Home:
        target = FirstRow();
        break;
    case Qt::Key_End:
        target = LastRow();
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
    // With the target already selected, such as Up on the first row, the handler is not asked, but
    // the view still scrolls back to that row. A refused move leaves the view where it is.
    if (target != current && !MoveByUser(fixedCols_, target))
        return;
    FollowSelection(current, pageMove);
}

// Every button's press and release ends at the grid, so that a click on the
// list never reaches the control behind it.
void TStringGrid::mousePressEvent(QMouseEvent* event) {
    event->accept();
    int col = 0;
    int row = 0;
    if (event->button() != Qt::LeftButton || !CellAt(event->position().toPoint(), col, row) ||
        row == selectedRow_)
        return;
    // No FollowSelection here, so clicking a row cut off at the bottom selects it without shifting
    // the view. The handler gets the column clicked, where keys pass fixedCols_.
    MoveByUser(col, row);
}

// Qt sends the second press of a quick pair as a double click; without this, a fast click on
// another row would not select it.
void TStringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

// Each cell has its grid line to the right and below.
void TStringGrid::DrawCell(QPainter& painter, int col, int row, const QRect& cell, bool rowMarked) {
    const QPalette& pal = palette();
    const bool isFixed = col < fixedCols_ || row < fixedRows_;
    const bool selected = !isFixed && rowMarked && row == selectedRow_;
    painter.fillRect(cell, isFixed    ? QColor::fromRgb(clBtnFace)
                           : selected ? pal.color(QPalette::Highlight)
                                      : pal.color(QPalette::Base));
    painter.setPen(pal.color(QPalette::Mid));
    // The lines lie one pixel outside the cell rectangle, in the gap that the pitches leave
    // between cells.
    painter.drawLine(cell.right() + 1, cell.top(), cell.right() + 1, cell.bottom() + 1);
    painter.drawLine(cell.left(), cell.bottom() + 1, cell.right() + 1, cell.bottom() + 1);
    if (isFixed) {
        painter.setPen(pal.color(QPalette::Light));
        painter.drawLine(cell.topLeft(), cell.topRight());
        painter.drawLine(cell.topLeft(), cell.bottomLeft());
    }
    const QString text = Cells(col, row);
    if (text.isEmpty())
        return;
    painter.setPen(isFixed    ? pal.color(QPalette::WindowText)
                   : selected ? pal.color(QPalette::HighlightedText)
                              : pal.color(QPalette::Text));
    painter.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
}

// The fixed columns stay put; the others scroll sideways, clipped to their area.
void TStringGrid::DrawRow(QPainter& painter, int row, int top, bool rowMarked) {
    const int scrollLeft = ColumnLeft(fixedCols_);
    const int offset = horizontalScrollBar()->value();
    // The row drawn before left its clip set, which would cut off the fixed cells.
    painter.setClipping(false);
    for (int col = 0; col < fixedCols_; ++col)
        if (colWidths_[col] > 0)
            DrawCell(painter, col, row, QRect(ColumnLeft(col), top, colWidths_[col], rowHeight_),
                     rowMarked);
    painter.setClipRect(
        QRect(scrollLeft, 0, std::max(0, viewport()->width() - scrollLeft), viewport()->height()));
    for (int col = fixedCols_; col < ColCount(); ++col)
        if (colWidths_[col] > 0)
            DrawCell(painter, col, row,
                     QRect(ColumnLeft(col) - offset, top, colWidths_[col], rowHeight_), rowMarked);
}

void TStringGrid::DrawFocusFrame(QPainter& painter) {
    painter.setClipping(false);
    QRect marked;
    // CellRect returns only visible parts, so the frame surrounds what shows of the row, without
    // the fixed columns.
    for (int col = fixedCols_; col < ColCount(); ++col)
        marked |= CellRect(col, selectedRow_);
    if (marked.isEmpty())
        return;
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = marked;
    option.backgroundColor = palette().color(QPalette::Highlight);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

void TStringGrid::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().color(QPalette::Base));
    const int height = viewport()->height();
    const bool rowMarked = RowInGrid(selectedRow_) && RowOnView(selectedRow_);
    for (int row = 0; row < fixedRows_; ++row)
        DrawRow(painter, row, row * Pitch(), rowMarked);
    // A first row past the end leaves only the fixed rows and the plain background.
    if (topRow_ <= LastRow()) {
        // Goes on while a row's top is inside the viewport, so the last one may be drawn cut off.
        for (int row = topRow_, top = fixedRows_ * Pitch(); row <= LastRow() && top < height;
             ++row, top += Pitch())
            DrawRow(painter, row, top, rowMarked);
    }
    // Drawn last, as the cells' fills would cover the frame.
    if (rowMarked && hasFocus())
        DrawFocusFrame(painter);
}
