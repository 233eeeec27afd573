#include "toolkit/controls/stringgrid.h"

#include "toolkit/core/exception.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <cstdint>

namespace {

// Screen readers see a table whose value is the selected row's texts.
class TStringGridAccessible : public QAccessibleWidget {
public:
    explicit TStringGridAccessible(TStringGrid* grid)
        : QAccessibleWidget(grid, QAccessible::Table) {}

    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Value)
            return QAccessibleWidget::text(kind);
        const auto* grid = static_cast<const TStringGrid*>(widget());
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
};

QAccessibleInterface* GridAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("TStringGrid") && object && object->isWidgetType())
        return new TStringGridAccessible(static_cast<TStringGrid*>(object));
    return nullptr;
}

} // namespace

TStringGrid::TStringGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    static const bool factoryInstalled = (QAccessible::installFactory(GridAccessibleFactory), true);
    Q_UNUSED(factoryInstalled);

    colWidths_.fill(64);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TStringGrid::OnVerticalScroll);
    UpdateScrollBars();
}

QString TStringGrid::Cells(int col, int row) const {
    return cells_.value({col, row});
}

void TStringGrid::SetCell(int col, int row, const QString& text) {
    if (text.isEmpty())
        cells_.remove({col, row});
    else
        cells_.insert({col, row}, text);
    if (col >= 0 && col < kColCount && RowOnView(row))
        viewport()->update();
}

int TStringGrid::ColWidths(int col) const {
    if (col < 0 || col >= kColCount)
        throw Exception(QStringLiteral("Grid index out of range"));
    return colWidths_[col];
}

void TStringGrid::SetColWidth(int col, int width) {
    if (col < 0 || col >= kColCount)
        throw Exception(QStringLiteral("Grid index out of range"));
    colWidths_[col] = std::max(0, width);
    UpdateScrollBars();
    viewport()->update();
}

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
    return {kFixedCols, selectedRow_, kColCount - 1, selectedRow_};
}

void TStringGrid::SetSelection(const TGridRect& selection) {
    selectedRow_ = selection.Top;
    SelectionChanged();
}

void TStringGrid::SetTopRow(int row) {
    ApplyTopRow(std::max(row, FirstRow()));
}

int TStringGrid::VisibleRowCount() const {
    // The header takes the first pitch; a row counts when its cell fits whole.
    return std::max(1, (viewport()->height() - kDefaultRowHeight) / kPitch);
}

int TStringGrid::MaxTopRow() const {
    return std::max(FirstRow(), kRowCount - VisibleRowCount());
}

int TStringGrid::ColumnLeft(int col) const {
    int left = 0;
    for (int c = 0; c < col && c < kColCount; ++c)
        left += colWidths_[c] + kGridLineWidth;
    return left;
}

int TStringGrid::ScrollingWidth() const {
    return ColumnLeft(kColCount) - ColumnLeft(kFixedCols);
}

bool TStringGrid::RowOnView(int row) const {
    if (row >= 0 && row < kFixedRows)
        return true;
    if (row < topRow_ || row > LastRow())
        return false;
    return (row - topRow_ + kFixedRows) * kPitch < viewport()->height();
}

QRect TStringGrid::CellRect(int col, int row) const {
    if (col < 0 || col >= kColCount || !RowOnView(row))
        return {};
    const int top = row < kFixedRows ? row * kPitch : (row - topRow_ + kFixedRows) * kPitch;
    const QRect view = viewport()->rect();
    if (col < kFixedCols)
        return QRect(ColumnLeft(col), top, colWidths_[col], kDefaultRowHeight) & view;
    const int scrollLeft = ColumnLeft(kFixedCols);
    const QRect scrollArea(scrollLeft, 0, std::max(0, view.width() - scrollLeft), view.height());
    const int left = ColumnLeft(col) - horizontalScrollBar()->value();
    return QRect(left, top, colWidths_[col], kDefaultRowHeight) & scrollArea;
}

