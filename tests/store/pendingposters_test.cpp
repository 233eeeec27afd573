// SPDX-License-Identifier: GPL-3.0-or-later
//
// The posters of a save cut off before its commit: the next writer's load takes
// away each poster that the leftover note proves to be that writer's own and no
// catalogue names, and nothing else. A writer's own note outlives its own
// recoveries until its commit.

#include "store/pendingposters.h"

#include "store/catalogue.h"
#include "store/cataloguefiles.h"
#include "store/cataloguelock.h"
#include "store/filmstore.h"
#include "store/records.h"
#include "store/saverecord.h"
#include "tests/store/failingsave.h"
#include "tests/store/filecallslayer.h"
#include "tests/store/storetestsupport.h"
#include "tests/support/foldersnapshot.h"
#include "tests/support/workfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <utility>

#include <unistd.h>

namespace {

std::optional<QString> PosterFileOf(QByteArrayView name, const QString& folder) {
    const QString file = "base/posters/" + QString::fromLatin1(name) + ".jpg";
    return folder.isEmpty() ? file : folder + "/" + file;
}

const QByteArray Made = PatternBytes(900, 7);

QByteArray NoteLine(const char* name, const QByteArray& bytes) {
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, " %lld %016" PRIx64 "\n",
                  static_cast<long long>(bytes.size()),
                  ContentHash(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    return name + QByteArray(numbers);
}

// A note naming posters "made1" and "made2" with the bytes Made, as a writer
// cut off before its commit leaves it.
QByteArray Note() {
    return "Zarvesta pending posters 1\n" + NoteLine("made1", Made) + NoteLine("made2", Made) +
           "end\n";
}

class PendingPosters : public ::testing::Test {
protected:
    void SetUp() override {
        SetPosterFileRule(catalogue, PosterFileOf);
        work.MakeFolder("base/posters");
    }

    // The committed catalogue: one film, whose poster is `named`.
    void Catalogue(const char* named) {
        catalogue.ResetTables();
        AppendFilm(catalogue, "a film", "a line");
        AssignText(catalogue.Films[1].PosterName, named);
        SaveCatalogue(catalogue);
        catalogue.ResetTables();
    }

    QStringList Posters() const { return FolderEntries("base/posters"); }

    WorkFolder work;
    TCatalogue catalogue;
};

TEST_F(PendingPosters, TheLoadTakesAwayOnlyWhatTheNoteProvesAndNoCatalogueNames) {
    const struct {
        const char* name;
        QByteArray made1;
        QByteArray made2;
        const char* named; // the committed catalogue's poster
        QStringList left;
    } cases[] = {
        {"both hold the noted bytes", Made, Made, "other", {}},
        {"made2 differs from the note", Made, Made + "x", "other", {"made2.jpg"}},
        {"made2 lost its bytes in the cut", Made, "", "other", {}},
        {"the catalogue names made1", Made, Made, "made1", {"made1.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Catalogue(c.named);
        work.WriteFile("base/posters/made1.jpg", c.made1);
        work.WriteFile("base/posters/made2.jpg", c.made2);
        work.WriteFile("base/posters.pending", Note());
        EXPECT_EQ(Outcome([this] { LoadCatalogue(catalogue); }), "ok");
        EXPECT_EQ(Posters(), c.left);
        for (const QString& kept : c.left)
            EXPECT_EQ(work.ReadFile("base/posters/" + kept),
                      kept == "made1.jpg" ? c.made1 : c.made2);
        EXPECT_FALSE(QFile::exists("base/posters.pending"));
        EXPECT_TRUE(CatalogueRecoveryNotes(catalogue).isEmpty());
        QDir("base/posters").removeRecursively();
        work.MakeFolder("base/posters");
    }
}

// The films file is read as far as a load reads it, and only a plain file:
// a film beyond the table may name a noted poster, and a device is never read.
TEST_F(PendingPosters, NoPosterGoesWhenTheFilmsFileCannotBeReadWhole) {
    const struct {
        const char* name;
        void (*place)();
    } cases[] = {
        {"film 1025 names it",
         [] {
             QByteArray films(712 * (MaxFilms + 1), '\0');
             TFilmRecord last{};
             AssignText(last.PosterName, "made1");
             std::memcpy(films.data() + 712 * MaxFilms, &last, sizeof last);
             QFile file("base/records.dat");
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(films);
         }},
#ifndef _WIN32
        {"the films file is a device",
         [] { ASSERT_TRUE(QFile::link("/dev/zero", "base/records.dat")); }},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove("base/records.dat");
        c.place();
        work.WriteFile("base/posters/made1.jpg", Made);
        work.WriteFile("base/posters.pending", Note());
        // Ends the test process should the recovery read the device for ever.
        // The load itself refuses the device after the recovery.
#ifndef _WIN32
        alarm(60);
#endif
        Outcome([this] { LoadCatalogue(catalogue); });
#ifndef _WIN32
        alarm(0);
#endif
        EXPECT_EQ(Posters(), QStringList({"made1.jpg"}));
    }
}

TEST_F(PendingPosters, ANoteThatCannotBeReadRemovesNothingAndSaysSo) {
    Catalogue("other");
    for (const QByteArray& note : {Note().left(Note().size() - 4), QByteArray("made1 900\n")}) {
        work.WriteFile("base/posters/made1.jpg", Made);
        work.WriteFile("base/posters.pending", note);
        EXPECT_EQ(Outcome([this] { LoadCatalogue(catalogue); }), "ok");
        EXPECT_EQ(Posters(), QStringList({"made1.jpg"}));
        EXPECT_EQ(work.ReadFile("base/posters.pending"), note);
        ASSERT_EQ(CatalogueRecoveryNotes(catalogue).size(), 1);
        EXPECT_EQ(CatalogueRecoveryNotes(catalogue)[0].Kind, TRecoveryNote::TKind::PostersKept);
        EXPECT_EQ(CatalogueRecoveryNotes(catalogue)[0].File, "base/posters.pending");
    }
    // A commit makes the note needless; the poster stays.
    AppendFilm(catalogue, "one more", "a line");
    SaveCatalogue(catalogue);
    EXPECT_FALSE(QFile::exists("base/posters.pending"));
    EXPECT_EQ(Posters(), QStringList({"made1.jpg"}));
}

// The writer's own note stays through the recovery of its own save; once its
// lock is given up without a commit, the next holder takes the posters away.
TEST_F(PendingPosters, AWritersOwnNoteOutlivesItsOwnSavesUntilItsLockGoes) {
    Catalogue("other");
    {
        const TCatalogueLock lock(QString{});
        LoadCatalogue(catalogue);
        NotePendingPosters(catalogue, QString(), {PendingPosterOf("made1", Made)});
        work.WriteFile("base/posters/made1.jpg", Made);
        AssignText(catalogue.Films[1].PosterName, "made1");
        {
            TFailingSave failing;
            failing.Fail(TSaveStep::Rename, 2, EIO);
            EXPECT_NE(Outcome([this] { SaveCatalogue(catalogue); }), "ok");
        }
        EXPECT_TRUE(QFile::exists("base/posters.pending"));
        LoadCatalogue(catalogue);
        EXPECT_EQ(Posters(), QStringList({"made1.jpg"}));
    }
    LoadCatalogue(catalogue);
    EXPECT_EQ(Posters(), QStringList());
    EXPECT_FALSE(QFile::exists("base/posters.pending"));
}

// Posters the window made before its save are noted by the save, and its
// commit takes the note away and keeps them.
TEST_F(PendingPosters, ASaveNotesThePostersMadeBeforeItAndItsCommitClearsTheNote) {
    Catalogue("other");
    LoadCatalogue(catalogue);
    work.WriteFile("base/posters/made1.jpg", Made);
    AssignText(catalogue.Films[1].PosterName, "made1");
    {
        const TCatalogueLock lock(QString{});
        {
            TFailingSave failing;
            failing.Fail(TSaveStep::Rename, 1, EIO);
            EXPECT_NE(Outcome([this] {
                          SaveCatalogue(catalogue, QString(), {}, {PendingPosterOf("made1", Made)});
                      }),
                      "ok");
        }
        EXPECT_EQ(work.ReadFile("base/posters.pending"),
                  "Zarvesta pending posters 1\n" + NoteLine("made1", Made) + "end\n");
        // A save that failed with the edits still there: the note goes, the poster stays.
        ForgetPendingPosters(catalogue, QString());
        EXPECT_FALSE(QFile::exists("base/posters.pending"));
        EXPECT_TRUE(SaveCatalogue(catalogue, QString(), {}, {PendingPosterOf("made1", Made)}));
    }
    EXPECT_FALSE(QFile::exists("base/posters.pending"));
    LoadCatalogue(catalogue);
    EXPECT_EQ(Posters(), QStringList({"made1.jpg"}));
}

// base/posters a link to a folder outside, and a crafted note naming two of
// its files: one empty, one by its size and hash. Neither an opening nor a
// writer removes anything through the link; both say which folder they left,
// and the writer's commit takes the note away, the files staying.
TEST_F(PendingPosters, NothingIsRemovedThroughALinkedPosterFolder) {
#ifdef _WIN32
    GTEST_SKIP() << "QFile::link makes a .lnk shortcut on Windows, not a link";
#endif
    Catalogue("other");
    QDir("base/posters").removeRecursively();
    work.WriteFile("outside/pictures/made1.jpg", "");
    work.WriteFile("outside/pictures/made2.jpg", Made);
    ASSERT_TRUE(QFile::link(work.FilePath("outside/pictures"), "base/posters"));
    for (const TCatalogueUse use : {TCatalogueUse::Opening, TCatalogueUse::Writing}) {
        SCOPED_TRACE(use == TCatalogueUse::Opening ? "an opening" : "a writer");
        work.WriteFile("base/posters.pending", "Zarvesta pending posters 1\n" +
                                                   NoteLine("made1", "") + NoteLine("made2", Made) +
                                                   "end\n");
        const TFolderSnapshot outside("outside");
        EXPECT_EQ(Outcome([this, use] {
                      LoadCatalogue(catalogue, QString(), TCatalogueAccess::ReadWrite, use);
                  }),
                  "ok");
        ASSERT_EQ(CatalogueRecoveryNotes(catalogue).size(), 1);
        EXPECT_EQ(CatalogueRecoveryNotes(catalogue)[0].Kind, TRecoveryNote::TKind::PostersLeft);
        EXPECT_EQ(CatalogueRecoveryNotes(catalogue)[0].File, "base/posters.pending");
        EXPECT_EQ(CatalogueRecoveryNotes(catalogue)[0].Left, QStringList({"base/posters"}));
        EXPECT_TRUE(QFile::exists("base/posters.pending"));
        if (use == TCatalogueUse::Writing) {
            EXPECT_TRUE(SaveCatalogue(catalogue));
            EXPECT_FALSE(QFile::exists("base/posters.pending"));
        }
        EXPECT_EQ(TFolderSnapshot("outside").DifferencesFrom(outside), QStringList());
    }
}

// A noted name that is itself a link (to a file outside, or to an empty one)
// is no poster the program made: the link stays, and so does what it names;
// the noted regular file beside it goes.
TEST_F(PendingPosters, ANotedNameThatIsALinkStaysWithWhatItNames) {
#ifdef _WIN32
    GTEST_SKIP() << "QFile::link makes a .lnk shortcut on Windows, not a link";
#endif
    Catalogue("other");
    work.WriteFile("outside/secret", Made);
    work.WriteFile("outside/empty", "");
    ASSERT_TRUE(QFile::link(work.FilePath("outside/secret"), "base/posters/made1.jpg"));
    ASSERT_TRUE(QFile::link(work.FilePath("outside/empty"), "base/posters/made2.jpg"));
    work.WriteFile("base/posters/made3.jpg", Made);
    work.WriteFile("base/posters.pending", "Zarvesta pending posters 1\n" +
                                               NoteLine("made1", Made) + NoteLine("made2", "") +
                                               NoteLine("made3", Made) + "end\n");
    const TFolderSnapshot outside("outside");
    EXPECT_EQ(Outcome([this] { LoadCatalogue(catalogue); }), "ok");
    EXPECT_EQ(Posters(), QStringList({"made1.jpg", "made2.jpg"}));
    EXPECT_TRUE(QFileInfo("base/posters/made1.jpg").isSymLink());
    EXPECT_TRUE(QFileInfo("base/posters/made2.jpg").isSymLink());
    EXPECT_EQ(TFolderSnapshot("outside").DifferencesFrom(outside), QStringList());
    EXPECT_FALSE(QFile::exists("base/posters.pending"));
}

// Counts the opens of one file.
class TOpenCounter final : public TFileCallsLayer {
public:
    explicit TOpenCounter(QByteArray path) : path_(std::move(path)) {}
    int Open(const char* path, int flags, int& fd) override {
        opens_ += path_ == path;
        return TFileCallsLayer::Open(path, flags, fd);
    }
    int Opens() const { return opens_; }

private:
    QByteArray path_;
    int opens_ = 0;
};

// Many entries naming one poster file read it once; a file larger than any
// picture is not read at all, whatever size the note gives it.
TEST_F(PendingPosters, EachNotedFileIsReadAtMostOnce) {
    Catalogue("other");
    const QByteArray other = PatternBytes(900, 8);
    const struct {
        const char* name;
        qint64 size; // a sparse file of that size, or `other` where 0
        int opens;
    } cases[] = {
        {"ten entries of one poster that holds other bytes", 0, 1},
        {"ten entries of a sparse file of 2 GiB", 2LL << 30, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile poster("base/posters/made1.jpg");
        ASSERT_TRUE(poster.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(c.size == 0 ? poster.write(other) == other.size() : poster.resize(c.size));
        poster.close();
        QByteArray note = "Zarvesta pending posters 1\n";
        char numbers[64];
        std::snprintf(numbers, sizeof numbers, " %lld %016" PRIx64 "\n",
                      static_cast<long long>(c.size == 0 ? other.size() : c.size),
                      std::uint64_t{1234});
        for (int i = 0; i < 5; ++i)
            note += "made1" + QByteArray(numbers) + NoteLine("made1", Made);
        work.WriteFile("base/posters.pending", note + "end\n");
        const TOpenCounter counting("base/posters/made1.jpg");
        EXPECT_EQ(Outcome([this] { LoadCatalogue(catalogue); }), "ok");
        EXPECT_EQ(counting.Opens(), c.opens);
        EXPECT_EQ(Posters(), QStringList({"made1.jpg"}));
        EXPECT_EQ(QFileInfo("base/posters/made1.jpg").size(), c.size == 0 ? other.size() : c.size);
    }
}

} // namespace
