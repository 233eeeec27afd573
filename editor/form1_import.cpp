#include "mainwindow/form1.h"

#include "editor/postername.h"
#include "mainwindow/posterpath.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/openpicturedialog.h"
#include "toolkit/core/codepage.h"
#include "toolkit/core/exception.h"
#include "toolkit/graphics/bitmap.h"
#include "toolkit/graphics/canvas.h"
#include "toolkit/graphics/jpegimage.h"

#include <cerrno>
#include <optional>

namespace {
constexpr int kPosterWidth = 180;
constexpr int kPosterHeight = 250;
constexpr int kPosterQuality = 70;
// Draws of a name before a run of taken names is given up. With 36^10 names a
// second draw is already all but certain to be free.
constexpr int kNameDraws = 16;
} // namespace

void TForm1::BitBtn1Click(QObject*) {
    OpenPictureDialog1->Execute();
}

void TForm1::OpenPictureDialog1CanClose(QObject*, bool& CanClose) {
    ImportPoster();
    CanClose = true;
}

void TForm1::ImportPoster() {
    TBitmap bitmap(kPosterWidth, kPosterHeight);
    TJPEGImage picture;
    TJPEGImage poster;
    picture.LoadFromFile(OpenPictureDialog1->FileName());
    bitmap.Canvas().StretchDraw(bitmap.Canvas().ClipRect(), picture);
    poster.Assign(bitmap);
    poster.CompressionQuality = kPosterQuality;
    poster.Compress();

    // The file is only ever created, never replaced: a name that is taken
    // belongs to another film's poster, so another name is drawn.
    for (int draw = 1;; ++draw) {
        const QString name = RandomPosterName();
        const std::optional<QString> path = PosterPath(StringToAnsi(name));
        if (!path)
            throw Exception(QStringLiteral("Invalid poster name: ") + name);
        try {
            poster.SaveToFile(*path, /*exclusive*/ true);
        } catch (const EFCreateError& error) {
            if (error.SystemError() == EEXIST && draw < kNameDraws)
                continue;
            throw;
        }
        Edit8->SetText(name);
        return;
    }
}
