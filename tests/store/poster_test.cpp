// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/poster.h"

#include "store/catalogue.h"
#include "store/cataloguefiles.h"
#include "store/cataloguelock.h"
#include "tests/store/filecallslayer.h"
#include "tests/support/workfolder.h"
#include "tests/toolkit/graphics/graphics_fixtures.h"
#include "toolkit/core/codepage.h"
#include "toolkit/core/exception.h"
#include "toolkit/graphics/bitmap.h"
#include "toolkit/graphics/jpegimage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <set>
#include <string_view>

#include <jpeglib.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// One row of the path table: a stored poster name as raw bytes and the path it must give. A Path
// of std::nullopt means that the name must be refused, which is different from an empty path.
struct TPathCase {
    const char* Name;
    QByteArray PosterName;
    std::optional<QString> Path;
};

// Holds no state and makes no folder: the rows compare paths as text, so none of the named files
// has to exist.
class PosterPathTable : public ::testing::TestWithParam<TPathCase> {};

TEST_P(PosterPathTable, FollowsTheRule) {
    const TPathCase& c = GetParam();
    // No folder is passed, so each accepted row expects a path relative to the working folder,
    // beginning with base/posters.
    EXPECT_EQ(PosterPath(c.PosterName), c.Path);
}

// A slash, a backslash or a NUL within the first ten bytes refuses the name; "../records" is
// exactly ten bytes, so its slash is inside the cut. "." and ".." are refused only as whole names,
// hence "..a" passes. The NUL row gives its length, 5, because a plain literal would end at "ab".
// The Cyrillic name takes six bytes in Windows-1251 and stays whole; in UTF-8 it would take twelve
// and be cut.
INSTANTIATE_TEST_SUITE_P(
    Names, PosterPathTable,
    ::testing::Values(
        TPathCase{"drawn_name", "k3v9x0qz2a", QStringLiteral("base/posters/k3v9x0qz2a.jpg")},
        TPathCase{"short_name", "a", QStringLiteral("base/posters/a.jpg")},
        TPathCase{"letter_case_kept", "AbC", QStringLiteral("base/posters/AbC.jpg")},
        TPathCase{"cut_to_ten_bytes", "0123456789xyz",
                  QStringLiteral("base/posters/0123456789.jpg")},
        // Only the first ten bytes are the name: what follows them cannot matter.
        TPathCase{"separator_after_ten", "0123456789/../x",
                  QStringLiteral("base/posters/0123456789.jpg")},
        TPathCase{"windows_1251", StringToAnsi(u"Постер"),
                  QStringLiteral("base/posters/Постер.jpg")},
        TPathCase{"blank_and_dots", "a b.c", QStringLiteral("base/posters/a b.c.jpg")},
        TPathCase{"empty", "", std::nullopt}, TPathCase{"slash", "../records", std::nullopt},
        TPathCase{"leading_slash", "/etc/x", std::nullopt},
        TPathCase{"backslash", "..\\x", std::nullopt},
        TPathCase{"inner_backslash", "a\\b", std::nullopt},
        TPathCase{"nul_byte", QByteArray("ab\0cd", 5), std::nullopt},
        TPathCase{"dot", ".", std::nullopt}, TPathCase{"dot_dot", "..", std::nullopt},
        TPathCase{"dots_then_letter", "..a", QStringLiteral("base/posters/..a.jpg")}),
    [](const ::testing::TestParamInfo<TPathCase>& testCase) {
        // GoogleTest builds the test's name from this, so each Name must be unique and made of
        // letters, digits and underscores.
        return std::string(testCase.param.Name);
    });

// The order matters as well as the set: a draw is used as an index into this string, so moving a
// character would change the name that a given seed produces.
TEST(PosterName, AlphabetIsDigitsThenSmallLatinLetters) {
    EXPECT_EQ(PosterNameAlphabet, "0123456789abcdefghijklmnopqrstuvwxyz");
}

