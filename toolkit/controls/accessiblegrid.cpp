// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessiblegrid.h"

#include "toolkit/controls/stringgrid.h"

#include <QPointer>
#include <QStringList>
#include <QWindow>

namespace {

// One cell of the grid; the fixed rows' cells are the column headers.
class TGridCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    TGridCellAccessible(TStringGrid* grid, int col, int row) : grid_(grid), col_(col), row_(row) {}

    // The cell holds only a column and a row, not its text, so it counts as valid only while the
    // grid lives and still has that column.
    bool isValid() const override { return grid_ && col_ < grid_->ColCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
    // The parent is looked up through Qt each time rather than stored, so a cell holds no pointer
    // to the table interface that could outlive it.
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(grid_);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text kind) const override {
        if (!grid_ || (kind != QAccessible::Name && kind != QAccessible::Value))
            return {};
        return grid_->Cells(col_, row_);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!grid_)
            return {};
        // CellRect is in viewport coordinates, hence the mapping through the viewport and not the
        // grid itself. An empty rectangle is taken to mean that the cell is not on view; state()
        // relies on the same sign.
        const QRect cell = grid_->CellRect(col_, row_);
        if (cell.isEmpty())
            return {};
        return QRect(grid_->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }
    QAccessible::Role role() const override {
        return Header() ? QAccessible::ColumnHeader : QAccessible::Cell;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!grid_)
            return state;
        state.invisible = state.offscreen = grid_->CellRect(col_, row_).isEmpty();
        if (Header())
            return state;
        state.selectable = true;
        state.focusable = true;
        state.selected = isSelected();
        // The grid selects by row, but focus must rest on one cell, so the first column after the
        // fixed ones carries it. With one fixed column and row 3 selected, cell (1, 3) is focused
        // while (2, 3) is only selected.
        state.focused = state.selected && grid_->hasFocus() && col_ == grid_->FixedCols();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // A header cell offers no table cell interface, so clients know it by its role alone and
        // never ask it for a row index.
        if (type == QAccessible::TableCellInterface && !Header())
            return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }

    bool isSelected() const override {
        return grid_ && !Header() && grid_->Selection().Top == row_;
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        QList<QAccessibleInterface*> headers;
        // Headers come from the table's own cache, so a client gets the same objects here as it
        // does by walking the children. The list is empty when the grid is gone or its interface
        // is of another class.
        if (auto* table = Table())
            for (int row = 0; row < grid_->FixedRows(); ++row)
                headers << table->Cell(col_, row);
        return headers;
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return col_; }
    // Table rows leave out the fixed ones: with one fixed row, grid row 3 is table row 2.
    int rowIndex() const override { return grid_ ? row_ - grid_->FixedRows() : -1; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    bool Header() const { return grid_ && row_ < grid_->FixedRows(); }
    TStringGridAccessible* Table() const {
        return grid_ ? dynamic_cast<TStringGridAccessible*>(parent()) : nullptr;
    }

    // Becomes null when the grid is destroyed, so a cell still held by a client can answer with
    // empty values.
    QPointer<TStringGrid> grid_;
    int col_;
    int row_;
};

} // namespace

TStringGridAccessible::TStringGridAccessible(TStringGrid* grid)
    : QAccessibleWidget(grid, QAccessible::Table) {}

// The cells have no QObject whose end would remove them from Qt's registry, so the table that
// registered them deletes them by id.
TStringGridAccessible::~TStringGridAccessible() {
    for (const QAccessible::Id id : std::as_const(cells_))
        QAccessible::deleteAccessibleInterface(id);
}

TStringGrid* TStringGridAccessible::Grid() const {
    return static_cast<TStringGrid*>(widget());
}

// Empty cells are skipped so that they leave no double spaces: "A", "" and "B" read as "A B". A
// selection in the fixed rows or past the last row gives an empty value.
QString TStringGridAccessible::text(QAccessible::Text kind) const {
    if (kind != QAccessible::Value)
        return QAccessibleWidget::text(kind);
    const TStringGrid* grid = Grid();
    const int row = grid->Selection().Top;
    if (row < grid->FixedRows() || row >= grid->RowCount())
        return {};
    QStringList parts;
    for (int col = 0; col < grid->ColCount(); ++col) {
        const QString cell = grid->Cells(col, row);
        if (!cell.isEmpty())
            parts << cell;
    }
    return parts.join(QLatin1Char(' '));
}

