// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/cataloguefiles.h"

#include "store/catalogue.h"
#include "store/saverecord.h"
#include "tests/store/failingsave.h"
#include "tests/store/filecallslayer.h"
#include "tests/store/storetestsupport.h"
#include "tests/support/workfolder.h"
#include "toolkit/core/exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// One catalogue file and the table it fills.
struct TFileCase {
    // Relative to the catalogue's folder, with forward slashes on every platform.
    const char* Path;
    // Bytes of one entry, the same in the file and in memory, which lets the tests compare tables
    // and files as raw bytes.
    int EntrySize;
    int Capacity;
    // The counter holds the next free number, one more than the entries in use: 4 after three
    // films were read.
    std::uint16_t TCatalogue::*Counter;
    // The three tables have different types, so a function gives the address as a plain pointer.
    // It points at entry 1, since entry 0 has no place in the file.
    const void* (*FirstEntry)(const TCatalogue&);
};

// The order matters: old[] and the Files of a save record use the same indexes, and the load reads
// the files in this order, which the tests of failing loads rely on.
const TFileCase FileCases[] = {
    {"base/records.dat", 712, MaxFilms, &TCatalogue::NextFilm,
     [](const TCatalogue& c) -> const void* { return &c.Films[1]; }},
    {"base/recinds.dat", 64, MaxDescriptionRows, &TCatalogue::NextDescriptionRow,
     [](const TCatalogue& c) -> const void* { return &c.DescriptionRows[1]; }},
    {"base/memos.dat", 81, MaxDescriptionLines, &TCatalogue::NextDescriptionLine,
     [](const TCatalogue& c) -> const void* { return &c.DescriptionLines[1]; }},
};

bool AllZero(QByteArrayView bytes) {
    return bytes.count('\0') == bytes.size();
}

// The work folder is also the current folder, so "base/..." and work.FilePath("base/...") name the
// same file.
class CatalogueFiles : public ::testing::Test {
protected:
    // GoogleTest calls this before it destroys the fixture, so the rights are back before work
    // goes.
    void TearDown() override {
        // Leave the folder removable, whatever a test made read-only.
        ::chmod(QFile::encodeName(work.FilePath("base")).constData(), 0755);
    }

    // Entries 1 .. count of a table as bytes.
    QByteArray TableBytes(const TFileCase& file, int count) const {
        // Entries lie one after another without gaps: two films are the 1424 bytes from Films[1]
        // on. The count must not pass the table's capacity.
        return QByteArray(static_cast<const char*>(file.FirstEntry(catalogue)),
                          count * file.EntrySize);
    }

    // The load's outcome and the counters after it: "<outcome> | <counters>".
    QString LoadOutcome() {
        // The load runs in a statement of its own. In one expression with Counters the compiler
        // could read the counters before the load.
        const QString outcome = Outcome([this] { LoadCatalogue(catalogue); });
        return outcome + " | " + Counters(catalogue);
    }

    // Starts a case of a table over again without a base folder.
    void FreshBase() const {
        ::chmod("base", 0755);
        // Entries can be removed only from a folder that may be written, hence the chmod first.
        // Without a base folder both calls change nothing.
        QDir("base").removeRecursively();
    }

    // A catalogue of 3 films, 5 rows and 7 lines in patterned bytes, so that the
    // bytes after texts, damaged length bytes and Reserved all take part.
    void WriteOldCatalogue() {
        // Sizes are 3 * 712 = 2136, 5 * 64 = 320 and 7 * 81 = 567 bytes. The three counts differ,
        // so a load gives the counters "4 6 8" and a mix-up of tables would show.
        old[0] = PatternEntries(712, 3);
        old[1] = PatternEntries(64, 5, 100);
        old[2] = PatternEntries(81, 7, 200);
        for (int i = 0; i < 3; ++i)
            work.WriteFile(QString::fromLatin1(FileCases[i].Path), old[i]);
    }

    void ExpectOldCatalogue() const {
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(work.ReadFile(QString::fromLatin1(FileCases[i].Path)), old[i])
                << FileCases[i].Path;
        // The exact listing also catches a temporary file, a backup or a save record left in the
        // folder.
        EXPECT_EQ(FolderEntries("base"), QStringList({"memos.dat", "recinds.dat", "records.dat"}));
    }

    // Changes every table after the old catalogue is loaded.
    void ChangeTables() {
        // One entry is edited in place and one film is added, so a save has to write both changed
        // and additional entries.
        AssignText(catalogue.Films[2].Title, "changed");
        AppendFilm(catalogue, "new film", "new line");
    }

    // The expected size comes from the counter: 5 means entries 1 to 4. The counters must lie
    // between 1 and capacity + 1 here, or TableBytes would get a wrong count.
    void ExpectFilesHoldTables() const {
        for (const TFileCase& file : FileCases)
            EXPECT_EQ(work.ReadFile(QString::fromLatin1(file.Path)),
                      TableBytes(file, catalogue.*file.Counter - 1))
                << file.Path;
    }

