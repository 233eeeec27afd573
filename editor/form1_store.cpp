// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/form1.h"

#include "editor/magnethash.h"
#include "mainwindow/filmboxes.h"
#include "store/filmstore.h"
#include "store/tables.h"
#include "toolkit/controls/checkbox.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/memo.h"
#include "toolkit/controls/stringgrid.h"
#include "toolkit/core/codepage.h"

#include <QStringList>

namespace {

// The editor's boxes as a film; the cast as the box shows it, where a long
// text wraps over several lines.
TFilmFields FilmFromBoxes(const TForm1& form) {
    TFilmFields film;
    for (const TFilmTextBox& box : FilmTextBoxes)
        film.*box.Field = (form.*box.Box)->Text();
    for (const TFilmFlagBox& box : FilmFlagBoxes)
        film.*box.Field = (form.*box.Box)->Checked();
    const QStringList cast = (form.*CastBox)->Lines();
    for (std::size_t k = 0; k < film.Cast.size(); ++k)
        film.Cast[k] = cast.value(qsizetype(k));
    film.Description = (form.*DescriptionBox)->Lines();
    return film;
}

} // namespace

void TForm1::Button1Click(QObject*) {
    StoreFilm();
}

void TForm1::StoreFilm() {
    const TFilmFields film = FilmFromBoxes(*this);
    const int selectedRow = StringGrid1->Selection().Top;
    const uint16_t slot = FilmSlotFor(selectedRow);
    // A refused store changes nothing, not even the link box or the selection.
    CheckFilmRoom(slot, film);
    if (slot != selectedRow)
        StringGrid1->SetSelection(TGridRect{1, slot, 2, slot});

    Memo3->Clear();
    const bool newFilm = slot == NextFilm;
    PutFilm(slot, film);
    StoredSinceSave = true;
    if (newFilm)
        ClearFilmDetails();
    FillFilmList();
}

// Each pair keeps at most one box ticked; unticking a ticked partner runs the
// partner's own rule in turn.
void TForm1::CheckBox1Click(QObject*) {
    CheckBox2->SetChecked(false);
}
void TForm1::CheckBox2Click(QObject*) {
    CheckBox1->SetChecked(false);
}
void TForm1::CheckBox3Click(QObject*) {
    CheckBox4->SetChecked(false);
}
void TForm1::CheckBox4Click(QObject*) {
    CheckBox3->SetChecked(false);
}

void TForm1::Memo3Change(QObject*) {
    // The link as pasted, up to its first line break: the box wraps, and a
    // wrap inside the hash would cut it.
    const QString link = Memo3->Text().section(QLatin1Char('\n'), 0, 0);
    Edit7->SetText(AnsiToString(HashFromMagnetLine(StringToAnsi(link))));
}
