// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/form1.h"

#include "mainwindow/shownwall.h"
#include "mainwindow/wallwheel.h"

#include "toolkit/controls/panel.h"
#include "toolkit/controls/scrollbar.h"
#include "toolkit/controls/stringgrid.h"

#include <algorithm>

void TForm1::Image1MouseDown(QObject*, TMouseButton, TShiftState, int X, int Y) {
    PressWall(Drag, Image1->Left(), X, Y);
}

void TForm1::Image1MouseMove(QObject*, TShiftState, int X, int) {
    const TWallMove move = DragWall(Drag, X, MaxScroll);
    if (!move.Moved)
        return;
    Image1->SetLeft(-Drag.ScrollOffset);
    // The bar's change event finds the drag on and leaves the wall alone.
    ScrollBar1->SetPosition(move.BarPosition);
}

void TForm1::Image1MouseUp(QObject*, TMouseButton, TShiftState, int X, int Y) {
    std::optional<uint16_t> n = ReleaseWall(Drag, X, Y, CellWidth, CellHeight, Panel7->height());
    // On a filtered wall the cell's number is a place among the films shown;
    // a cell after the last of them holds no film.
    if (n && WallFiltered)
        n = ShownFilmAt(ShownFilms, *n);
    if (n)
        PickWallFilm(*n);
    FinishRelease(Drag, X, MaxScroll);
    Image1->SetLeft(-Drag.ScrollOffset);
}

void TForm1::PickWallFilm(uint16_t n) {
    StringGrid1->SetTopRow(n);
    StringGrid1->SetSelection(TGridRect{1, n, 2, n});
    ShowFilm(n);
}

void TForm1::ScrollBar1Change(QObject*) {
    if (ScrollBarMoved(Drag, ScrollBar1->Position()))
        Image1->SetLeft(-Drag.ScrollOffset);
}

void TForm1::Image1MouseWheel(QObject*, TShiftState, QPoint Delta, bool& Handled) {
    Handled = true;
    const TWallWheel wheel = WallWheelColumns(WheelPending, Delta.x(), Delta.y());
    WheelPending = wheel.Pending;
    // A held button drags the wall; the bar alone must not move under it.
    if (wheel.Columns == 0 || Drag.Dragging)
        return;
    const int32_t offset = std::max(0, -Image1->Left());
    const int32_t target = WallWheelPosition(offset, wheel.Columns, CellWidth, ScrollBar1->Max());
    // The wall moves through its bar, whose change event places the picture;
    // a bar already there places it too.
    if (ScrollBar1->Position() == target)
        ScrollBar1Change(ScrollBar1);
    else
        ScrollBar1->SetPosition(target);
}