TEST(PosterName, EveryNameIsTenCharactersOfTheAlphabet) {
    Randomize();
    // \A and \z tie the pattern to the whole string; with $ in place of \z a trailing line break
    // would still match.
    const QRegularExpression pattern(QStringLiteral("\\A[0-9a-z]{10}\\z"));
    for (int i = 0; i < 2000; ++i) {
        const QString name = RandomPosterName();
        ASSERT_TRUE(pattern.match(name).hasMatch()) << name.toStdString();
    }
}

TEST(PosterName, DrawsDiffer) {
    // 36^10 names: a repeat among a few hundred draws would mean a broken generator.
    Randomize();
    // The set drops repeats, so its size reaches 500 only when no two draws were equal. That is
    // about 125,000 pairs against some 3.7 * 10^15 names.
    QSet<QString> names;
    for (int i = 0; i < 500; ++i)
        names.insert(RandomPosterName());
    EXPECT_EQ(names.size(), 500);
}

TEST(PosterName, FixedSeedRepeatsItsSequenceAndSeedsDiffer) {
    RandomizeWithSeed(1968);
    const QString first = RandomPosterName();
    const QString second = RandomPosterName();
    // Seeding again must restart the sequence from its beginning. Two names are compared, so a
    // generator that repeats its first name but then drifts is caught too.
    RandomizeWithSeed(1968);
    EXPECT_EQ(RandomPosterName(), first);
    EXPECT_EQ(RandomPosterName(), second);
    EXPECT_NE(first, second);
    RandomizeWithSeed(1969);
    EXPECT_NE(RandomPosterName(), first);
}

TEST(PosterName, RandomizeReseedsFromEntropy) {
    // After the same fixed seed, an entropy seed must leave the fixed sequence.
    RandomizeWithSeed(7);
    const QString fixed = RandomPosterName();
    RandomizeWithSeed(7);
    Randomize();
    const QString first = RandomPosterName();
    EXPECT_NE(first, fixed);
    // The second round starts from the same fixed seed. A Randomize that merely switched to
    // another constant seed would pass the check above, but would give the same name again here.
    RandomizeWithSeed(7);
    Randomize();
    EXPECT_NE(RandomPosterName(), first);
}

TEST(PosterName, CharactersAreRoughlyUniformAndCoverEveryPosition) {
    // A fixed seed keeps this deterministic. 36000 characters give each of the 36
    // an expectation of 1000; a generator that skipped or favoured characters
    // (an off-by-one range, a modulo bias of the size of one character) lands far
    // outside 850 .. 1150.
    RandomizeWithSeed(20240601);
    // counts is indexed by the character's place in the alphabet, over all positions together;
    // seenAt keeps the ten positions apart, so a character missing from just one of them shows up.
    std::array<int, 36> counts{};
    std::array<std::array<bool, 36>, 10> seenAt{};
    for (int i = 0; i < 3600; ++i) {
        const QString name = RandomPosterName();
        for (int p = 0; p < name.size(); ++p) {
            const auto at = PosterNameAlphabet.find(char(name[p].unicode()));
            // Must stop the test here: npos used as an index on the next lines would write far
            // outside the arrays.
            ASSERT_NE(at, std::string_view::npos);
            ++counts[at];
            seenAt[p][at] = true;
        }
    }
    // The standard deviation of each count is about 31, so the limits lie nearly five deviations
    // from 1000 on either side.
    for (std::size_t k = 0; k < counts.size(); ++k) {
        EXPECT_GT(counts[k], 850) << PosterNameAlphabet[k];
        EXPECT_LT(counts[k], 1150) << PosterNameAlphabet[k];
    }
    // Each position gets 3600 characters, about 100 of each kind, so an unseen one points to a
    // position with a narrower range.
    for (int p = 0; p < 10; ++p)
        for (int k = 0; k < 36; ++k)
            EXPECT_TRUE(seenAt[p][k]) << "position " << p << " character " << k;
}

