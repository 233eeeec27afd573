// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/form1.h"

#include "mainwindow/filmsearch.h"
#include "mainwindow/shownwall.h"
#include "mainwindow/wallreveal.h"
#include "toolkit/controls/application.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/label.h"
#include "toolkit/controls/panel.h"
#include "toolkit/controls/scrollbar.h"
#include "toolkit/controls/stringgrid.h"
#include "toolkit/controls/windowkeys.h"
#include "toolkit/graphics/color.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPalette>

#include <functional>

namespace {
// A light red behind a text that no film contains.
constexpr QRgb kNotFoundColor = 0xFFFFC8C8;
const QString kNotFound = QStringLiteral("Не найдено");

// The find box's own keys: Return and F3 find the next film, with Shift the
// previous one; Escape closes the box. Everything else edits the text.
class TFindEdit : public TEdit {
public:
    explicit TFindEdit(QWidget* parent) : TEdit(parent) {}

    std::function<void(TFindStep)> OnFindStep;
    std::function<void()> OnClose;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        const bool shift = event->modifiers() & Qt::ShiftModifier;
        const bool other = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        if (!other && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F3)) {
            if (OnFindStep)
                OnFindStep(shift ? TFindStep::Previous : TFindStep::Next);
        } else if (!other && !shift && key == Qt::Key_Escape) {
            if (OnClose)
                OnClose();
        } else {
            TEdit::keyPressEvent(event);
            return;
        }
        event->accept();
    }
};

} // namespace

void TForm1::CreateFindControls() {
    Panel10 = Make<TPanel>(Panel4, "Panel10");
    SetBounds(Panel10, 1, 1, 389, 27);
    Panel10->SetBevelOuter(TBevelCut::bvNone);
    Panel10->setVisible(false);
    SetAlign(Panel10, TAlign::alTop);
    Label12 = Make<TLabel>(Panel10, "Label12");
    Label12->SetCaption(QStringLiteral("Найти"));
    Label12->move(8, 7);
    auto* edit = Make<TFindEdit>(Panel10, "Edit9");
    Edit9 = edit;
    SetBounds(Edit9, 48, 3, 216, 21);
    Label12->setBuddy(Edit9);
    Edit9->setAccessibleName(QStringLiteral("Найти фильм"));
    // In the tab order right before the film list, below it on the screen:
    // Tab goes on from a found film into the list.
    QWidget* before = StringGrid1->previousInFocusChain();
    while (before != StringGrid1 && !(before->focusPolicy() & Qt::TabFocus))
        before = before->previousInFocusChain();
    setTabOrder(before, Edit9);
    Label13 = Make<TLabel>(Panel10, "Label13");
    Label13->move(272, 7);

    connect(Edit9, &QLineEdit::textEdited, this,
            [this] { RunHandler([this] { Edit9Change(Edit9); }); });
    edit->OnFindStep = [this](TFindStep step) { RunHandler([this, step] { FindFilmStep(step); }); };
    edit->OnClose = [this] { RunHandler([this] { HideFindBox(); }); };
    AddWindowKey(this, QKeySequence(Qt::CTRL | Qt::Key_F),
                 [this] { RunHandler([this] { ToggleFindBox(); }); });
}

void TForm1::ToggleFindBox() {
    if (!Panel10->isHidden()) {
        HideFindBox();
        return;
    }
    QWidget* focused = QApplication::focusWidget();
    FocusBeforeFind = focused && focused->window() == this ? focused : nullptr;
    // The strip takes its height from the film list and the description.
    SetControlVisible(Panel10, true);
    Edit9->setFocus(Qt::ShortcutFocusReason);
    Edit9->selectAll();
}

void TForm1::HideFindBox() {
    SetControlVisible(Panel10, false);
    if (FocusBeforeFind)
        FocusBeforeFind->setFocus(Qt::OtherFocusReason);
    FocusBeforeFind = nullptr;
}

void TForm1::Edit9Change(QObject*) {
    // The film on show stays found while it still contains the longer text.
    FindFilmStep(TFindStep::FromCurrent);
}

void TForm1::FindFilmStep(TFindStep step) {
    const QString text = Edit9->Text();
    const int current = StringGrid1->Selection().Top;
    const auto from = static_cast<uint16_t>(qBound(0, current, 65535));
    // A filtered wall is searched through the films it shows.
    const std::optional<uint16_t> n = WallFiltered
                                          ? FindFilmAmong(Catalogue, text, from, step, ShownFilms)
                                          : FindFilm(Catalogue, text, from, step);
    // An empty box looks for nothing, so it has nothing to report either.
    ShowFindResult(n.has_value() || text.isEmpty());
    if (n)
        ShowFoundFilm(*n);
}

void TForm1::ShowFindResult(bool found) {
    QPalette palette;
    if (!found) {
        palette = Edit9->palette();
        palette.setColor(QPalette::Base, QColor::fromRgb(kNotFoundColor));
        // Dark on the light red whatever the desktop's text colour.
        palette.setColor(QPalette::Text, QColor::fromRgb(clBlack));
    }
    // A default palette gives the box back its inherited colours.
    Edit9->setPalette(palette);
    Label13->SetCaption(found ? QString() : kNotFound);
    Edit9->setAccessibleDescription(found ? QString() : kNotFound);
}

void TForm1::ShowFoundFilm(uint16_t n) {
    StringGrid1->SetTopRow(n);
    StringGrid1->SetSelection(TGridRect{1, n, 2, n});
    // The wall moves through its scroll bar, whose change event keeps the drag
    // state and the picture's place in step, as a move of the bar by hand does.
    const int32_t offset = -Image1->Left();
    // On a filtered wall a film's column follows from its place among those shown.
    const std::optional<uint16_t> place = WallFiltered ? PlaceOfShownFilm(ShownFilms, n) : n;
    const int32_t target =
        place ? OffsetShowingFilm(*place, WallRows, CellWidth, offset, Panel7->width(), MaxScroll)
              : offset;
    if (target != offset) {
        if (ScrollBar1->Position() == target)
            ScrollBar1Change(ScrollBar1);
        else
            ScrollBar1->SetPosition(target);
    }
    ShowFilm(n);
}
