// SPDX-License-Identifier: GPL-3.0-or-later
//
// A catalogue from elsewhere opened in the window, at start-up and by Ctrl+O:
// a crafted note of posters pending beside a poster folder that links out,
// and a crafted record of a save beside a films file that links out. Nothing
// outside the catalogue changes, and the window says what it left.

#include "formtestsupport.h"

#include "store/cataloguefiles.h"
#include "store/saverecord.h"
#include "store/tables.h"
#include "tests/support/foldersnapshot.h"
#include "toolkit/controls/stringgrid.h"
#include "toolkit/core/exception.h"

#include <QDir>
#include <QFile>

#include <cinttypes>
#include <cstdio>

namespace {

QByteArray SizeAndHash(const QByteArray& bytes) {
    char text[64];
    std::snprintf(text, sizeof text, "%lld %016" PRIx64, static_cast<long long>(bytes.size()),
                  ContentHash(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    return text;
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using StartUpFromElsewhere = FormTest;

// The catalogue "c" below the working folder: one film saved, then its
// base/posters a link to "outside/pictures", which holds an empty file and a
// file a crafted note names by its size and hash.
TEST_F(StartUpFromElsewhere, ALinkedPosterFolderLosesNoFile) {
    PutFilm(1, {.Title = "Первый"});
    SaveAndForget();
    QDir("base/posters").removeRecursively();
    Folder.WriteFile("outside/pictures/made1.jpg", "");
    Folder.WriteFile("outside/pictures/made2.jpg", "someone's picture");
    ASSERT_TRUE(QFile::link(Folder.FilePath("outside/pictures"), "base/posters"));
    const QByteArray note = "Zarvesta pending posters 1\nmade1 " + SizeAndHash("") + "\nmade2 " +
                            SizeAndHash("someone's picture") + "\nend\n";
    Folder.WriteFile("base/posters.pending", note);
    const TFolderSnapshot outside("outside");

    const auto form = std::make_unique<TForm1>();
    EXPECT_EQ(TFolderSnapshot("outside").DifferencesFrom(outside), QStringList());
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes[0].contains("base/posters.pending")) << Boxes[0].toStdString();
    EXPECT_TRUE(Boxes[0].contains("которая является ссылкой")) << Boxes[0].toStdString();
    EXPECT_EQ(form->StringGrid1->Cells(1, 1), "Первый");
    EXPECT_EQ(FileBytes("base/posters.pending"), note);
}

// base/records.dat a link to outside/X, and a crafted record naming X, X.bak
// and X.tmp by their sizes and hashes: the start-up and a Ctrl+O onto it
// leave every file, load nothing and name the file they cannot prove.
TEST_F(StartUpFromElsewhere, ACraftedRecordBeyondALinkChangesNothing) {
    const QByteArray x = "the author's own file X";
    const QByteArray xBak = "the author's spare copy X.bak";
    Folder.WriteFile("outside/X", x);
    Folder.WriteFile("outside/X.bak", xBak);
    Folder.WriteFile("outside/X.tmp", x);
    const auto place = [&](const QString& folder) {
        Folder.MakeFolder(folder + "/base");
        ASSERT_TRUE(QFile::link(Folder.FilePath("outside/X"), folder + "/base/records.dat"));
        Folder.WriteFile(folder + "/base/catalogue.saving",
                         "Zarvesta catalogue save 1\nrecords.dat old " + SizeAndHash(xBak) +
                             " new " + SizeAndHash(x) + "\nrecinds.dat none new 0 " +
                             SizeAndHash("").mid(2) + "\nmemos.dat none new 0 " +
                             SizeAndHash("").mid(2) + "\nend\n");
    };
    place(".");
    place("other");
    const TFolderSnapshot outside("outside");

    auto form = std::make_unique<TForm1>();
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes[0].contains("X.bak")) << Boxes[0].toStdString();
    EXPECT_TRUE(Boxes[0].contains("не доказывает")) << Boxes[0].toStdString();
    EXPECT_TRUE(CatalogueLoadFailed);
    EXPECT_EQ(TFolderSnapshot("outside").DifferencesFrom(outside), QStringList());

    // Ctrl+O onto another such catalogue: refused, the one on show stays.
    QString refusal;
    try {
        form->OpenCatalogue(Folder.FilePath("other"));
    } catch (const Exception& error) {
        refusal = error.Message();
    }
    EXPECT_TRUE(refusal.contains("не доказывает")) << refusal.toStdString();
    EXPECT_EQ(TFolderSnapshot("outside").DifferencesFrom(outside), QStringList());
    EXPECT_TRUE(QFile::exists("other/base/catalogue.saving"));
}

} // namespace