TEST(PosterPath, LiesInTheCatalogueFolderGiven) {
    // With no folder given the result stays relative to the working folder.
    EXPECT_EQ(PosterFolder(), "base/posters");
    EXPECT_EQ(PosterFolder("/srv/films"), "/srv/films/base/posters");
    // A folder given with its closing slash must yield the same path, without a doubled slash.
    EXPECT_EQ(PosterFolder("/srv/films/"), "/srv/films/base/posters");
    EXPECT_EQ(PosterFolder("films"), "films/base/posters");
    EXPECT_EQ(PosterPath("k3v9x0qz2a", "/srv/films"), "/srv/films/base/posters/k3v9x0qz2a.jpg");
    EXPECT_EQ(PosterPath("0123456789xyz", "films"), "films/base/posters/0123456789.jpg");
    // Giving a folder does not make a refused name acceptable: the result is still no path, not
    // the folder alone.
    EXPECT_EQ(PosterPath("..", "/srv/films"), std::nullopt);
    EXPECT_EQ(PosterPath("", "/srv/films"), std::nullopt);
}

TEST(PosterName, FromDrawsTakesTenCharactersOfTheAlphabet) {
    // Each number picks the character at that index: 0 gives '0', 9 gives '9', 10 gives 'a', 17
    // gives 'h', 25 gives 'p', 34 gives 'y' and 35 gives 'z'. Both ends of the range are covered.
    const std::array<int, 10> draws{0, 35, 10, 9, 1, 34, 17, 0, 25, 35};
    std::size_t next = 0;
    const QString name = PosterNameFromDraws([&](int n) {
        // The argument is the exclusive upper bound, so valid draws are 0 to 35.
        EXPECT_EQ(n, 36);
        // at() throws on an eleventh draw, and the count checked afterwards catches fewer than
        // ten.
        return draws.at(next++);
    });
    EXPECT_EQ(next, 10u);
    EXPECT_EQ(name, "0za91yh0pz");
}

// A poster file of one colour, encoded as the program encodes posters.
TJPEGImage PlainPoster() {
    // The same size and colour each time, so that separate calls give equal bytes; the tests
    // compare a saved file with the result of a fresh call.
    TBitmap bitmap(PosterWidth, PosterHeight);
    bitmap.Image().fill(qRgb(30, 60, 90));
    return EncodePoster(bitmap);
}

// Keeps the catalogue in a subfolder of the work folder. A poster written relative to the working
// folder, with the given catalogue folder ignored, then lands in a different place and can be
// noticed.
class PosterFile : public ::testing::Test {
protected:
    PosterFile() { work_.MakeFolder("catalogue/base/posters"); }
    QString Catalogue() const { return work_.FilePath("catalogue"); }
    QString InCatalogue(const QString& relative) const {
        return work_.FilePath("catalogue/" + relative);
    }
    // Sorted by name, so a test can compare the whole list and catch an unexpected extra file as
    // well as a missing one. Subfolders are not listed.
    QStringList Posters() const {
        return QDir(InCatalogue("base/posters")).entryList(QDir::Files, QDir::Name);
    }

    WorkFolder work_;
    TCatalogue catalogue;
};

TEST_F(PosterFile, ATakenNameIsDrawnAgainAndTheOtherFileKept) {
    work_.WriteFile("catalogue/base/posters/aaaaaaaaaa.jpg", "another film's poster");
    // Each draw removes one name. A third draw would find the list empty, and the later isEmpty
    // check proves that the taken name was really tried before the free one.
    QStringList names{"aaaaaaaaaa", "bbbbbbbbbb"};
    const QString saved = SaveNewPoster(
        catalogue, PlainPoster(), [&] { return names.takeFirst(); }, Catalogue());
    EXPECT_EQ(saved, "bbbbbbbbbb");
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(work_.ReadFile("catalogue/base/posters/aaaaaaaaaa.jpg"), "another film's poster");
    EXPECT_EQ(work_.ReadFile("catalogue/base/posters/bbbbbbbbbb.jpg"), PlainPoster().Bytes());
    // Nothing in the working folder's own poster folder.
    EXPECT_FALSE(QFile::exists("base/posters"));
}

