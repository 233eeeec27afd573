// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/form1.h"

#include "mainwindow/filmboxes.h"
#include "store/catalogue.h"
#include "store/filmstore.h"
#include "store/poster.h"
#include "toolkit/controls/application.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/memo.h"
#include "toolkit/controls/messagebox.h"
#include "toolkit/controls/panel.h"
#include "toolkit/core/files.h"
#include "toolkit/core/uriopener.h"
#include "toolkit/graphics/canvas.h"
#include "toolkit/graphics/color.h"
#include "toolkit/graphics/jpegimage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace {
const QString kMagnetPrefix = QStringLiteral("magnet:?xt=urn:btih:");
const QString kLinkNotOpened = QStringLiteral(
    "Не удалось открыть magnet-ссылку: в системе нет программы для magnet-ссылок, или она не "
    "смогла её открыть.\n\n%1\n\nСкопировать ссылку в буфер обмена?");
} // namespace

// One past NextFilm empties the boxes and returns; other numbers go on to be read. With NextFilm
// at 5, films 1 to 4 set ShownFilm, 0 and 5 leave it 0, and 6 clears.
void TForm1::ShowFilm(uint16_t n) {
    if (int(n) == int(Catalogue.NextFilm) + 1) {
        ClearFilmDetails();
        return;
    }
    ShownFilm = n >= 1 && n < Catalogue.NextFilm ? n : 0;
    // A number beyond the table reads as an empty slot.
    const TFilmFields film = ReadFilm(Catalogue, n);
    TMemo* cast = this->*CastBox;
    TMemo* description = this->*DescriptionBox;
    description->Clear();
    cast->Clear();
    // The table pairs a box with the film field it shows; ClearFilmDetails walks the same table,
    // so a box added there is both filled and emptied.
    for (const TFilmTextBox& box : FilmTextBoxes)
        (this->*box.Box)->SetText(film.*box.Field);
    // The caption is where MagnetLink later reads the hash from, so it must hold the bare hash
    // without the prefix.
    Panel1->SetCaption(film.MagnetHash);
    for (const QString& member : film.Cast)
        cast->LinesAdd(member);
    for (const QString& line : film.Description)
        description->LinesAdd(line);
    // Comes after the lines are added, so that a long description is shown from its beginning.
    description->ScrollToTop();

    // The path from the stored bytes, as the wall takes it.
    const std::optional<QString> path =
        PosterPath(TextOf(Catalogue.FilmEntry(n).PosterName), CatalogueFolder);
    // The texts are already in place here, so a film without a poster file still shows its
    // details.
    if (!path || !FileExists(*path)) {
        DrawPosterPlaceholder();
        return;
    }
    TJPEGImage picture;
    picture.LoadFromFile(*path);
    TCanvas& canvas = Image2->Canvas();
    // The poster fills the whole box, whatever its own proportions.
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
    canvas.Rectangle(canvas.ClipRect());
}

QString TForm1::MagnetLink() const {
    return kMagnetPrefix + Panel1->Caption();
}

void TForm1::Panel1Click(QObject*) {
    // The desktop's answer may come after the handler, from the event loop.
    const QString link = MagnetLink();
    // Turns null if the window is destroyed before the answer comes. The link is captured by
    // value, so the message names the one clicked even if another film is shown by then.
    const QPointer<TForm1> self(this);
    OpenUri(link, [self, link] {
        if (self)
            RunHandler([&] { self->MagnetLinkNotOpened(link); });
    });
}

void TForm1::MagnetLinkNotOpened(const QString& link) {
    // The clipboard is left alone unless the user agrees.
    if (AskYesNo(ApplicationTitle(), kLinkNotOpened.arg(link)))
        QGuiApplication::clipboard()->setText(link);
}

void TForm1::CopyMagnetLink() {
    QGuiApplication::clipboard()->setText(MagnetLink());
}
