#include "mainwindow/form1.h"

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
const QString kMagnetPrefix = QStringLiteral("magnet:?xt=urn:btih:");
}

void TForm1::ShowFilm(uint16_t n) {
    if (int(n) == int(NextFilm) + 1) {
        ClearFilmDetails();
        return;
    }
    ShownFilm = n >= 1 && n < NextFilm ? n : 0;
    // A number beyond the table reads as an empty slot.
    const TFilmFields film = ReadFilm(n);
    Memo1->Clear();
    Memo2->Clear();
    Edit1->SetText(film.Title);
    Edit2->SetText(film.Category);
    Edit3->SetText(film.Year);
    Edit4->SetText(film.Duration);
    Edit5->SetText(film.Premiere);
    Edit6->SetText(film.Director);
    Edit7->SetText(film.MagnetHash);
    Panel1->SetCaption(film.MagnetHash);
    for (const QString& cast : film.Cast)
        Memo2->LinesAdd(cast);
    Edit8->SetText(film.PosterName);
    for (const QString& line : film.Description)
        Memo1->LinesAdd(line);
    Memo1->ScrollToTop();

    // The path from the stored bytes, as the wall takes it.
    const std::optional<QString> path =
        PosterPath(TextOf(FilmEntry(n).PosterName), CatalogueFolder);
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
    for (TEdit* edit : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8})
        edit->SetText(QString());
    Memo2->Clear();
    Memo1->Clear();
    DrawPosterPlaceholder();
}

void TForm1::DrawPosterPlaceholder() {
    TCanvas& canvas = Image2->Canvas();
    canvas.Brush.Color = clSilver;
    canvas.Pen.Color = clBlue;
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