TEST_F(PosterFile, GivesUpAfterSixteenTakenNames) {
    work_.WriteFile("catalogue/base/posters/aaaaaaaaaa.jpg", "taken");
    // The draw function below gives the same taken name each time, so nothing but the limit on
    // attempts can end the loop.
    int draws = 0;
    try {
        SaveNewPoster(
            catalogue, PlainPoster(),
            [&] {
                ++draws;
                return QStringLiteral("aaaaaaaaaa");
            },
            Catalogue());
        ADD_FAILURE() << "a taken name was used";
    } catch (const EFCreateError& error) {
        // The error passed on is the system's own for a file that already exists, not a general
        // failure to save.
        EXPECT_EQ(error.SystemError(), EEXIST);
    }
    EXPECT_EQ(draws, 16);
    EXPECT_EQ(work_.ReadFile("catalogue/base/posters/aaaaaaaaaa.jpg"), "taken");
    EXPECT_EQ(Posters(), QStringList{"aaaaaaaaaa.jpg"});
}

// A writer holding the lock notes each poster it makes or copies before the
// file is there: when it ends without a save, the next writer's load takes
// them away, and only them. Without the lock (the window's picture dialog)
// nothing is noted.
TEST_F(PosterFile, PostersMadeUnderTheWritersLockGoWhenNoSaveCommitsThem) {
    work_.WriteFile("pictures/copied.jpg", "a poster from elsewhere");
    // This is the one test of this fixture that loads the catalogue and expects the recovery to
    // find poster files by their noted names.
    LetRecoveryFindPosters(catalogue);
    SaveNewPoster(
        catalogue, PlainPoster(), [] { return QStringLiteral("unlocked"); }, Catalogue());
    {
        // The lock ends with this block and no SaveCatalogue is called inside it, which leaves the
        // posters uncommitted. The load must come after the block: while the lock is held, the
        // writer's own note and posters stay.
        const TCatalogueLock lock(Catalogue());
        SaveNewPoster(
            catalogue, PlainPoster(), [] { return QStringLiteral("locked"); }, Catalogue());
        CopyNewPoster(catalogue, work_.FilePath("pictures/copied.jpg"), "copied", Catalogue());
        EXPECT_EQ(work_.ReadFile("catalogue/base/posters/copied.jpg"), "a poster from elsewhere");
        // A copy never replaces a file.
        EXPECT_THROW(CopyNewPoster(catalogue, work_.FilePath("pictures/copied.jpg"), "unlocked",
                                   Catalogue()),
                     Exception);
        EXPECT_EQ(Posters(), QStringList({"copied.jpg", "locked.jpg", "unlocked.jpg"}));
    }
    LoadCatalogue(catalogue, Catalogue());
    // The refused copy tried the name "unlocked" while the lock was held. That attempt must not
    // lead the recovery to remove the file which already had the name.
    EXPECT_EQ(Posters(), QStringList{"unlocked.jpg"});
    EXPECT_EQ(work_.ReadFile("catalogue/base/posters/unlocked.jpg"), PlainPoster().Bytes());
}

// A FIFO, a folder or a dangling link where a poster file is read from: the
// copy refuses it, naming it, and the note of the window's posters passes it
// over; neither waits on it.
TEST_F(PosterFile, NoSpecialFileIsReadAsAPoster) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no FIFOs and no devices in folders";
#else
    const struct {
        const char* Kind;
        void (*Place)(const QString& at);
    } kinds[] = {
        {"FIFO", [](const QString& at) { ASSERT_EQ(mkfifo(QFile::encodeName(at), 0600), 0); }},
        {"folder", [](const QString& at) { ASSERT_TRUE(QDir().mkdir(at)); }},
        {"dangling link", [](const QString& at) { ASSERT_TRUE(QFile::link("nowhere", at)); }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.Kind);
        const QString source = work_.FilePath("source.jpg");
        const QString poster = InCatalogue("base/posters/special000.jpg");
        // Clears what the previous kind left. QFile::remove takes the FIFO or the link, and rmdir
        // takes the folder; the call that does not fit fails and its result is ignored.
        QFile::remove(source);
        QDir().rmdir(source);
        QFile::remove(poster);
        QDir().rmdir(poster);
        kind.Place(source);
        // The same kind goes to both places: the source is what the copy reads, the poster is what
        // PostersToNote looks at.
        kind.Place(poster);
        // Ends the test process should a read wait on the file.
        alarm(60);
        try {
            CopyNewPoster(catalogue, source, "copied0000", Catalogue());
            ADD_FAILURE() << "copied";
        } catch (const EFOpenError& error) {
            // The error must name the file that could not be read, not the poster that was to be
            // made.
            EXPECT_EQ(error.Path(), source);
        }
        // An empty result, not an exception: one unreadable poster must not stop the noting of the
        // others.
        EXPECT_TRUE(PostersToNote({"special000"}, Catalogue()).empty());
        // Cancels the pending alarm, which would otherwise end the process during a later test.
        alarm(0);
        EXPECT_FALSE(QFileInfo::exists(InCatalogue("base/posters/copied0000.jpg")));
    }
