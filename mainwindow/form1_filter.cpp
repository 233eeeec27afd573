// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/form1.h"

#include "mainwindow/filmfilter.h"
#include "toolkit/controls/application.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/checkbox.h"
#include "toolkit/controls/combobox.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/label.h"
#include "toolkit/controls/panel.h"
#include "toolkit/controls/scrollbar.h"
#include "toolkit/core/codepage.h"

#include <QApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {
TComboBox* MakeChoice(QWidget* parent, const char* name, int left, int top,
                      const QString& accessibleName) {
    auto* box = Make<TComboBox>(parent, name);
    SetBounds(box, left, top, 124, 21);
    // Assistive technology reads a list by its item shown; the description
    // says which list it is.
    box->setAccessibleName(accessibleName);
    box->setAccessibleDescription(accessibleName);
    box->setToolTip(accessibleName);
    // The list is as wide as its longest caption, which the box need not be.
    box->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    return box;
}

void SetFixedItems(TComboBox* box, const QStringList& captions) {
    box->SetItems(captions, {}, QVariant());
}
} // namespace

void TForm1::CreateFilterControls() {
    Panel11 = Make<TPanel>(Panel4, "Panel11");
    SetBounds(Panel11, 1, 28, 389, 75);
    Panel11->SetBevelOuter(TBevelCut::bvNone);
    Panel11->setVisible(false);
    SetAlign(Panel11, TAlign::alTop);
    ComboBox1 = MakeChoice(Panel11, "ComboBox1", 4, 3, QStringLiteral("Фильтр: вид"));
    SetFixedItems(ComboBox1, {QStringLiteral("Все виды"), QStringLiteral("Фильмы"),
                              QStringLiteral("Мультфильмы")});
    ComboBox2 = MakeChoice(Panel11, "ComboBox2", 132, 3, QStringLiteral("Фильтр: страна"));
    SetFixedItems(ComboBox2, {QStringLiteral("Все страны"), QStringLiteral("Советские"),
                              QStringLiteral("Российские")});
    ComboBox3 = MakeChoice(Panel11, "ComboBox3", 260, 3, QStringLiteral("Фильтр: десятилетие"));
    ComboBox4 = MakeChoice(Panel11, "ComboBox4", 4, 27, QStringLiteral("Фильтр: категория"));
    Edit10 = Make<TEdit>(Panel11, "Edit10");
    SetBounds(Edit10, 132, 27, 100, 21);
    Edit10->setPlaceholderText(QStringLiteral("Слово"));
    Edit10->setAccessibleName(QStringLiteral("Фильтр: слово"));
    Edit10->setToolTip(QStringLiteral("Слово в названии, режиссёре или ролях"));
    Label14 = Make<TLabel>(Panel11, "Label14");
    Label14->move(238, 31);
    Button5 = Make<TButton>(Panel11, "Button5");
    SetBounds(Button5, 314, 26, 71, 23);
    Button5->SetCaption(QStringLiteral("Сбросить"));
    // The order is the strip's too: not kept across a restart, cleared with it.
    ComboBox5 = MakeChoice(Panel11, "ComboBox5", 4, 51, QStringLiteral("Порядок"));
    SetFixedItems(ComboBox5, {QStringLiteral("как в каталоге"), QStringLiteral("по году"),
                              QStringLiteral("по названию"), QStringLiteral("по длительности")});
    CheckBox5 = Make<TCheckBox>(Panel11, "CheckBox5");
    CheckBox5->SetCaption(QStringLiteral("по убыванию"));
    CheckBox5->adjustSize();
    CheckBox5->move(132, 53);
    FillFilterChoices();

    for (TComboBox* box : {ComboBox1, ComboBox2, ComboBox3, ComboBox4, ComboBox5})
        box->OnChange = Guarded(this, &TForm1::FilterChange);
    CheckBox5->OnClick = Guarded(this, &TForm1::FilterChange);
    connect(Edit10, &QLineEdit::textEdited, this,
            [this] { RunHandler([this] { FilterChange(Edit10); }); });
    Button5->OnClick = Guarded(this, &TForm1::Button5Click);
    FilterTimer = new QTimer(this);
    FilterTimer->setSingleShot(true);
    FilterTimer->setInterval(0);
    connect(FilterTimer, &QTimer::timeout, this,
            [this] { RunHandler([this] { ApplyWallFilter(); }); });
    auto* toggle = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), this);
    toggle->setContext(Qt::WindowShortcut);
    connect(toggle, &QShortcut::activated, this,
            [this] { RunHandler([this] { ToggleFilterStrip(); }); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), Panel11);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this,
            [this] { RunHandler([this] { HideFilterStrip(); }); });
}

void TForm1::FillFilterChoices() {
    const TFilterChoices choices = FilterChoices(Catalogue);
    QStringList captions{QStringLiteral("Все годы")};
    QList<QVariant> values{QVariant()};
    std::vector<int> decades = choices.Decades;
    if (choices.NoYear)
        decades.push_back(kNoYear);
    // A decade that no film holds any more stays on offer while it is chosen.
    if (WallFilter.Decade &&
        std::find(decades.begin(), decades.end(), *WallFilter.Decade) == decades.end())
        decades.push_back(*WallFilter.Decade);
    for (const int decade : decades) {
        captions << DecadeCaption(decade);
        values << decade;
    }
    ComboBox3->SetItems(captions, values,
                        WallFilter.Decade ? QVariant(*WallFilter.Decade) : QVariant());
    captions = {QStringLiteral("Все категории")};
    values = {QVariant()};
    bool chosenOffered = WallFilter.Category.isEmpty();
    for (const TCategoryChoice& choice : choices.Categories) {
        captions << QStringLiteral("%1 (%2)").arg(choice.Caption).arg(choice.Films);
        values << choice.Word;
        chosenOffered = chosenOffered || choice.Word == WallFilter.Category;
    }
    if (!chosenOffered) {
        captions << QStringLiteral("%1 (0)").arg(AnsiToString(WallFilter.Category));
        values << WallFilter.Category;
    }
    ComboBox4->SetItems(captions, values,
                        WallFilter.Category.isEmpty() ? QVariant() : QVariant(WallFilter.Category));
}

