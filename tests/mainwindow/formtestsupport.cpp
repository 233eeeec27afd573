// SPDX-License-Identifier: GPL-3.0-or-later
#include "formtestsupport.h"

#include "store/cataloguefiles.h"
#include "store/filmstore.h"
#include "store/tables.h"
#include "toolkit/controls/accessibility.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/memo.h"
#include "toolkit/graphics/bitmap.h"
#include "toolkit/graphics/jpegimage.h"

#include <QTest>

#include <cstdlib>
#include <stdexcept>

// Fills a catalogue for a test, opens the main window on it and compares what the window shows
// with what was put in. Films go into the shared tables, OpenForm writes these to base/ and
// empties them, and the new window has to load them back from the files. Message boxes and URIs
// end up in the fixture's lists through callbacks installed for the length of one test.
FormTest::FormTest() {
    // As the program does before it makes its windows.
    InstallControlAccessibility();
    ResetCatalogue();
    previousPresenter_ =
        SetMessagePresenter([this](const QString&, const QString& text) { Boxes << text; });
    // The URI is recorded even when failure is simulated, and the failure callback is tested first
    // because it may be empty.
    previousOpener_ = SetUriOpener([this](const QString& uri, const TUriFailure& failed) {
        Uris << uri;
        if (UrisFail && failed)
            failed();
    });
    Folder.MakeFolder("base/posters");
}

// The callbacks capture this fixture, so the previous ones return before its lists are destroyed.
FormTest::~FormTest() {
    SetMessagePresenter(previousPresenter_);
    SetUriOpener(previousOpener_);
    ResetCatalogue();
}

// Through the store's own writer; a slot beyond the first free one leaves the
// slots before it empty, as a damaged catalogue may.
void FormTest::PutFilm(uint16_t slot, const FilmSpec& film) {
    // Only ever raised here: with NextFilm at 3, refilling slot 1 leaves it at 3.
    if (slot > NextFilm)
        NextFilm = slot;
    TFilmFields fields;
    fields.Title = film.Title;
    fields.Category = film.Category;
    fields.Year = film.Year;
    fields.Duration = film.Duration;
    fields.Premiere = film.Premiere;
    fields.Director = film.Director;
    // value() gives an empty string past the end, so two names leave the last two fields empty,
    // and a fifth name is dropped.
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
    auto form = std::make_unique<TForm1>(ProgramCatalogue());
    // The window owns the editor as its child, and EditorOf finds it there.
    new TCatalogueEditor(form.get());
    if (show) {
        form->show();
        // An ASSERT would not compile here, as it returns without a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    return form;
}

// The boxes are named here as the window's design names them, apart from the
// window's own table of them, so that a box mixed up there shows here.
::testing::AssertionResult BoxesShow(const TForm1& form, const FilmSpec& film) {
    struct TextBox {
        const char* name;
        const TEdit* box;
        const QString& want;
    };
    const TextBox texts[] = {
        {"Edit1", form.Edit1, film.Title},    {"Edit2", form.Edit2, film.Category},
        {"Edit3", form.Edit3, film.Year},     {"Edit4", form.Edit4, film.Duration},
        {"Edit5", form.Edit5, film.Premiere}, {"Edit6", form.Edit6, film.Director},
        {"Edit8", form.Edit8, film.Poster},   {"Edit7", form.Edit7, film.Hash},
    };
    struct LinesBox {
        const char* name;
        const TMemo* box;
        const QStringList& want;
    };
    const LinesBox memos[] = {
        {"Memo2", form.Memo2, film.Cast},
        {"Memo1", form.Memo1, film.Description},
    };
    // Differences are gathered, not returned at the first, so one failure reports them all.
    QStringList differ;
    for (const TextBox& t : texts) {
        if (t.box->Text() != t.want)
            differ << QString("%1 shows \"%2\", not \"%3\"").arg(t.name, t.box->Text(), t.want);
    }
    // Whole lists are compared, so a missing line counts: "a" shown for "a", "b" gives: Memo2
    // shows {"a"}, not {"a", "b"}.
    for (const LinesBox& m : memos) {
        if (m.box->Lines() != m.want)
            differ << QString("%1 shows {\"%2\"}, not {\"%3\"}")
                          .arg(m.name, m.box->Lines().join("\", \""), m.want.join("\", \""));
    }
    if (differ.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differ.join("\n").toStdString();
}

// The empty name matches any editor directly under the window; throwing keeps the returned
// reference valid.
TCatalogueEditor& EditorOf(const TForm1& form) {
    auto* editor = form.findChild<TCatalogueEditor*>(QString(), Qt::FindDirectChildrenOnly);
    if (!editor)
        throw std::logic_error("a window made without its editor");
    return *editor;
}

// Without a picture the result is 0, which NearColour cannot tell from black because it ignores
// alpha.
QRgb PixelAt(const TImage* image, int x, int y) {
    return image->Picture() ? image->Picture()->Image().pixel(x, y) : 0;
}

// Each channel is judged alone, 8 included: red 200 matches 208 but not 209.
bool NearColour(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 &&
           std::abs(qBlue(a) - qBlue(b)) <= 8;
}

// Google Test finds this by overload and prints strings readably in failure messages.
void PrintTo(const QString& text, std::ostream* out) {
    *out << text.toStdString();
}