    // The working folder and base open to the user nobody, the files readable only.
    void OpenToEveryone(mode_t baseMode) const {
        ::chmod(QFile::encodeName(work.Path()).constData(), 0755);
        ::chmod(QFile::encodeName(work.FilePath("base")).constData(), baseMode);
    }

    // The write bit is set for others too, because the child process that uses the file is neither
    // its owner nor in its group.
    void MakeWritable(const char* path) const {
        ::chmod(QFile::encodeName(work.FilePath(QString::fromLatin1(path))).constData(), 0666);
    }

    // Root may write such a file all the same, so tests that expect a refusal do their load or
    // save in a child without root's rights.
    void MakeReadOnly(const char* path) const {
        ::chmod(QFile::encodeName(work.FilePath(QString::fromLatin1(path))).constData(), 0444);
    }

    // Declared first, so the folder is there before the other members are made and goes after
    // them.
    WorkFolder work;
    TCatalogue catalogue;
    // The bytes WriteOldCatalogue put into the files, by FileCases index. They are what a failed
    // save has to leave behind.
    QByteArray old[3];
};

// --- loading ---

TEST_F(CatalogueFiles, NoBaseFolderGivesAnEmptyCatalogue) {
    // A missing folder is no error: a catalogue that was never saved starts empty.
    EXPECT_EQ(Outcome([this] { LoadCatalogue(catalogue); }), "ok");
    EXPECT_EQ(Counters(catalogue), "1 1 1");
    EXPECT_TRUE(AllZero(TableBytes(FileCases[0], 2)));
}

TEST_F(CatalogueFiles, EachFileIsLookedForOnItsOwn) {
    for (int present = 0; present < 3; ++present) {
        SCOPED_TRACE(FileCases[present].Path);
        FreshBase();
        catalogue.ResetTables();
        const TFileCase& file = FileCases[present];
        const QByteArray bytes = PatternEntries(file.EntrySize, 2);
        work.WriteFile(QString::fromLatin1(file.Path), bytes);
        EXPECT_EQ(Outcome([this] { LoadCatalogue(catalogue); }), "ok");
        // Two entries were written to one file, so its counter is 3. A missing file leaves its own
        // counter at 1 and does not stop the others from being read.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(catalogue.*FileCases[i].Counter, i == present ? 3 : 1) << FileCases[i].Path;
        EXPECT_EQ(TableBytes(file, 2), bytes);
    }
}

TEST_F(CatalogueFiles, AFolderHoldsNoCatalogueFile) {
    // With base as a plain file none of the three paths can exist, which counts as an empty
    // catalogue.
    work.WriteFile("base", "a file, not a folder");
    EXPECT_EQ(LoadOutcome(), "ok | 1 1 1");

    QFile::remove("base");
    // A folder with the name of the films file is passed over like a missing file. The two rows
    // beside it are still read, so only the middle counter moves, to 3.
    work.MakeFolder("base/records.dat");
    work.WriteFile("base/recinds.dat", PatternEntries(64, 2));
    EXPECT_EQ(LoadOutcome(), "ok | 1 3 1");
}

TEST_F(CatalogueFiles, EmptyFilesReadNothing) {
    for (const TFileCase& file : FileCases)
        work.WriteFile(QString::fromLatin1(file.Path), {});
    EXPECT_EQ(Outcome([this] { LoadCatalogue(catalogue); }), "ok");
    EXPECT_EQ(Counters(catalogue), "1 1 1");
}

TEST_F(CatalogueFiles, TrailingPartOfAnEntryIsNotRead) {
    for (const TFileCase& file : FileCases) {
        const QByteArray whole = PatternEntries(file.EntrySize, 3);
        // Always less than one entry: 100 bytes for films, 63 for rows and 80 for lines.
        const int extra = std::min(100, file.EntrySize - 1);
        work.WriteFile(QString::fromLatin1(file.Path), whole + QByteArray(extra, '\x7F'));
    }
    EXPECT_EQ(Outcome([this] { LoadCatalogue(catalogue); }), "ok");
    EXPECT_EQ(Counters(catalogue), "4 4 4");
    for (const TFileCase& file : FileCases) {
        EXPECT_EQ(TableBytes(file, 3), PatternEntries(file.EntrySize, 3)) << file.Path;
        // Entry 4 was never loaded: all zero, an empty film, row or line.
        EXPECT_TRUE(AllZero(TableBytes(file, 4).sliced(3 * file.EntrySize))) << file.Path;
    }
}

// A file with too many entries does not make the load fail. The table fills up and the counter
// stops at capacity + 1, so 1030 films in the file give 1025.
TEST_F(CatalogueFiles, EntriesBeyondCapacityAreNotRead) {
    for (const TFileCase& file : FileCases)
        work.WriteFile(QString::fromLatin1(file.Path),
                       PatternEntries(file.EntrySize, file.Capacity + 6));
    EXPECT_EQ(Outcome([this] { LoadCatalogue(catalogue); }), "ok");
    EXPECT_EQ(Counters(catalogue), "1025 1025 8193");
    for (const TFileCase& file : FileCases)
        EXPECT_EQ(TableBytes(file, file.Capacity), PatternEntries(file.EntrySize, file.Capacity))
            << file.Path;
}

