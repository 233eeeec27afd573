// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/form1.h"

#include "keysform/keysform.h"
#include "mainwindow/shownwall.h"
#include "mainwindow/wallkeys.h"
#include "mainwindow/walllayout.h"
#include "mainwindow/wallreveal.h"
#include "store/catalogue.h"
#include "toolkit/controls/accessibleimage.h"
#include "toolkit/controls/application.h"
#include "toolkit/controls/panel.h"
#include "toolkit/controls/scrollbar.h"
#include "toolkit/controls/stringgrid.h"
#include "toolkit/controls/windowkeys.h"

#include <QApplication>
#include <QKeySequence>
#include <QTimer>

#include <algorithm>

// The window's keys beyond the design's: the keys window, the wall walked by
// keys and the magnet link. Outside the Tab order, and unseen until used.
void TForm1::WireKeys() {
    const auto key = [this](QKeyCombination combination, void (TForm1::*action)()) {
        AddWindowKey(this, QKeySequence(combination),
                     [this, action] { RunHandler([this, action] { (this->*action)(); }); });
    };
    // The keys window runs its own loop: it opens once the key that asked
    // for it is done with, so that its own keys are free to work.
    AddWindowKey(this, QKeySequence(Qt::Key_F1), [this] {
        QTimer::singleShot(0, this, [this] { RunHandler([this] { ShowKeysWindow(); }); });
    });
    key(Qt::Key_F6, &TForm1::FocusWall);
    key(Qt::CTRL | Qt::Key_M, &TForm1::OpenMagnetLink);
    key(Qt::CTRL | Qt::SHIFT | Qt::Key_M, &TForm1::CopyMagnetLink);
    Image1->OnKeyDown = Guarded(this, &TForm1::Image1KeyDown);
    Image1->OnEnter = Guarded(this, &TForm1::Image1Enter);
    Image1->OnExit = Guarded(this, &TForm1::Image1Exit);
}

void TForm1::ShowKeysWindow() {
    if (!KeysWindow)
        KeysWindow = std::make_unique<TKeysForm>(this);
    KeysWindow->ShowModal();
}

void TForm1::OpenMagnetLink() {
    Panel1Click(Panel1);
}

uint16_t TForm1::WallPlaceCount() const {
    const TWallLayout layout = WallLayoutFor(WallRows);
    const int64_t cells = int64_t(layout.Columns) * layout.Rows;
    const int64_t films = WallFiltered ? int64_t(ShownFilms.size())
                                       : std::min<int64_t>(Catalogue.NextFilm - 1, MaxFilms);
    return static_cast<uint16_t>(std::clamp<int64_t>(std::min(cells, films), 0, 65535));
}

uint16_t TForm1::FilmAtWallPlace(uint16_t place) const {
    if (!WallFiltered)
        return place;
    return ShownFilmAt(ShownFilms, place).value_or(0);
}

void TForm1::FocusWall() {
    if (Image1->hasFocus() || WallPlaceCount() == 0)
        return;
    QWidget* focused = QApplication::focusWidget();
    FocusBeforeWall = focused && focused->window() == this ? focused : nullptr;
    Image1->setFocus(Qt::ShortcutFocusReason);
}

void TForm1::Image1Enter(QObject*) {
    const uint16_t count = WallPlaceCount();
    // The film picked last, where the wall shows it; else the first one in view.
    const int picked = StringGrid1->Selection().Top;
    std::optional<uint16_t> place;
    if (picked >= 1 && picked <= 65535)
        place = WallFiltered ? PlaceOfShownFilm(ShownFilms, static_cast<uint16_t>(picked))
                             : std::optional<uint16_t>(static_cast<uint16_t>(picked));
    if (!place || *place > count)
        place = FirstPlaceInView(-Image1->Left(), Panel7->width(), WallRows, CellWidth, count);
    WallFocusPlace = place.value_or(0);
    MoveWallFocus(WallFocusPlace);
}

void TForm1::Image1Exit(QObject*) {
    // A wall without the focus looks as it always did.
    Image1->SetFocusFrame(QRect());
    Image1->setAccessibleDescription(QString());
}

void TForm1::Image1KeyDown(QObject*, int& Key, TShiftState Shift) {
    if (Shift & ~Qt::KeypadModifier)
        return;
    const auto move = [&](TWallKey key) {
        MoveWallFocus(WallKeyMove(WallFocusPlace, key, WallRows, WallPlaceCount()));
    };
    switch (Key) {
    case Qt::Key_Left:
        move(TWallKey::Left);
        break;
    case Qt::Key_Right:
        move(TWallKey::Right);
        break;
    case Qt::Key_Up:
        move(TWallKey::Up);
        break;
    case Qt::Key_Down:
        move(TWallKey::Down);
        break;
    case Qt::Key_Home:
        move(TWallKey::Home);
        break;
    case Qt::Key_End:
        move(TWallKey::End);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (const uint16_t film = FilmAtWallPlace(WallFocusPlace))
            PickWallFilm(film);
        break;
    case Qt::Key_Escape:
        LeaveWall();
        break;
    default:
        return;
    }
    Key = 0;
}

void TForm1::LeaveWall() {
    QWidget* back = FocusBeforeWall;
    FocusBeforeWall = nullptr;
    if (back)
        back->setFocus(Qt::OtherFocusReason);
    else
        Image1->clearFocus();
}

void TForm1::MoveWallFocus(uint16_t place) {
    WallFocusPlace = place;
    const std::optional<TWallCell> cell = SlotCell(place, WallRows);
    if (!cell || !Image1->hasFocus()) {
        Image1->SetFocusFrame(QRect());
        return;
    }
    // The wall moves through its bar, as a found film's column comes into view.
    const int32_t offset = -Image1->Left();
    const int32_t target =
        OffsetShowingFilm(place, WallRows, CellWidth, offset, Panel7->width(), MaxScroll);
    if (target != offset) {
        if (ScrollBar1->Position() == target)
            ScrollBar1Change(ScrollBar1);
        else
            ScrollBar1->SetPosition(target);
    }
    const TRect poster = PosterRect(cell->Column, cell->Row, CellWidth, CellHeight);
    Image1->SetFocusFrame(QRect(poster.Left, poster.Top, poster.Width(), poster.Height()));
    // A black cell (a film without its poster) is no part of the picture: the
    // wall itself says which film the frame is on.
    const uint16_t film = FilmAtWallPlace(place);
    const QList<TImagePart> parts = WallPartsOnView();
    const bool isPart = std::any_of(parts.begin(), parts.end(),
                                    [film](const TImagePart& part) { return part.Key == film; });
    if (isPart) {
        Image1->setAccessibleDescription(QString());
        AnnounceImagePartFocus(Image1, film);
        return;
    }
    const QString title = film ? StringOf(Catalogue.FilmEntry(film).Title) : QString();
    Image1->setAccessibleDescription(
        QStringLiteral("%1: столбец %2, ряд %3, без постера")
            .arg(title.isEmpty() ? QStringLiteral("Фильм %1").arg(film) : title)
            .arg(cell->Column + 1)
            .arg(cell->Row + 1));
}

void TForm1::PlaceWallFocusFrame() {
    if (!Image1->hasFocus())
        return;
    // A drawing for other rows or other films: the focus stays on the wall.
    const uint16_t count = WallPlaceCount();
    MoveWallFocus(count ? std::clamp<uint16_t>(WallFocusPlace, 1, count) : 0);
}