void TForm1::ToggleFilterStrip() {
    if (!Panel11->isHidden()) {
        HideFilterStrip();
        return;
    }
    QWidget* focused = QApplication::focusWidget();
    FocusBeforeFilter = focused && focused->window() == this ? focused : nullptr;
    ShowShownCount();
    SetControlVisible(Panel11, true);
    Edit10->setFocus(Qt::ShortcutFocusReason);
}

void TForm1::HideFilterStrip() {
    // A hidden strip filters nothing: the whole wall comes back.
    SetControlVisible(Panel11, false);
    if (FocusBeforeFilter)
        FocusBeforeFilter->setFocus(Qt::OtherFocusReason);
    FocusBeforeFilter = nullptr;
    ClearFilterStrip();
}

void TForm1::Button5Click(QObject*) {
    ClearFilterStrip();
}

void TForm1::ClearFilterStrip() {
    for (TComboBox* box : {ComboBox1, ComboBox2, ComboBox3, ComboBox4, ComboBox5})
        box->SetItemIndex(0);
    // Qt's own setter, which raises no OnClick: the strip is read once below.
    CheckBox5->setChecked(false);
    Edit10->SetText(QString());
    ReadFilterStrip();
    ApplyWallFilter();
}

void TForm1::FilterChange(QObject*) {
    ReadFilterStrip();
    // A restart, not a second run: keys that come while the wall is drawn are
    // handled before the next drawing, which then serves all of them.
    FilterTimer->start();
}

void TForm1::ReadFilterStrip() {
    WallFilter.Kind = static_cast<TFilmKind>(std::max(0, ComboBox1->ItemIndex()));
    WallFilter.Origin = static_cast<TFilmOrigin>(std::max(0, ComboBox2->ItemIndex()));
    const QVariant decade = ComboBox3->ItemValue();
    WallFilter.Decade = decade.isValid() ? std::optional<int>(decade.toInt()) : std::nullopt;
    WallFilter.Category = ComboBox4->ItemValue().toByteArray();
    WallFilter.Word = Edit10->Text();
    WallFilter.Order = {static_cast<TFilmOrder>(std::max(0, ComboBox5->ItemIndex())),
                        CheckBox5->Checked()};
}

void TForm1::ShowShownCount() {
    const int total = CatalogueFilmCount(Catalogue);
    Label14->SetCaption(
        ShownCountCaption(WallFiltered ? static_cast<int>(ShownFilms.size()) : total, total));
    AnnounceShownCount();
}

void TForm1::ApplyWallFilter() {
    FilterTimer->stop();
    const bool refilled = std::exchange(FilterRefillPending, false) && WallFiltered;
    if (WallFilter == AppliedFilter && !refilled)
        return;
    const bool sameCriteria = WallFilter == AppliedFilter;
    AppliedFilter = WallFilter;
    if (FilterIsSet(WallFilter))
        ShowFilteredWall(!sameCriteria);
    else
        ShowWholeWall();
}

void TForm1::ShowFilteredWall(bool fromStart) {
    if (!WallFiltered)
        PlaceBeforeFilter = {Image1->Left(), Drag.ScrollOffset, ScrollBar1->Position()};
    WallFiltered = true;
    ShownFilms = FilteredFilms(Catalogue, WallFilter);
    ShowShownCount();
    if (fromStart) {
        // Other films: the wall starts at its beginning.
        ScrollBar1->SetPosition(0);
        Image1->SetLeft(0);
        Drag.ScrollOffset = 0;
    }
    DrawPosterWall(WallRows);
}

void TForm1::ShowWholeWall() {
    WallFiltered = false;
    ShownFilms.clear();
    ShowShownCount();
    // The place comes back even when a poster fails to draw.
    try {
        DrawPosterWall(WallRows);
    } catch (...) {
        RestoreWallPlace(PlaceBeforeFilter);
        throw;
    }
    RestoreWallPlace(PlaceBeforeFilter);
}

void TForm1::RestoreWallPlace(const TWallPlace& place) {
    // The bar's change event would put the wall at the bar, so the bar goes
    // first. A bar beyond the new range drops to its end and the wall follows,
    // as after any drawing that shortens the wall.
    if (place.BarPosition > ScrollBar1->Max()) {
        ScrollBar1->SetPosition(ScrollBar1->Max());
        ScrollBar1Change(ScrollBar1);
        return;
    }
    ScrollBar1->SetPosition(place.BarPosition);
    Image1->SetLeft(place.ImageLeft);
    Drag.ScrollOffset = place.ScrollOffset;
}

void TForm1::FilmListRefilled() {
    FillFilterChoices();
    // The films that match now, for every drawing and click from here on.
    if (WallFiltered)
        ShownFilms = FilteredFilms(Catalogue, AppliedFilter);
    ShowShownCount();
    if (!WallFiltered)
        return;
    // Drawn once the handler that refilled the list is done, so that a poster
    // that fails to draw cannot cut that handler short; a handler that draws
    // the wall itself (a delete) leaves nothing to draw.
    FilterRefillPending = true;
    FilterTimer->start();
}