TEST_F(CatalogueFiles, FieldsAreReadFromTheirOffsets) {
    QByteArray film(712, '\0');
    // Replaces as many bytes as it puts in, so the entry stays 712 bytes long and later offsets
    // keep their meaning. Views with zero bytes inside are given with a length, as they would
    // otherwise end at the first zero.
    const auto put = [&film](int offset, QByteArrayView bytes) {
        film.replace(offset, bytes.size(), bytes.toByteArray());
    };
    put(0, QByteArrayView("\x07\x01\x00\x00", 4)); // 263
    // The length byte says 3, so "stale" lies behind the text and must not show in the title. The
    // letters are stored in Windows-1251, one byte each.
    put(4, "\x03\xC2\xE8\xE9stale");               // "Вий" and old characters after it
    // The literal is split after the length byte, because a hex escape takes every hex digit that
    // follows: "\x05drama" would begin with \x05d.
    put(145, "\x05"
             "drama");
    put(226, "\x04"
             "1967");
    put(231, "\x06"
             "78 min");
    put(240, "\x0A"
             "1967-11-27");
    put(261, "\x06"
             "Ershov");
    // The cast fields are 81 bytes apart: 326 + 3 * 81 = 569 is Cast4, and 569 + 81 = 650 is the
    // first flag. Cast2 gets no bytes and so has to read as empty.
    put(326, "\x05"
             "cast1");
    put(569, "\x05"
             "cast4");
    // Four flags of one byte each. Set and clear take turns, so two neighbours that change places
    // are noticed.
    put(650, QByteArrayView("\x01\x00\x01\x00", 4));
    put(654, "\x0A"
             "p123456789");
    // The length 0x28 is 40, which fills the field: 665 + 1 + 40 = 706, where the next one starts.
    put(665, QByteArray("\x28") + QByteArray(40, 'f'));
    // Numbers are stored low byte first: 2 + 1 * 256 = 258.
    put(706, QByteArrayView("\x02\x01", 2)); // 258
    // The last four bytes, 708 to 711. They have no text or number to check but must come through
    // the load unchanged.
    put(708, "\xDE\xAD\xBE\xEF");
    work.WriteFile("base/records.dat", film);
    QByteArray row(64, '\0');
    row.replace(0, 6, QByteArray("\x03\x00\x00\x02\x01\x00", 6)); // 3, 512, 1, then 0
    work.WriteFile("base/recinds.dat", row);

    EXPECT_EQ(Outcome([this] { LoadCatalogue(catalogue); }), "ok");
    const TFilmRecord& f = catalogue.Films[1];
    EXPECT_EQ(f.Number, 263);
    EXPECT_EQ(StringOf(f.Title), QStringLiteral("Вий"));
    EXPECT_EQ(TextOf(f.Category), "drama");
    EXPECT_EQ(TextOf(f.Year), "1967");
    EXPECT_EQ(TextOf(f.Duration), "78 min");
    EXPECT_EQ(TextOf(f.Premiere), "1967-11-27");
    EXPECT_EQ(TextOf(f.Director), "Ershov");
    EXPECT_EQ(TextOf(f.Cast1), "cast1");
    EXPECT_TRUE(TextOf(f.Cast2).isEmpty());
    EXPECT_EQ(TextOf(f.Cast4), "cast4");
    EXPECT_EQ(f.IsFilm, 1);
    EXPECT_EQ(f.IsCartoon, 0);
    EXPECT_EQ(f.IsSoviet, 1);
    EXPECT_EQ(f.IsRussian, 0);
    EXPECT_EQ(TextOf(f.PosterName), "p123456789");
    EXPECT_EQ(TextOf(f.MagnetHash), QByteArray(40, 'f'));
    EXPECT_EQ(f.DescriptionRow, 258);
    EXPECT_EQ(QByteArrayView(reinterpret_cast<const char*>(f.Reserved), 4), "\xDE\xAD\xBE\xEF");
    EXPECT_EQ(catalogue.DescriptionRows[1].Lines[0], 3);
    EXPECT_EQ(catalogue.DescriptionRows[1].Lines[1], 512);
    EXPECT_EQ(catalogue.DescriptionRows[1].Lines[2], 1);
    EXPECT_EQ(catalogue.DescriptionRows[1].Lines[3], 0);
}

TEST_F(CatalogueFiles, LoadStartsFromEmptyTables) {
    AssignText(catalogue.Films[2].Title, "left over");
    catalogue.NextFilm = 3;
    work.WriteFile("base/records.dat", PatternEntries(712, 1));
    EXPECT_EQ(Outcome([this] { LoadCatalogue(catalogue); }), "ok");
    EXPECT_EQ(catalogue.NextFilm, 2);
    // The file holds one film, so film 2 has to be empty again and must not keep the title set
    // above.
    EXPECT_TRUE(AllZero(TableBytes(FileCases[0], 2).sliced(712)));
}

