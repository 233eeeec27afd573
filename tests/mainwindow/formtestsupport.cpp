// SPDX-License-Identifier: GPL-3.0-or-later
#include "formtestsupport.h"

#include "store/cataloguefiles.h"
#include "store/filmstore.h"
#include "store/tables.h"
#include "toolkit/graphics/bitmap.h"
#include "toolkit/graphics/jpegimage.h"

#include <QTest>

#include <cstdlib>

FormTest::FormTest() {
    ResetCatalogue();
    previousPresenter_ =
        SetMessagePresenter([this](const QString&, const QString& text) { Boxes << text; });
    previousOpener_ = SetUriOpener([this](const QString& uri, const TUriFailure& failed) {
        Uris << uri;
        if (UrisFail && failed)
            failed();
    });
    Folder.MakeFolder("base/posters");
}

FormTest::~FormTest() {
    SetMessagePresenter(previousPresenter_);
    SetUriOpener(previousOpener_);
    ResetCatalogue();
}

// Through the store's own writer; a slot beyond the first free one leaves the
// slots before it empty, as a damaged catalogue may.
void FormTest::PutFilm(uint16_t slot, const FilmSpec& film) {
    if (slot > NextFilm)
        NextFilm = slot;
    TFilmFields fields;
    fields.Title = film.Title;
    fields.Category = film.Category;
    fields.Year = film.Year;
    fields.Duration = film.Duration;
    fields.Premiere = film.Premiere;
    fields.Director = film.Director;
    for (int i = 0; i < 4; ++i)
        fields.Cast[std::size_t(i)] = film.Cast.value(i);
    fields.PosterName = film.Poster;
    fields.MagnetHash = film.Hash;
    fields.Description = film.Description;
    ::PutFilm(slot, fields);
}

void FormTest::SaveAndForget() {
    SaveCatalogue();
    ResetCatalogue();
}

void FormTest::WritePoster(const QString& name, int width, int height, QRgb color) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    WritePosterImage(name, image);
}

void FormTest::WritePosterImage(const QString& name, const QImage& image) {
    TBitmap bitmap(image.width(), image.height());
    bitmap.Image() = image.convertToFormat(QImage::Format_RGB32);
    TJPEGImage jpeg;
    jpeg.Assign(bitmap);
    jpeg.Compress();
    jpeg.SaveToFile("base/posters/" + name + ".jpg");
}

std::unique_ptr<TForm1> FormTest::OpenForm(bool show) {
    SaveAndForget();
    auto form = std::make_unique<TForm1>();
    form->WireEditing();
    if (show) {
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    return form;
}

QRgb PixelAt(const TImage* image, int x, int y) {
    return image->Picture() ? image->Picture()->Image().pixel(x, y) : 0;
}

bool NearColour(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 &&
           std::abs(qBlue(a) - qBlue(b)) <= 8;
}

void PrintTo(const QString& text, std::ostream* out) {
    *out << text.toStdString();
}
