// SPDX-License-Identifier: GPL-3.0-or-later
// A picture from outside chosen in the poster import's dialog. Either the
// import writes one 180 x 250 poster under a new ten-character name and puts
// the name in the poster box, or it shows one "JPEG error #n." box and writes
// nothing, leaving the box as it was.

#include "fuzz/fuzzsupport.h"

#include "editor/catalogueeditor.h"
#include "mainwindow/form1.h"
#include "store/poster.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/openpicturedialog.h"
#include "toolkit/core/exception.h"
#include "toolkit/graphics/jpegimage.h"

#include <QByteArray>
#include <QDir>
#include <QRegularExpression>

#include <cstddef>
#include <cstdint>

namespace {
const QString kBoxText = QStringLiteral("before");

QStringList Posters() {
    return QDir(PosterFolder(FuzzFolder())).entryList(QDir::Files | QDir::Hidden | QDir::System);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    StartFormFuzzing(argc, argv);
    QDir().mkpath(PosterFolder(FuzzFolder()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TForm1& form = FuzzForm();
    const QString chosen = QDir(FuzzFolder()).filePath("chosen picture.jpg");
    WriteFuzzFile(chosen, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (const QString& poster : Posters())
        QDir(PosterFolder(FuzzFolder())).remove(poster);

    form.Edit8->SetText(kBoxText);
    TOpenPictureDialog::SetNextAnswer(chosen);
    FuzzEditor().BitBtn1Click(nullptr);

    const QStringList boxes = TakeErrorBoxes();
    const QStringList posters = Posters();
    if (!boxes.isEmpty()) {
        static const QRegularExpression jpegError(QStringLiteral("^JPEG error #\\d+\\.$"));
        if (boxes.size() != 1 || !jpegError.match(boxes.first()).hasMatch())
            Fault(QStringLiteral("unexpected error boxes: ") + boxes.join(" | "));
        if (!posters.isEmpty() || form.Edit8->Text() != kBoxText)
            Fault("a failed import wrote a poster or changed the poster box");
        return 0;
    }

    static const QRegularExpression posterName(QStringLiteral("^[0-9a-z]{10}$"));
    const QString name = form.Edit8->Text();
    if (!posterName.match(name).hasMatch() || posters != QStringList{name + ".jpg"})
        Fault(QStringLiteral("import gave the name '%1' and the posters %2")
                  .arg(name, posters.join(", ")));
    TJPEGImage poster;
    poster.LoadFromFile(PosterFolder(FuzzFolder()) + "/" + posters.first());
    if (poster.Width() != 180 || poster.Height() != 250)
        Fault("the poster is not 180 x 250");
    poster.Decode();
    return 0;
}