#endif
}

TEST_F(PosterFile, ANameThatIsNoPosterNameIsRefused) {
    for (const QString& name :
         {QStringLiteral("../x"), QStringLiteral(""), QStringLiteral("abcdefghijk")}) {
        // "abcdefghijk" has eleven characters. PosterPath would cut it to ten, but saving must
        // refuse it, or the file would lie under a name other than the one drawn.
        EXPECT_THROW(SaveNewPoster(
                         catalogue, PlainPoster(), [&] { return name; }, Catalogue()),
                     Exception)
            << name.toStdString();
    }
    EXPECT_TRUE(Posters().isEmpty());
    // This is where "../x" would have led from base/posters, a place that the list of posters does
    // not show.
    EXPECT_FALSE(QFile::exists(work_.FilePath("catalogue/base/x.jpg")));
}

TEST_F(PosterFile, APosterIsThePictureScaledAndEncodedAtSeventy) {
    TJPEGImage picture;
    // 97 by 301 is far narrower than the poster's 180 by 250, so the checks below show that the
    // picture is stretched to fill the poster and its proportions are not kept.
    picture.LoadFromBytes(MakeJpeg({.Width = 97, .Height = 301}));
    TBitmap bitmap;
    DrawPosterOf(picture, bitmap);
    ASSERT_EQ(bitmap.Width(), 180);
    ASSERT_EQ(bitmap.Height(), 250);
    EXPECT_EQ(bitmap.Image(), picture.DecodeScaled(180, 250));
    // Comparing whole files pins the quality and the DCT method together, since a change in either
    // alters the encoded bytes.
    EXPECT_EQ(EncodePoster(bitmap).Bytes(), EncodeWithLibjpeg(bitmap.Image(), 70, JDCT_FLOAT));
}

TEST_F(PosterFile, TheImportWritesIntoTheCatalogueFolderGiven) {
    work_.WriteFile("picture.jpg", MakeJpeg({.Width = 360, .Height = 500}));
    TJPEGImage picture;
    picture.LoadFromFile("picture.jpg");
    // Seeding, drawing once and seeding again reveals the name the import will draw. This holds as
    // long as the import uses the same generator, does not reseed it and draws nothing before the
    // name.
    RandomizeWithSeed(5);
    const QString expected = RandomPosterName();
    RandomizeWithSeed(5);

    const QString name = ImportPosterPicture(catalogue, work_.FilePath("picture.jpg"), Catalogue());

    EXPECT_EQ(name, expected);
    EXPECT_EQ(Posters(), QStringList{name + ".jpg"});
    EXPECT_EQ(work_.ReadFile("catalogue/base/posters/" + name + ".jpg"),
              EncodeWithLibjpeg(picture.DecodeScaled(180, 250), 70, JDCT_FLOAT));
    EXPECT_FALSE(QFile::exists("base/posters"));
}

// A disk that writes poster files badly: each write call into a new ".jpg"
// puts at most PerCall bytes, and once Budget bytes are in the next one fails
// with WriteError (with 0 it puts nothing); the file's flush, its close or
// the flush of its folder fail with the errors given. Other files go through.
class TBadPosterDisk final : public TFileCallsLayer {
public:
    // The defaults describe a good disk: the largest size_t means no limit and a zero error means
    // no failure. A case sets just the fields it needs.
    std::size_t PerCall = std::numeric_limits<std::size_t>::max();
    std::size_t Budget = std::numeric_limits<std::size_t>::max();
    int WriteError = 0;
    int SyncError = 0;
    int CloseError = 0;
    int FolderSyncError = 0;