TEST_F(CatalogueFiles, ReadOnlyFilmFileDeniesAccess) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no POSIX access rights, and no fork to drop root's";
#endif
    WriteOldCatalogue();
    MakeReadOnly("base/records.dat");
    OpenToEveryone(0755);
    // An ordinary load wants to write the files too, so a film file that may only be read is
    // refused. It is the first file, hence all counters stay at 1.
    const QString outcome = RunInChild([this] { return LoadOutcome(); }, true);
    EXPECT_EQ(outcome, "5: File access denied | 1 1 1");
}

TEST_F(CatalogueFiles, ReadOnlyLoadReadsFilesNobodyMayWrite) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no POSIX access rights, and no fork to drop root's";
#endif
    WriteOldCatalogue();
    for (const TFileCase& file : FileCases)
        MakeReadOnly(file.Path);
    // Neither the folder nor a file in it can be written now, so the load may not create, lock by
    // writing or change anything there.
    OpenToEveryone(0555);
    const QByteArray films = old[0];
    const QString outcome = RunInChild(
        [this, &films] {
            const QString result = Outcome(
                [this] { LoadCatalogue(catalogue, QString(), TCatalogueAccess::ReadOnly); });
            // The child fills its own copy of the catalogue, which the parent never sees. Whatever
            // is to be checked has to travel back in the string.
            return result + " | " + Counters(catalogue) +
                   (TableBytes(FileCases[0], 3) == films ? " | films read" : "");
        },
        true);
    EXPECT_EQ(outcome, "ok | 4 6 8 | films read");
}

// A read-only load leaves the records of a save that was cut off where they
// are and reads what the recovery would make: before the commit, no file for a
// save that made them all; after it, the new files.
TEST_F(CatalogueFiles, ReadOnlyLoadLeavesACutOffSaveAlone) {
    WriteOldCatalogue();
    const QByteArray films = old[0];
    TSaveRecord record;
    for (int i = 0; i < 3; ++i) {
        // The record describes the very files that lie in base, so by size and hash they count as
        // the new files of the cut-off save.
        record.Files[i].NewSize = std::uint64_t(old[i].size());
        record.Files[i].NewHash = ContentHash(old[i].constData(), std::size_t(old[i].size()));
    }
    ASSERT_EQ(WriteSaveRecord("base/catalogue.saving", record), 0);
    QString outcome;
    try {
        LoadCatalogue(catalogue, QString(), TCatalogueAccess::ReadOnly);
        // An exception's message takes the place of this word, so a failing comparison prints the
        // reason.
        outcome = "loaded";
    } catch (const Exception& error) {
        outcome = error.Message();
    }
    EXPECT_EQ(outcome, "loaded");
    EXPECT_FALSE(catalogue.CatalogueLoadFailed);
    // Without the commit record the save did not happen. The films file is there, but it is taken
    // as that save's unfinished work and not read.
    EXPECT_EQ(catalogue.NextFilm, 1);

    // The commit record alone turns the same files into the valid catalogue. The saving record
    // stays beside it.
    ASSERT_EQ(WriteSaveRecord("base/catalogue.commit", record), 0);
    EXPECT_NO_THROW(LoadCatalogue(catalogue, QString(), TCatalogueAccess::ReadOnly));
    EXPECT_EQ(TableBytes(FileCases[0], 3), films);
    EXPECT_EQ(FolderEntries("base"), QStringList({"catalogue.commit", "catalogue.saving",
                                                  "memos.dat", "recinds.dat", "records.dat"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(work.ReadFile(QString::fromLatin1(FileCases[i].Path)), old[i]);
}

TEST_F(CatalogueFiles, FailureAtALaterFileKeepsWhatWasRead) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no POSIX access rights, and no fork to drop root's";
#endif
    WriteOldCatalogue();
    // The child needs write access to get past the films file, so that the rows file is the first
    // to be refused.
    MakeWritable("base/records.dat");
    MakeReadOnly("base/recinds.dat");
    MakeWritable("base/memos.dat");
    OpenToEveryone(0755);
    const QByteArray films = old[0];
    const QString outcome = RunInChild(
        [this, &films] {
            const QString result = LoadOutcome();
            return result + (TableBytes(FileCases[0], 3) == films ? " | films kept" : "");
        },
        true);
    // memos.dat exists but is not reached.
    EXPECT_EQ(outcome, "5: File access denied | 4 1 1 | films kept");
}

TEST_F(CatalogueFiles, ReadErrorKeepsTheSystemNumber) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no /proc/self/mem whose read fails, and no fork";
#endif
    // Reading the process's own memory from address 0 fails with EIO.
    WriteOldCatalogue();
    // The file has to go first, as a link is not made over an existing name.
    QFile::remove(work.FilePath("base/memos.dat"));
    ASSERT_TRUE(QFile::link("/proc/self/mem", work.FilePath("base/memos.dat")));
    // In the child, "self" means the child's own memory. Films and rows were read before the
    // failure, so their counters are 4 and 6 and only the lines stay at 1.
    const QString outcome = RunInChild([this] { return LoadOutcome(); }, false);
    EXPECT_EQ(outcome, "5: I/O error 5 | 4 6 1");
}

TEST_F(CatalogueFiles, TooManyOpenFiles) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no limit of open files to lower";
#else
    WriteOldCatalogue();
    const QString outcome = RunInChild(
        [this] {
            // Lowering the hard limit cannot be taken back without special rights, so it is done
            // in a child and the test process keeps its own.
            const rlimit low{32, 32};
            if (setrlimit(RLIMIT_NOFILE, &low) != 0)
                return QStringLiteral("no limit");
            // Uses up every descriptor that is left, until dup fails. The load then cannot open
            // even its first file.
            while (dup(0) >= 0) {
            }
            return LoadOutcome();
        },
        false);
    EXPECT_EQ(outcome, "4: Too many open files | 1 1 1");
#endif
}