QAccessibleInterface* TStringGridAccessible::Cell(int col, int row) const {
    const TStringGrid* grid = Grid();
    if (col < 0 || col >= grid->ColCount() || row < 0 || row >= grid->RowCount())
        return nullptr;
    // The key is also the child index, counted row by row: with 5 columns, column 3 of row 2 is
    // 13. child() and indexOfChild() depend on this same order.
    const int key = row * grid->ColCount() + col;
    if (const auto found = cells_.constFind(key); found != cells_.constEnd())
        return QAccessible::accessibleInterface(*found);
    QAccessibleInterface* cell = new TGridCellAccessible(const_cast<TStringGrid*>(grid), col, row);
    // Registering hands the object to Qt, which owns it from here on; only the id is kept, for
    // later lookup and for the destructor.
    cells_.insert(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

int TStringGridAccessible::childCount() const {
    return Grid()->RowCount() * Grid()->ColCount();
}

QAccessibleInterface* TStringGridAccessible::child(int index) const {
    const int cols = Grid()->ColCount();
    // Undoes the key: with 5 columns, index 13 gives column 13 % 5 = 3 and row 13 / 5 = 2. A grid
    // without columns has no children, so the range check returns before any division by zero.
    return index < 0 || index >= childCount() ? nullptr : Cell(index % cols, index / cols);
}

int TStringGridAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
    // Searches the cache by value, which takes time in proportion to the cells made so far. An
    // interface that is not among them gives -1, as does a key beyond the present child count.
    const int key = cells_.key(id, -1);
    return key < childCount() ? key : -1;
}

QAccessibleInterface* TStringGridAccessible::childAt(int x, int y) const {
    const TStringGrid* grid = Grid();
    const QPoint at = grid->viewport()->mapFromGlobal(QPoint(x, y));
    // Takes in one row more than VisibleRowCount, limited to the last row. With TopRow 10 and 5
    // visible rows it is 15, or 13 when the grid has 14 rows.
    const int last = std::min(grid->RowCount() - 1, grid->TopRow() + grid->VisibleRowCount());
    for (int col = 0; col < grid->ColCount(); ++col) {
        // The fixed rows are tried apart from the scrolling range, which starts at TopRow.
        for (int row = 0; row < grid->FixedRows(); ++row)
            if (grid->CellRect(col, row).contains(at))
                return Cell(col, row);
        for (int row = grid->TopRow(); row <= last; ++row)
            if (grid->CellRect(col, row).contains(at))
                return Cell(col, row);
    }
    return nullptr;
}

void* TStringGridAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast must come before the conversion to void*: with two base classes, the table part
    // lies at a different address from the object's start.
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessibleInterface* TStringGridAccessible::cellAt(int row, int column) const {
    // Negative rows are refused before the shift; otherwise row -1 with one fixed row would become
    // grid row 0, a header. Cell() checks the remaining bounds.
    return row < 0 ? nullptr : Cell(column, row + Grid()->FixedRows());
}

int TStringGridAccessible::selectedCellCount() const {
    return selectedRowCount() * columnCount();
}

QList<QAccessibleInterface*> TStringGridAccessible::selectedCells() const {
    QList<QAccessibleInterface*> cells;
    // selectedRows() gives table rows, which is what cellAt() expects, so no shift is needed here.
    for (const int row : selectedRows())
        for (int col = 0; col < columnCount(); ++col)
            cells << cellAt(row, col);
    return cells;
}

QString TStringGridAccessible::columnDescription(int column) const {
    // Several fixed rows make one description, joined from top to bottom; unlike the table's
    // value, empty texts are kept.
    QStringList texts;
    for (int row = 0; row < Grid()->FixedRows(); ++row)
        texts << Grid()->Cells(column, row);
    return texts.join(QLatin1Char(' '));
}

QString TStringGridAccessible::rowDescription(int) const {
    return {};
}

int TStringGridAccessible::selectedRowCount() const {
    return int(selectedRows().size());
}

int TStringGridAccessible::columnCount() const {
    return Grid()->ColCount();
}

int TStringGridAccessible::rowCount() const {
    return Grid()->RowCount() - Grid()->FixedRows();
}

QList<int> TStringGridAccessible::selectedRows() const {
    // Only the top of the selection counts, so at most one row is reported. With one fixed row,
    // grid row 4 gives table row 3; a selection inside the fixed rows goes negative and gives
    // none.
    const int row = Grid()->Selection().Top - Grid()->FixedRows();
    // A selection beyond the grid's rows marks no row.
    if (row < 0 || row >= rowCount())
        return {};
    return {row};
}

bool TStringGridAccessible::isRowSelected(int row) const {
    return selectedRows().contains(row);
}

bool TStringGridAccessible::selectRow(int row) {
    if (row < 0 || row >= rowCount())
        return false;
    // Shifts back to a grid row and passes on the grid's answer as to whether the move took place.
    return Grid()->SelectRowByUser(row + Grid()->FixedRows());
}