    // Descriptors are remembered only after a successful open. O_CREAT separates the poster being
    // made from a ".jpg" that is merely read, so the source of a copy is not spoiled.
    int Open(const char* path, int flags, int& fd) override {
        const int err = TFileCallsLayer::Open(path, flags, fd);
        if (err == 0 && (flags & O_CREAT) != 0 && std::string_view(path).ends_with(".jpg"))
            posters_.insert(fd);
#ifdef O_DIRECTORY
        // Where O_DIRECTORY is not defined no folder is recorded, and FolderSyncError then has no
        // effect.
        if (err == 0 && (flags & O_DIRECTORY) != 0)
            folders_.insert(fd);
#endif
        return err;
    }
    // With PerCall 100 and Budget 250 a poster gets 100, 100 and 50 bytes, and the fourth call
    // returns WriteError. The caller sees short but successful writes before the failure.
    int Write(int fd, const void* data, std::size_t size, std::size_t& put) override {
        if (!posters_.contains(fd))
            return TFileCallsLayer::Write(fd, data, size, put);
        put = 0;
        // Has to come before the subtraction below: written_ never exceeds Budget, and once they
        // are equal the call ends here with put at 0.
        if (written_ >= Budget)
            return WriteError;
        const int err =
            TFileCallsLayer::Write(fd, data, std::min({size, PerCall, Budget - written_}), put);
        written_ += put;
        return err;
    }
    int Sync(int fd) override {
        if (posters_.contains(fd) && SyncError != 0)
            return SyncError;
        if (folders_.contains(fd) && FolderSyncError != 0)
            return FolderSyncError;
        return TFileCallsLayer::Sync(fd);
    }
    // The real close is made even when an error is to be reported, so no descriptor leaks. The
    // number is forgotten first, because the system may give it to an unrelated file next.
    int Close(int fd) override {
        const bool poster = posters_.erase(fd) != 0;
        folders_.erase(fd);
        const int err = TFileCallsLayer::Close(fd);
        return poster && CloseError != 0 ? CloseError : err;
    }

private:
    std::set<int> posters_;
    std::set<int> folders_;
    // Counts the bytes of all posters written through this object and is never reset, so each
    // attempt needs a new disk to have the full Budget.
    std::size_t written_ = 0;
};

// One way for a disk to fail. Spoil is a plain function pointer, so its lambdas capture nothing
// and set the fields of the disk they are given.
struct TBadDiskCase {
    const char* Name;
    void (*Spoil)(TBadPosterDisk& disk);
    int Error; // what the poster fails with; 0 for a poster written whole
};

// Short writes alone are no error: the writer must go on with the rest. A call that succeeds but
// puts nothing must end as ENOSPC, because repeating it would never finish.
const TBadDiskCase BadDiskCases[] = {
    {"short_writes", [](TBadPosterDisk& d) { d.PerCall = 100; }, 0},
    {"full_after_some_bytes",
     [](TBadPosterDisk& d) {
         d.PerCall = 100;
         d.Budget = 250;
         d.WriteError = ENOSPC;
     },
     ENOSPC},
    {"a_write_that_puts_nothing",
     [](TBadPosterDisk& d) {
         d.Budget = 250;
         d.WriteError = 0;
     },
     ENOSPC},
    {"io_error_at_the_first_byte",
     [](TBadPosterDisk& d) {
         d.Budget = 0;
         d.WriteError = EIO;
     },
     EIO},
    {"the_flush_fails", [](TBadPosterDisk& d) { d.SyncError = EIO; }, EIO},
    {"the_close_fails", [](TBadPosterDisk& d) { d.CloseError = EIO; }, EIO},
#ifndef _WIN32
    {"the_folders_flush_fails", [](TBadPosterDisk& d) { d.FolderSyncError = EIO; }, EIO},
#endif
};

// GoogleTest finds this by its name and argument types and uses it to show the parameter; without
// it the struct would be printed as raw bytes.
void PrintTo(const TBadDiskCase& c, std::ostream* out) {
    *out << c.Name;
}

class PosterOnABadDisk : public ::testing::TestWithParam<TBadDiskCase> {};

