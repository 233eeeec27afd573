// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/cataloguefolder.h"

#include "store/catalogue.h"
#include "store/cataloguefiles.h"
#include "store/cataloguelock.h"
#include "tests/support/workfolder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

namespace {

// Every path of a catalogue, as the store, the window and the tool open them.
struct TFolderCase {
    const char* Folder;
    const char* Base;
    const char* Films;
    const char* Lock;
    const char* Note;
    const char* Poster; // of the poster name "k3v9x0qz2a"
};

class CatalogueFolderPaths : public ::testing::TestWithParam<TFolderCase> {};

TEST_P(CatalogueFolderPaths, AreJoinedWithOneSlash) {
    const TFolderCase& c = GetParam();
    const TCatalogueFolder folder{QString::fromUtf8(c.Folder)};
    EXPECT_EQ(folder.Base(), QString::fromUtf8(c.Base));
    EXPECT_EQ(folder.BaseFile(), c.Base);
    EXPECT_EQ(folder.DataFile(0), c.Films);
    EXPECT_EQ(folder.LockFile(), QString::fromUtf8(c.Lock));
    EXPECT_EQ(folder.PendingPostersFile(), c.Note);
    EXPECT_EQ(folder.PosterPath("k3v9x0qz2a"), QString::fromUtf8(c.Poster));
    // The records lie where the save's layout puts them: beside the files in "base".
    EXPECT_EQ(folder.SaveRecordFile(), std::string(c.Base) + "/catalogue.saving");
    EXPECT_EQ(folder.CommitRecordFile(), std::string(c.Base) + "/catalogue.commit");
}

INSTANTIATE_TEST_SUITE_P(
    Folders, CatalogueFolderPaths,
    ::testing::Values(TFolderCase{"", "base", "base/records.dat", "base/catalogue.lock",
                                  "base/posters.pending", "base/posters/k3v9x0qz2a.jpg"},
                      TFolderCase{"films", "films/base", "films/base/records.dat",
                                  "films/base/catalogue.lock", "films/base/posters.pending",
                                  "films/base/posters/k3v9x0qz2a.jpg"},
                      TFolderCase{"/srv/films/", "/srv/films/base", "/srv/films/base/records.dat",
                                  "/srv/films/base/catalogue.lock",
                                  "/srv/films/base/posters.pending",
                                  "/srv/films/base/posters/k3v9x0qz2a.jpg"},
                      TFolderCase{"/", "/base", "/base/records.dat", "/base/catalogue.lock",
                                  "/base/posters.pending", "/base/posters/k3v9x0qz2a.jpg"},
                      TFolderCase{"фильмы", "фильмы/base", "фильмы/base/records.dat",
                                  "фильмы/base/catalogue.lock", "фильмы/base/posters.pending",
                                  "фильмы/base/posters/k3v9x0qz2a.jpg"}));

TEST(CatalogueFolder, NamesNoPosterOutsideThePosterFolder) {
    const TCatalogueFolder folder{QStringLiteral("films")};
    for (const QByteArray& name : {QByteArray(), QByteArray("."), QByteArray(".."),
                                   QByteArray("a/b"), QByteArray("a\\b"), QByteArray("a\0b", 3)})
        EXPECT_EQ(folder.PosterPath(name), std::nullopt) << name.toStdString();
    // Bytes beyond the name's ten are no part of it.
    EXPECT_EQ(folder.PosterPath("0123456789xyz"), "films/base/posters/0123456789.jpg");
}

// One catalogue however its folder is written: the lock and the note of
// posters go by the key, so two spellings of one folder must share it.
TEST(CatalogueFolder, KeyIsOneForEverySpellingOfTheFolder) {
    const WorkFolder work;
    work.MakeFolder(QStringLiteral("films/base"));
#ifndef _WIN32
    // Windows makes no POSIX link here: the other spellings are tried there.
    ASSERT_EQ(::symlink("films", "linked"), 0);
#endif
    const QString key = TCatalogueFolder(QStringLiteral("films")).Key();
    ASSERT_FALSE(key.isEmpty());
    EXPECT_EQ(TCatalogueFolder(QStringLiteral("films/")).Key(), key);
    EXPECT_EQ(TCatalogueFolder(QStringLiteral("./films")).Key(), key);
    EXPECT_EQ(TCatalogueFolder(work.FilePath(QStringLiteral("films"))).Key(), key);
    EXPECT_TRUE(TCatalogueFolder(QStringLiteral("none")).Key().isEmpty());
#ifdef _WIN32
    const TCatalogueLock lock(QStringLiteral("./films"));
#else
    EXPECT_EQ(TCatalogueFolder(QStringLiteral("linked")).Key(), key);
    // A lock taken under one spelling is held under the others.
    const TCatalogueLock lock(QStringLiteral("linked"));
#endif
    EXPECT_TRUE(HoldsCatalogueLock(QStringLiteral("films/")));
}

// A save into a folder written with a trailing "/" writes the same files as
// without it, and a load from either reads them.
TEST(CatalogueFolder, SaveWritesWhereTheFolderSays) {
    const WorkFolder work;
    work.MakeFolder(QStringLiteral("films/base"));
    const auto saved = std::make_unique<TCatalogue>();
    saved->Films[1].Number = 7;
    saved->NextFilm = 2;
    ASSERT_TRUE(SaveCatalogue(*saved, QStringLiteral("films/")));
    EXPECT_EQ(
        work.ReadFile(QString::fromStdString(TCatalogueFolder(QStringLiteral("films")).DataFile(0)))
            .size(),
        qsizetype(sizeof(TFilmRecord)));
    const auto loaded = std::make_unique<TCatalogue>();
    LoadCatalogue(*loaded, QStringLiteral("films"));
    EXPECT_EQ(loaded->NextFilm, 2);
    EXPECT_EQ(loaded->Films[1].Number, 7);
}

} // namespace