bool TStringGrid::CellAt(const QPoint& point, int& col, int& row) const {
    if (!viewport()->rect().contains(point) || point.y() < kFixedRows * kPitch)
        return false;
    const std::int64_t candidate =
        std::int64_t(topRow_) + (point.y() - kFixedRows * kPitch) / kPitch;
    if (candidate > LastRow())
        return false;
    const int scrollLeft = ColumnLeft(kFixedCols);
    if (point.x() < scrollLeft)
        return false;
    int x = point.x() - scrollLeft + horizontalScrollBar()->value();
    for (int c = kFixedCols; c < kColCount; ++c) {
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

bool TStringGrid::MoveByUser(int col, int row) {
    // Nothing changes before the handler has agreed, so a refusal or an error
    // raised in the handler leaves the grid as it was.
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(this, col, row, canSelect);
    if (!canSelect)
        return false;
    selectedRow_ = row;
    SelectionChanged();
    return true;
}

void TStringGrid::FollowSelection(int previousRow, bool page) {
    const int row = selectedRow_;
    if (!RowInGrid(row))
        return;
    std::int64_t top = topRow_;
    if (page && RowInGrid(previousRow))
        top += row - previousRow;
    const int visible = VisibleRowCount();
    if (row < top)
        top = row;
    else if (row - top >= visible)
        top = row - visible + 1;
    ApplyTopRow(int(std::clamp<std::int64_t>(top, FirstRow(), MaxTopRow())));
}

void TStringGrid::ApplyTopRow(int row) {
    topRow_ = row;
    UpdateScrollBars();
    viewport()->update();
}

void TStringGrid::UpdateScrollBars() {
    // The bars can only show rows within the grid; a first row beyond them
    // stays as written, so their own clamping must not write it back.
    const bool wasSyncing = syncingBars_;
    syncingBars_ = true;
    QScrollBar* vertical = verticalScrollBar();
    vertical->setRange(0, MaxTopRow() - FirstRow());
    vertical->setPageStep(VisibleRowCount());
    vertical->setSingleStep(1);
    vertical->setValue(std::clamp(topRow_, FirstRow(), MaxTopRow()) - FirstRow());
    QScrollBar* horizontal = horizontalScrollBar();
    const int room = std::max(0, viewport()->width() - ColumnLeft(kFixedCols));
    horizontal->setRange(0, std::max(0, ScrollingWidth() - room));
    horizontal->setPageStep(room);
    horizontal->setSingleStep(kDefaultRowHeight);
    syncingBars_ = wasSyncing;
}

void TStringGrid::OnVerticalScroll(int value) {
    if (syncingBars_)
        return;
    topRow_ = value + FirstRow();
    viewport()->update();
}

void TStringGrid::SelectionChanged() {
    viewport()->update();
}

void TStringGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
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
    if (target != current && !MoveByUser(kFixedCols, target))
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
    MoveByUser(col, row);
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void TStringGrid::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QPalette& pal = palette();
    const QColor base = pal.color(QPalette::Base);
    const QColor fixed = QColor::fromRgb(clBtnFace);
    const QColor line = pal.color(QPalette::Mid);
    const QColor light = pal.color(QPalette::Light);
    painter.fillRect(event->rect(), base);

    const int height = viewport()->height();
    const int scrollLeft = ColumnLeft(kFixedCols);
    const int offset = horizontalScrollBar()->value();
    const bool rowMarked = RowInGrid(selectedRow_) && RowOnView(selectedRow_);

    // Each cell has its grid line to the right and below.
    const auto drawCell = [&](int col, int row, const QRect& cell) {
        const bool isFixed = col < kFixedCols || row < kFixedRows;
        const bool selected = !isFixed && rowMarked && row == selectedRow_;
        painter.fillRect(cell, isFixed ? fixed : selected ? pal.color(QPalette::Highlight) : base);
        painter.setPen(line);
        painter.drawLine(cell.right() + 1, cell.top(), cell.right() + 1, cell.bottom() + 1);
        painter.drawLine(cell.left(), cell.bottom() + 1, cell.right() + 1, cell.bottom() + 1);
        if (isFixed) {
            painter.setPen(light);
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
    };

    const auto drawRow = [&](int row, int top) {
        painter.setClipping(false);
        for (int col = 0; col < kFixedCols; ++col)
            if (colWidths_[col] > 0)
                drawCell(col, row, QRect(ColumnLeft(col), top, colWidths_[col], kDefaultRowHeight));
        painter.setClipRect(
            QRect(scrollLeft, 0, std::max(0, viewport()->width() - scrollLeft), height));
        for (int col = kFixedCols; col < kColCount; ++col)
            if (colWidths_[col] > 0)
                drawCell(col, row,
                         QRect(ColumnLeft(col) - offset, top, colWidths_[col], kDefaultRowHeight));
    };

    for (int row = 0; row < kFixedRows; ++row)
        drawRow(row, row * kPitch);
    if (topRow_ <= LastRow()) {
        for (int row = topRow_, top = kFixedRows * kPitch; row <= LastRow() && top < height;
             ++row, top += kPitch)
            drawRow(row, top);
    }

    if (rowMarked && hasFocus()) {
        painter.setClipping(false);
        QRect marked;
        for (int col = kFixedCols; col < kColCount; ++col)
            marked |= CellRect(col, selectedRow_);
        if (!marked.isEmpty()) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            option.rect = marked;
            option.backgroundColor = pal.color(QPalette::Highlight);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
        }
    }
}