// --- saving ---

TEST_F(CatalogueFiles, LoadAndSaveReproduceTheFilesByteForByte) {
    WriteOldCatalogue();
    ASSERT_EQ(Outcome([this] { LoadCatalogue(catalogue); }), "ok");
    ASSERT_EQ(Counters(catalogue), "4 6 8");
    // The patterned bytes behind texts and in Reserved are no valid content, yet a save must write
    // them as they were read and not tidy them up.
    EXPECT_EQ(Outcome([this] { SaveCatalogue(catalogue); }), "ok");
    ExpectOldCatalogue();
}

TEST_F(CatalogueFiles, AnotherCatalogueFolderIsReadAndWrittenWhereItIs) {
    WriteOldCatalogue();
    const QString elsewhere = work.FilePath("other");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QDir().rename(work.FilePath("base"), work.FilePath("other/base")));
    ASSERT_EQ(Outcome([&] { LoadCatalogue(catalogue, elsewhere); }), "ok");
    ASSERT_EQ(Counters(catalogue), "4 6 8");
    // A change is needed here: without it the last check could not tell a save to the other folder
    // from no save at all.
    AssignText(catalogue.Films[1].Title, "moved");
    ASSERT_EQ(Outcome([&] { SaveCatalogue(catalogue, elsewhere); }), "ok");
    // Nothing may appear in the current folder, and the load and the save may not change which
    // folder that is.
    EXPECT_FALSE(QFile::exists(work.FilePath("base")));
    EXPECT_EQ(QDir::currentPath(), work.Path());
    catalogue.ResetTables();
    ASSERT_EQ(Outcome([&] { LoadCatalogue(catalogue, elsewhere); }), "ok");
    EXPECT_EQ(Counters(catalogue), "4 6 8");
    EXPECT_EQ(TextOf(catalogue.Films[1].Title), "moved");
}

TEST_F(CatalogueFiles, SaveWritesTheUsedPartOfEachTable) {
    work.MakeFolder("base");
    AssignText(catalogue.Films[1].Title, "one");
    AssignText(catalogue.Films[2].Title, "two");
    AssignText(catalogue.Films[3].Title, "beyond the counter");
    catalogue.Films[1].DescriptionRow = 1;
    catalogue.Films[2].DescriptionRow = 2; // a film without description: its row starts with 0
    catalogue.DescriptionRows[1].Lines[0] = 1;
    // Counter 3 means that films 1 and 2 are saved, 2 * 712 = 1424 bytes. Film 3 has a title but
    // stays out.
    catalogue.NextFilm = 3;
    catalogue.NextDescriptionRow = 3;
    AssignText(catalogue.DescriptionLines[1], "line");
    catalogue.NextDescriptionLine = 1; // the line is beyond the counter and is not saved
    EXPECT_EQ(Outcome([this] { SaveCatalogue(catalogue); }), "ok");
    ExpectFilesHoldTables();
    EXPECT_EQ(work.ReadFile("base/records.dat").size(), 2 * 712);
    EXPECT_EQ(work.ReadFile("base/recinds.dat").size(), 2 * 64);
    // A table without entries still gets its file, with no bytes in it.
    EXPECT_TRUE(QFile::exists("base/memos.dat"));
    EXPECT_TRUE(work.ReadFile("base/memos.dat").isEmpty());

    const QByteArray films = TableBytes(FileCases[0], 2);
    catalogue.ResetTables();
    EXPECT_EQ(Outcome([this] { LoadCatalogue(catalogue); }), "ok");
    EXPECT_EQ(Counters(catalogue), "3 3 1");
    EXPECT_EQ(TableBytes(FileCases[0], 2), films);
}