// Made new or copied, a poster the disk fails is an error naming the file and
// the system's error, leaves no file, and keeps the other films' posters; the
// name is free for the next try.
TEST_P(PosterOnABadDisk, FailsWithTheSystemsErrorAndLeavesNoPartOfTheFile) {
    const TBadDiskCase& c = GetParam();
    WorkFolder work;
    work.MakeFolder("catalogue/base/posters");
    work.WriteFile("catalogue/base/posters/aaaaaaaaaa.jpg", "another film's poster");
    const QByteArray bytes = PlainPoster().Bytes();
    // Guards the cases with a Budget of 250: a smaller poster would fit whole, and the expected
    // failure would never come.
    ASSERT_GT(bytes.size(), 250);
    work.WriteFile("source.jpg", bytes);
    const QString folder = work.FilePath("catalogue");
    const auto held = std::make_unique<TCatalogue>();
    TCatalogue& catalogue = *held;
    const QString path = work.FilePath("catalogue/base/posters/newposter.jpg");
    // Both ways of making a poster aim at the same file with the same bytes, so one set of checks
    // serves for both.
    const std::function<void()> writers[] = {
        [&] {
            SaveNewPoster(
                catalogue, PlainPoster(), [] { return QStringLiteral("newposter"); }, folder);
        },
        [&] { CopyNewPoster(catalogue, work.FilePath("source.jpg"), "newposter", folder); },
    };
    for (const auto& write : writers) {
        {
            // Lives to the end of this block only, so the checks and the second attempt further
            // down meet a disk that works.
            TBadPosterDisk disk;
            c.Spoil(disk);
            try {
                write();
                // Reached when the write raised no error, which is right only for the case that
                // expects 0.
                EXPECT_EQ(c.Error, 0) << "no error";
            } catch (const EFCreateError& error) {
                EXPECT_EQ(error.SystemError(), c.Error);
                EXPECT_EQ(error.Path(), path);
                EXPECT_TRUE(error.Message().contains(SystemErrorText(c.Error)))
                    << error.Message().toStdString();
            }
        }
        const QStringList left =
            QDir(work.FilePath("catalogue/base/posters")).entryList(QDir::Files, QDir::Name);
        EXPECT_EQ(work.ReadFile("catalogue/base/posters/aaaaaaaaaa.jpg"), "another film's poster");
        if (c.Error == 0) {
            EXPECT_EQ(left, QStringList({"aaaaaaaaaa.jpg", "newposter.jpg"}));
            EXPECT_EQ(work.ReadFile("catalogue/base/posters/newposter.jpg"), bytes);
        } else {
            EXPECT_EQ(left, QStringList{"aaaaaaaaaa.jpg"});
            // The same call again, now on a good disk. It would fail with a taken name if the
            // failed attempt had left its file behind.
            write();
            EXPECT_EQ(work.ReadFile("catalogue/base/posters/newposter.jpg"), bytes);
        }
        // Frees the name for the second writer, which would otherwise find the first one's poster
        // there and refuse to replace it.
        QFile::remove(path);
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, PosterOnABadDisk, ::testing::ValuesIn(BadDiskCases),
                         [](const ::testing::TestParamInfo<TBadDiskCase>& testCase) {
                             return std::string(testCase.param.Name);
                         });

TEST_F(PosterFile, AnImportThatFailsWritesNothing) {
    // The name ends in .jpg but the content does not start as a JPEG must, so the refusal has to
    // come from reading the bytes.
    work_.WriteFile("not a picture.jpg", "BM not a JPEG");
    EXPECT_THROW(ImportPosterPicture(catalogue, work_.FilePath("missing.jpg"), Catalogue()),
                 EFOpenError);
    try {
        ImportPosterPicture(catalogue, work_.FilePath("not a picture.jpg"), Catalogue());
        ADD_FAILURE() << "no error";
    } catch (const EJPEG& error) {
        EXPECT_EQ(error.MessageCode(), 53);
    }
    // Covers both failures: the picture has to be read and decoded before a poster file is
    // created.
    EXPECT_TRUE(Posters().isEmpty());
}
} // namespace
