// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/form1.h"

#include "mainwindow/filmboxes.h"
#include "store/filmstore.h"
#include "store/poster.h"
#include "store/tables.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/memo.h"
#include "toolkit/controls/panel.h"
#include "toolkit/core/files.h"
#include "toolkit/core/uriopener.h"
#include "toolkit/graphics/canvas.h"
#include "toolkit/graphics/color.h"
#include "toolkit/graphics/jpegimage.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {
// Puts one film's stored fields into the text boxes, the two memos and the poster image, or blanks
// them. The magnet hash passes through Panel1's caption: ShowFilm writes it there, and a click or
// a copy builds the link from whatever the caption holds at that moment.
const QString kMagnetPrefix = QStringLiteral("magnet:?xt=urn:btih:");
}

void TForm1::ShowFilm(uint16_t n) {
    // With NextFilm at 5, film 4 is shown and remembered in ShownFilm, 5 is still read and
    // displayed but leaves ShownFilm at 0, and 6 blanks the details here.
    if (int(n) == int(NextFilm) + 1) {
        ClearFilmDetails();
        return;
    }
    ShownFilm = n >= 1 && n < NextFilm ? n : 0;
    // A number beyond the table reads as an empty slot.
    const TFilmFields film = ReadFilm(n);
    TMemo* cast = this->*CastBox;
    TMemo* description = this->*DescriptionBox;
    // LinesAdd appends, so the previous film's lines have to go first.
    description->Clear();
    cast->Clear();
    for (const TFilmTextBox& box : FilmTextBoxes)
        (this->*box.Box)->SetText(film.*box.Field);
    Panel1->SetCaption(film.MagnetHash);
    for (const QString& member : film.Cast)
        cast->LinesAdd(member);
    for (const QString& line : film.Description)
        description->LinesAdd(line);
    description->ScrollToTop();

    // The path from the stored bytes, as the wall takes it.
    const std::optional<QString> path =
        PosterPath(TextOf(FilmEntry(n).PosterName), CatalogueFolder);
    // Without a usable path or file the placeholder is painted, so the previous film's poster does
    // not stay on view.
    if (!path || !FileExists(*path)) {
        DrawPosterPlaceholder();
        return;
    }
    TJPEGImage picture;
    picture.LoadFromFile(*path);
    TCanvas& canvas = Image2->Canvas();
    canvas.StretchDraw(canvas.ClipRect(), picture);
}

void TForm1::ClearFilmDetails() {
    ShownFilm = 0;
    for (const TFilmTextBox& box : FilmTextBoxes)
        (this->*box.Box)->SetText(QString());
    (this->*CastBox)->Clear();
    (this->*DescriptionBox)->Clear();
    DrawPosterPlaceholder();
}

void TForm1::DrawPosterPlaceholder() {
    TCanvas& canvas = Image2->Canvas();
    canvas.Brush.Color = clSilver;
    canvas.Pen.Color = clBlue;
    // Covers the whole canvas, and with it any earlier poster.
    canvas.Rectangle(canvas.ClipRect());
}

QString TForm1::MagnetLink() const {
    return kMagnetPrefix + Panel1->Caption();
}

void TForm1::Panel1Click(QObject*) {
    OpenUri(MagnetLink());
}

void TForm1::CopyMagnetLink() {
    QGuiApplication::clipboard()->setText(MagnetLink());
}