TEST_F(CatalogueFiles, ASaveNeverDropsTheEntriesBeyondATable) {
    for (const TFileCase& file : FileCases) {
        SCOPED_TRACE(file.Path);
        FreshBase();
        const QString path = QString::fromLatin1(file.Path);
        const QByteArray overfull = PatternEntries(file.EntrySize, file.Capacity + 1);
        work.WriteFile(path, overfull);
        ASSERT_EQ(Outcome([this] { LoadCatalogue(catalogue); }), "ok");
        // A table that is exactly full has this counter too, so only CatalogueLoadFailed tells
        // that the file held more.
        EXPECT_EQ(int(catalogue.*file.Counter), file.Capacity + 1);
        EXPECT_TRUE(catalogue.CatalogueLoadFailed);
        // Stays empty if the save does not throw, and the comparison with the path below then
        // fails.
        QString refused;
        try {
            SaveCatalogue(catalogue);
        } catch (const ECatalogueNotWhole& error) {
            refused = error.Overfull();
            // The message shows the path with the platform's separators, while Overfull gives it
            // with forward slashes.
            EXPECT_TRUE(error.Message().contains(QDir::toNativeSeparators(path))) << error.what();
        }
        EXPECT_EQ(refused, path);
        EXPECT_EQ(work.ReadFile(path), overfull);
        EXPECT_EQ(FolderEntries("base"), QStringList{QString(path).remove("base/")});

        // A full table and a trailing part of an entry: the part is no entry,
        // and the save drops it as ever.
        const QByteArray full = PatternEntries(file.EntrySize, file.Capacity);
        // At most one byte short of another entry. The load starts afresh, so the flag from the
        // overfull load above must be cleared by it.
        work.WriteFile(path, full + QByteArray(file.EntrySize - 1, 'x'));
        ASSERT_EQ(Outcome([this] { LoadCatalogue(catalogue); }), "ok");
        EXPECT_FALSE(catalogue.CatalogueLoadFailed);
        EXPECT_EQ(Outcome([this] { SaveCatalogue(catalogue); }), "ok");
        EXPECT_EQ(work.ReadFile(path), full);
    }
}

// Counts the bytes the store reads.
class TReadCounter : public TFileCallsLayer {
public:
    int Read(int fd, void* buffer, std::size_t size, std::size_t& got) override {
        // The count is taken from what the call really delivered, not from the size asked for,
        // which may be larger near the end of a file.
        const int err = TFileCallsLayer::Read(fd, buffer, size, got);
        Bytes += got;
        return err;
    }
    std::uint64_t Bytes = 0;
};

TEST_F(CatalogueFiles, NoFileIsReadBeyondWhatItsTableHolds) {
#ifdef _WIN32
    GTEST_SKIP() << "sparse files of 8 GiB are made with truncate, which Windows lacks";
#else
    // Sparse files of 8 GiB each: a load that trusted a size would read them all.
    constexpr off_t kHuge = off_t(8) << 30;
    std::uint64_t limit = 0;
    for (const TFileCase& file : FileCases) {
        work.WriteFile(QString::fromLatin1(file.Path), {});
        // Growing a file this way leaves a hole that takes no disk space and reads as zeros.
        ASSERT_EQ(::truncate(QFile::encodeName(work.FilePath(file.Path)).constData(), kHuge), 0)
            << std::strerror(errno);
        // One entry beyond the capacity may be read, since that is how an overfull file is known.
        // For films this makes 1025 * 712 = 729800 bytes.
        limit += std::uint64_t(file.Capacity + 1) * file.EntrySize;
    }
    {
        TReadCounter reads;
        EXPECT_EQ(Outcome([this] { LoadCatalogue(catalogue); }), "ok");
        EXPECT_EQ(Counters(catalogue), "1025 1025 8193");
        bool asked = false;
        // The refusal comes before the question: asking would be pointless when no answer lets the
        // save go on.
        EXPECT_THROW(SaveCatalogue(catalogue, {}, [&] { return asked = true; }),
                     ECatalogueNotWhole);
        EXPECT_FALSE(asked);
        // One limit covers the load and the refused save together, so the save may not read the
        // files a second time.
        EXPECT_LE(reads.Bytes, limit);
    }

    // The change check before a save reads no more either: a films file that
    // grew to 8 GiB after the load is seen as changed.
    FreshBase();
    work.WriteFile("base/records.dat", PatternEntries(712, 3));
    ASSERT_EQ(Outcome([this] { LoadCatalogue(catalogue); }), "ok");
    // The three films at the start stay as they were loaded, and only zeros follow. The larger
    // file must still be noticed.
    ASSERT_EQ(::truncate("base/records.dat", kHuge), 0);
    {
        TReadCounter reads;
        bool asked = false;
        EXPECT_FALSE(SaveCatalogue(catalogue, {}, [&] {
            asked = true;
            return false;
        }));
        EXPECT_TRUE(asked);
        EXPECT_LE(reads.Bytes, std::uint64_t(MaxFilms + 1) * 712);
    }
    // Saved without the question, it would cut the file to the three films.
    {
        TReadCounter reads;
        QString refused;
        try {
            // Without a callback there is no question about changed files, but the check for
            // entries beyond the table still runs and throws.
            SaveCatalogue(catalogue);
        } catch (const ECatalogueNotWhole& error) {
            refused = error.Overfull();
        }
        EXPECT_EQ(refused, "base/records.dat");
        EXPECT_EQ(QFileInfo("base/records.dat").size(), kHuge);
        EXPECT_LE(reads.Bytes, std::uint64_t(MaxFilms + 1) * 712);
    }
#endif
}

