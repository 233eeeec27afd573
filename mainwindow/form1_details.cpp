#include "mainwindow/form1.h"

#include "mainwindow/posterpath.h"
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
    // A number beyond the table reads as an empty slot.
    const TFilmRecord& F = FilmEntry(n);
    Memo1->Clear();
    Memo2->Clear();
    Edit1->SetText(StringOf(F.Title));
    Edit2->SetText(StringOf(F.Category));
    Edit3->SetText(StringOf(F.Year));
    Edit4->SetText(StringOf(F.Duration));
    Edit5->SetText(StringOf(F.Premiere));
    Edit6->SetText(StringOf(F.Director));
    Edit7->SetText(StringOf(F.MagnetHash));
    Panel1->SetCaption(StringOf(F.MagnetHash));
    for (const auto* cast : {&F.Cast1, &F.Cast2, &F.Cast3, &F.Cast4})
        Memo2->LinesAdd(StringOf(*cast));
    Edit8->SetText(StringOf(F.PosterName));
    if (F.DescriptionRow != 0) {
        const TDescriptionRow& R = DescriptionRowEntry(F.DescriptionRow);
        for (int j = 0; j < LinesPerDescription; ++j) {
            const uint16_t L = R.Lines[j];
            if (L == 0)
                break;
            Memo1->LinesAdd(StringOf(DescriptionLineEntry(L)));
        }
    }
    Memo1->ScrollToTop();

    const std::optional<QString> path = PosterPath(TextOf(F.PosterName));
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