TEST_F(CatalogueFiles, CountersBeyondCapacitySaveNoMoreThanTheTable) {
    work.MakeFolder("base");
    // Counter 1031 would mean 1030 films, and the row counter 65534 rows. Both are cut to the 1024
    // entries the tables have, so nothing behind the arrays is written.
    catalogue.NextFilm = MaxFilms + 7;
    catalogue.NextDescriptionRow = 65535;
    // One less than 0 would be a negative count. It has to be taken as no entries.
    catalogue.NextDescriptionLine = 0;
    EXPECT_EQ(Outcome([this] { SaveCatalogue(catalogue); }), "ok");
    EXPECT_EQ(work.ReadFile("base/records.dat").size(), MaxFilms * 712);
    EXPECT_EQ(work.ReadFile("base/recinds.dat").size(), MaxDescriptionRows * 64);
    EXPECT_TRUE(work.ReadFile("base/memos.dat").isEmpty());
}

TEST_F(CatalogueFiles, SaveWithoutBaseFolderIsInvalidFilename) {
    AssignText(catalogue.Films[1].Title, "one");
    catalogue.NextFilm = 2;
    EXPECT_EQ(Outcome([this] { SaveCatalogue(catalogue); }), "3: Invalid filename");
    EXPECT_FALSE(QFile::exists("base")) << "the folder is not created";
    // The failed save may not leave a temporary file or a record in the current folder either.
    EXPECT_TRUE(FolderEntries(".").isEmpty());

    // A file named base is no folder either.
    work.WriteFile("base", "not a folder");
    EXPECT_EQ(Outcome([this] { SaveCatalogue(catalogue); }), "3: Invalid filename");
    EXPECT_EQ(work.ReadFile("base"), "not a folder");
    EXPECT_EQ(FolderEntries("."), QStringList({"base"}));
}

TEST_F(CatalogueFiles, SaveDeniedLeavesTheOldCatalogue) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no POSIX access rights, and no fork to drop root's";
#endif
    const struct {
        const char* name;
        // With 0555 no new file can be made in the folder. With 0777 that works, so the refusal
        // has to come from the rights of the single file.
        mode_t baseMode;
        const char* readOnlyFile;
    } cases[] = {
        {"read-only folder", 0555, nullptr},
        {"read-only film file", 0777, "base/records.dat"},
        {"read-only line file", 0777, "base/memos.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreshBase();
        catalogue.ResetTables();
        WriteOldCatalogue();
        // Done in the parent before the rights change. The child gets the loaded and changed
        // tables with the fork and only has to save.
        ASSERT_EQ(Outcome([this] { LoadCatalogue(catalogue); }), "ok");
        ChangeTables();
        if (c.readOnlyFile)
            MakeReadOnly(c.readOnlyFile);
        OpenToEveryone(c.baseMode);
        // On POSIX a rename over a read-only file succeeds if the folder may be written, so the
        // save has to look at the file's own rights to be refused here.
        EXPECT_EQ(
            RunInChild([this] { return Outcome([this] { SaveCatalogue(catalogue); }); }, true),
            "5: File access denied");
        ::chmod("base", 0755);
        ExpectOldCatalogue();
    }
}

TEST_F(CatalogueFiles, FailingStepLeavesTheOldCatalogue) {
    const struct {
        TSaveStep step;
        // Counts calls of this step within one save, from 1. A later number lets the earlier calls
        // succeed, so the save has work to undo: at the third rename, files were already put in
        // place.
        int occurrence;
        int error;
        QString outcome;
    } cases[] = {
        {TSaveStep::Write, 1, ENOSPC, "101: Disk full"},
        {TSaveStep::Write, 2, 0, "101: Disk full"}, // a write that puts nothing
        {TSaveStep::Write, 3, EIO, "5: I/O error 5"},
        {TSaveStep::Sync, 1, EIO, "5: I/O error 5"},
#ifdef EDQUOT
        {TSaveStep::Sync, 2, EDQUOT, "101: Disk full"},
#endif
        {TSaveStep::Sync, 3, EROFS, "5: File access denied"},
        {TSaveStep::Rename, 1, EACCES, "5: File access denied"},
        {TSaveStep::Rename, 2, EBUSY, QStringLiteral("%1: I/O error %1").arg(EBUSY)},
        {TSaveStep::Rename, 3, EPERM, "5: File access denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "step " << static_cast<int>(c.step) << " call " << c.occurrence);
        FreshBase();
        catalogue.ResetTables();
        WriteOldCatalogue();
        ASSERT_EQ(Outcome([this] { LoadCatalogue(catalogue); }), "ok");
        ChangeTables();
        {
            // Lives only in this block, so the failure is over before the files are compared and
            // the second save runs.
            TFailingSave failing;
            failing.Fail(c.step, c.occurrence, c.error);
            EXPECT_EQ(Outcome([this] { SaveCatalogue(catalogue); }), c.outcome);
        }
        ExpectOldCatalogue();
        // The failure is gone with that save, and it left nothing in the way.
        EXPECT_EQ(Outcome([this] { SaveCatalogue(catalogue); }), "ok");
        ExpectFilesHoldTables();
    }
}

TEST_F(CatalogueFiles, FailingFirstSaveLeavesNoFile) {
    for (const TSaveStep step : {TSaveStep::Write, TSaveStep::Sync, TSaveStep::Rename}) {
        for (int occurrence = 1; occurrence <= 3; ++occurrence) {
            FreshBase();
            work.MakeFolder("base");
            ChangeTables();
            TFailingSave failing;
            failing.Fail(step, occurrence, EIO);
            EXPECT_EQ(Outcome([this] { SaveCatalogue(catalogue); }), "5: I/O error 5");
            // There was no old catalogue to go back to, so undoing means that new files, temporary
            // files and records are all gone.
            EXPECT_TRUE(FolderEntries("base").isEmpty())
                << static_cast<int>(step) << " " << occurrence;
            // The next round adds its film to empty tables again and does not build on this one.
            catalogue.ResetTables();
        }
    }
}

TEST_F(CatalogueFiles, WithoutLinksTheOldFilesStepAside) {
    for (int occurrence = 1; occurrence <= 3; ++occurrence) {
        SCOPED_TRACE(occurrence);
        {
            // The save goes through without a link.
            FreshBase();
            catalogue.ResetTables();
            WriteOldCatalogue();
            ASSERT_EQ(Outcome([this] { LoadCatalogue(catalogue); }), "ok");
            ChangeTables();
            TFailingSave failing;
            // EPERM is what a file system without hard links answers. One of the three links fails
            // and the others work, so both ways of keeping an old file meet in one save.
            failing.Fail(TSaveStep::Link, occurrence, EPERM);
            EXPECT_EQ(Outcome([this] { SaveCatalogue(catalogue); }), "ok");
            ExpectFilesHoldTables();
            EXPECT_EQ(FolderEntries("base"),
                      QStringList({"memos.dat", "recinds.dat", "records.dat"}));
        }
        {
            // A failure after the old file stepped aside brings it back.
            FreshBase();
            catalogue.ResetTables();
            WriteOldCatalogue();
            ASSERT_EQ(Outcome([this] { LoadCatalogue(catalogue); }), "ok");
            ChangeTables();
            TFailingSave failing;
            // Now no link works at all, so no old file can be kept by a second name and the way
            // back has to do without links.
            for (int link = 1; link <= 3; ++link)
                failing.Fail(TSaveStep::Link, link, EPERM);
            // The occurrence moves the failure through the save, so the old files must come back
            // from different halfway states.
            failing.Fail(TSaveStep::Rename, occurrence, EIO);
            EXPECT_EQ(Outcome([this] { SaveCatalogue(catalogue); }), "5: I/O error 5");
            ExpectOldCatalogue();
        }
    }
}

TEST_F(CatalogueFiles, LeftoversOfAnInterruptedSaveAreReplaced) {
    WriteOldCatalogue();
    work.WriteFile("base/records.dat.tmp", "half written");
    // This backup equals its file, so replacing it loses nothing and the save may go on. One with
    // other contents is refused.
    work.WriteFile("base/memos.dat.bak", old[2]);
    ASSERT_EQ(Outcome([this] { LoadCatalogue(catalogue); }), "ok");
    ChangeTables();
    EXPECT_EQ(Outcome([this] { SaveCatalogue(catalogue); }), "ok");
    ExpectFilesHoldTables();
    EXPECT_EQ(FolderEntries("base"), QStringList({"memos.dat", "recinds.dat", "records.dat"}));
}

// A backup that differs from its file may be the only copy of something: the
// save is refused naming it, and every file stays.
TEST_F(CatalogueFiles, ABackupThatDiffersFromItsFileRefusesTheSave) {
    WriteOldCatalogue();
    work.WriteFile("base/memos.dat.bak", "someone's copy");
    // The backup hinders only saving. The load reads the three files as usual.
    ASSERT_EQ(Outcome([this] { LoadCatalogue(catalogue); }), "ok");
    ChangeTables();
    try {
        SaveCatalogue(catalogue);
        // Reached only if the save did not throw. Without this line a save that went through would
        // skip the check of the message.
        ADD_FAILURE() << "saved over a backup that differs from its file";
    } catch (const Exception& error) {
        EXPECT_TRUE(error.Message().contains(QDir::toNativeSeparators("base/memos.dat.bak")))
            << error.what();
    }
    EXPECT_EQ(work.ReadFile("base/memos.dat.bak"), "someone's copy");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(work.ReadFile(QString::fromLatin1(FileCases[i].Path)), old[i]);
}

TEST_F(CatalogueFiles, SavedFileKeepsTheAccessRightsOfTheOldOne) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no POSIX access rights";
#endif
    WriteOldCatalogue();
    const QByteArray path = QFile::encodeName(work.FilePath("base/recinds.dat"));
    // Unlike the 0644 a new file commonly gets, so rights that were not carried over show up.
    ASSERT_EQ(::chmod(path.constData(), 0640), 0);
    ASSERT_EQ(Outcome([this] { LoadCatalogue(catalogue); }), "ok");
    EXPECT_EQ(Outcome([this] { SaveCatalogue(catalogue); }), "ok");
    struct stat info {};
    ASSERT_EQ(::stat(path.constData(), &info), 0);
    // st_mode also holds the file type, and the mask leaves just the permission bits to compare.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

} // namespace
