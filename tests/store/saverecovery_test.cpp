// SPDX-License-Identifier: GPL-3.0-or-later
//
// What the load does with the leftovers of a save that was cut off, each state
// built from bytes: it finishes the save or undoes it silently, and where the
// files do not agree with the records it keeps every file, loads nothing and
// names what it kept.

#include "store/cataloguefiles.h"

#include "store/catalogue.h"
#include "store/filmstore.h"
#include "store/saverecord.h"
#include "tests/store/filecallslayer.h"
#include "tests/store/storetestsupport.h"
#include "tests/support/foldersnapshot.h"
#include "tests/support/workfolder.h"
#include "toolkit/core/exception.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <map>
#include <random>
#include <sys/stat.h>

namespace {

using TFiles = std::map<QString, QByteArray>;

// Index i ties everything together here: Names[i], Old(i), New(i) and the i-th file line of a
// record all speak of the same file, so the order must change in all of them at once.
const char* const Names[3] = {"records.dat", "recinds.dat", "memos.dat"};

// The old contents are whole entries: 3 of 712 bytes for records.dat (2136 bytes), 4 of 64 for
// recinds.dat (256) and 5 of 81 for memos.dat (405).
QByteArray Old(int i) {
    static const int sizes[] = {712, 64, 81};
    return PatternEntries(sizes[i], 3 + i, 10 * i);
}

// One entry more than Old(i), and other seeds: New(0) is 4 entries, 2848 bytes, from seeds 6 to 9
// where Old(0) uses 1 to 3. The two sides therefore differ in size and from the first byte on, and
// neither is a prefix of the other.
QByteArray New(int i) {
    static const int sizes[] = {712, 64, 81};
    return PatternEntries(sizes[i], 4 + i, 10 * i + 5);
}

// The size in decimal, a space and the hash as 16 hexadecimal digits, padded with zeros, so that
// Old(0) gives "2136 " and 16 digits. The size takes at most 19 digits, so 64 characters are
// enough.
QByteArray Contents(const QByteArray& bytes) {
    char text[64];
    std::snprintf(text, sizeof text, "%lld %016" PRIx64, static_cast<long long>(bytes.size()),
                  ContentHash(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    return text;
}

// A record of a save of New over Old; `hadOld` says which files existed before.
QByteArray Record(const bool (&hadOld)[3] = {true, true, true}) {
    // With all three old files the text has 216 bytes: 26 for this line, 64, 62 and 60 for the
    // files and 4 for the end line. The tests cut it at chosen places, so a change of the wording
    // moves what those cuts leave.
    QByteArray text = "Zarvesta catalogue save 1\n";
    for (int i = 0; i < 3; ++i) {
        text += QByteArray(Names[i]) + (hadOld[i] ? " old " + Contents(Old(i)) : " none") +
                " new " + Contents(New(i)) + "\n";
    }
    return text + "end\n";
}

// The files of base: the old or the new catalogue, with leftovers added.
TFiles OldFiles() {
    return {{"records.dat", Old(0)}, {"recinds.dat", Old(1)}, {"memos.dat", Old(2)}};
}

TFiles NewFiles() {
    return {{"records.dat", New(0)}, {"recinds.dat", New(1)}, {"memos.dat", New(2)}};
}

// An entry of `more` replaces one of the same name, which is how a case swaps the contents of a
// single file. Both maps stay as the caller had them, since `files` is a copy.
TFiles With(TFiles files, const TFiles& more) {
    for (const auto& [name, bytes] : more)
        files[name] = bytes;
    return files;
}

TFiles Without(TFiles files, const QString& name) {
    files.erase(name);
    return files;
}

TFiles Backups() {
    return {{"records.dat.bak", Old(0)}, {"recinds.dat.bak", Old(1)}, {"memos.dat.bak", Old(2)}};
}

TFiles Temporaries() {
    return {{"records.dat.tmp", New(0)}, {"recinds.dat.tmp", New(1)}, {"memos.dat.tmp", New(2)}};
}

class SaveRecovery : public ::testing::Test {
protected:
    TCatalogue catalogue;

    // Writes over what is there and removes nothing; a test that places several cases in turn has
    // to delete "base" before each.
    void Place(const TFiles& files) const {
        for (const auto& [name, bytes] : files)
            work.WriteFile("base/" + name, bytes);
    }

    // Goes through FolderEntries, which drops the lock file, so the result can be compared whole
    // with the map that was placed.
    TFiles Found() const {
        TFiles files;
        for (const QString& name : FolderEntries("base"))
            files[name] = work.ReadFile("base/" + name);
        return files;
    }

    WorkFolder work;
};

TEST_F(SaveRecovery, LeftoversAreFinishedOrUndoneSilently) {
    const TFiles record = {{"catalogue.saving", Record()}};
    const TFiles commit = {{"catalogue.commit", Record()}};
    const struct {
        const char* name;
        TFiles placed;
        TFiles expected;
    } cases[] = {
        {"a temporary file of a save cut off before its record",
         With(OldFiles(), {{"records.dat.tmp", New(0).left(100)}}), OldFiles()},
        {"a record cut off while it was written",
         With(With(OldFiles(), Temporaries()), {{"catalogue.saving", Record().left(60)}}),
         OldFiles()},
        {"the first file replaced",
         With(With(OldFiles(), record), {{"records.dat", New(0)},
                                         {"records.dat.bak", Old(0)},
                                         {"recinds.dat.tmp", New(1)},
                                         {"memos.dat.tmp", New(2)}}),
         OldFiles()},
        {"without links, the first old file moved aside",
         With(Without(With(OldFiles(), record), "records.dat"),
              {{"records.dat.bak", Old(0)}, {"records.dat.tmp", New(0)}}),
         OldFiles()},
        {"every file replaced, no commit", With(With(NewFiles(), Backups()), record), OldFiles()},
        {"every file replaced, a commit record cut off",
         With(With(With(NewFiles(), Backups()), record),
              {{"catalogue.commit", Record().left(120)}}),
         OldFiles()},
        {"committed, the old copies still there",
         With(With(With(NewFiles(), Backups()), record), commit), NewFiles()},
        {"committed, the record of the save under way already gone",
         With(With(NewFiles(), Backups()), commit), NewFiles()},
        {"committed, the old copies already gone", With(NewFiles(), commit), NewFiles()},
        {"a file the old catalogue did not have",
         With(Without(OldFiles(), "memos.dat"), {{"catalogue.saving", Record({true, true, false})},
                                                 {"records.dat", New(0)},
                                                 {"records.dat.bak", Old(0)},
                                                 {"memos.dat", New(2)}}),
         With(Without(OldFiles(), "memos.dat"), {{"memos.dat.undone", New(2)}})},
        {"a spare copy beside its file, no record",
         With(OldFiles(), {{"recinds.dat.bak", "someone's spare copy"}}),
         With(OldFiles(), {{"recinds.dat.bak", "someone's spare copy"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir("base").removeRecursively();
        Place(c.placed);
        const QByteArray films = c.expected.at("records.dat");
        // A read-only load reads what the recovery will make, and writes nothing.
        EXPECT_EQ(
            Outcome([this] { LoadCatalogue(catalogue, QString(), TCatalogueAccess::ReadOnly); }),
            "ok");
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&catalogue.Films[1]),
                             (catalogue.NextFilm - 1) * 712),
                  films);
        EXPECT_EQ(Found(), c.placed);
        catalogue.ResetTables();
        EXPECT_EQ(Outcome([this] { LoadCatalogue(catalogue); }), "ok");
        EXPECT_EQ(Found(), c.expected);
        EXPECT_FALSE(catalogue.CatalogueLoadFailed);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&catalogue.Films[1]),
                             (catalogue.NextFilm - 1) * 712),
                  films);
        // Only a file kept aside is told of.
        EXPECT_EQ(CatalogueRecoveryNotes(catalogue).isEmpty(),
                  c.expected.count("memos.dat.undone") == 0);
    }
}

TEST_F(SaveRecovery, FilesThatDisagreeWithTheRecordsAreAllKept) {
    const struct {
        const char* name;
        TFiles placed;
        const char* why;
    } cases[] = {
        {"the old copy damaged",
         With(With(OldFiles(), {{"catalogue.saving", Record()}}),
              {{"records.dat", New(0)}, {"records.dat.bak", Old(0).left(700)}}),
         "base/records.dat.bak"},
        {"an old file of the same size damaged",
         With(With(OldFiles(), {{"catalogue.saving", Record()}}),
              {{"memos.dat", QByteArray(Old(2).size(), '\0')}}),
         "base/memos.dat"},
        {"a new file damaged after the commit",
         With(With(NewFiles(), {{"catalogue.commit", Record()}}),
              {{"recinds.dat", New(1).left(64)}}),
         "base/recinds.dat"},
        {"an old file missing and no copy of it",
         Without(With(OldFiles(), {{"catalogue.saving", Record()}}), "recinds.dat"),
         "base/recinds.dat"},
        {"only the old copy of a file, no record",
         Without(With(OldFiles(), {{"records.dat.bak", Old(0)}}), "records.dat"),
         "base/records.dat"},
        {"a record without its end line beside a backup: the old films only there",
         With(OldFiles(), {{"catalogue.saving", Record().chopped(4)},
                           {"records.dat", New(0)},
                           {"records.dat.bak", Old(0)}}),
         "base/records.dat.bak"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir("base").removeRecursively();
        Place(c.placed);
        catalogue.ResetTables();
        QString message;
        try {
            LoadCatalogue(catalogue);
            message = "loaded";
        } catch (const EInOutError& error) {
            message = "input/output error " + error.Message();
        } catch (const Exception& error) {
            message = error.Message();
        }
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(QString::fromUtf8(c.why))))
            << message.toStdString();
        // Every file is named as kept, and is there as it was.
        QStringList kept = message.section(QStringLiteral(": "), -1).split(QStringLiteral(", "));
        kept.sort();
        QStringList placed;
        for (const auto& [name, bytes] : c.placed)
            placed << QDir::toNativeSeparators("base/" + name);
        placed.sort();
        EXPECT_EQ(kept, placed);
        EXPECT_EQ(Found(), c.placed);
        // Nothing untrusted is loaded, and a save cannot overwrite what was kept.
        EXPECT_EQ(Counters(catalogue), "1 1 1");
        EXPECT_TRUE(catalogue.CatalogueLoadFailed);
        EXPECT_THROW(SaveCatalogue(catalogue), Exception);
        EXPECT_EQ(Found(), c.placed);
    }
}

TEST_F(SaveRecovery, ASaveFinishesALeftoverCommitBeforeItsOwn) {
    // The tables were never loaded from this folder: the save itself meets the
    // committed save first, and its backups do not pass for its own.
    Place(With(With(NewFiles(), Backups()), {{"catalogue.commit", Record()}}));
    AssignText(catalogue.Films[1].Title, "the tables");
    catalogue.NextFilm = 2;
    EXPECT_EQ(Outcome([this] { SaveCatalogue(catalogue); }), "ok");
    const TFiles found = Found();
    EXPECT_EQ(FolderEntries("base"), QStringList({"memos.dat", "recinds.dat", "records.dat"}));
    EXPECT_EQ(found.at("records.dat"),
              QByteArray(reinterpret_cast<const char*>(&catalogue.Films[1]), 712));
}

// Every file below a folder, with its bytes, or the link it is.
TFiles Tree(const QString& folder) {
    TFiles files;
    const QDir root(QDir(folder).absolutePath());
    // Without the FollowSymlinks flag the walk does not enter linked folders. QDir::System is
    // needed to list a link whose target does not exist. A folder that is missing gives an empty
    // map.
    QDirIterator it(root.absolutePath(),
                    QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QFile file(path);
        // Names are relative to the folder, so a tree can be compared directly with the map it was
        // built from. A file that cannot be opened gets a text of its own and does not pass for an
        // empty one.
        files[root.relativeFilePath(path)] =
            info.isSymLink() ? "-> " + QFile::encodeName(info.symLinkTarget())
                             : (file.open(QIODevice::ReadOnly) ? file.readAll() : "<unreadable>");
    }
    return files;
}

// The catalogue files are links to files in "outside"; what lies there is no
// leftover of the program's, whatever the records in "base" say.
class OutsideBase : public SaveRecovery {
protected:
    // All three links are made even where `outside` lacks the file, which leaves a dangling link.
    // "base" is made first because the links need it and `base` may be empty. The files of `base`
    // come last, and one with a catalogue name would be written through its link.
    void PlaceLinked(const TFiles& outside, const TFiles& base) const {
        work.MakeFolder("outside");
        work.MakeFolder("base");
        for (const auto& [name, bytes] : outside)
            work.WriteFile("outside/" + name, bytes);
        for (const char* name : Names)
            QFile::link(work.FilePath(QStringLiteral("outside/") + name),
                        work.FilePath(QStringLiteral("base/") + name));
        Place(base);
    }
};

// What a load of the working folder's catalogue told: "ok", the why and file
// of an undecided recovery ("unproven outside/X.bak"), or another message.
QString Told(TCatalogue& catalogue, TCatalogueUse use) {
    catalogue.ResetTables();
    try {
        LoadCatalogue(catalogue, QString(), TCatalogueAccess::ReadWrite, use);
    } catch (const ESaveUndecided& undecided) {
        static const char* const whys[] = {"damaged", "missing", "cut off beside", "unproven"};
        return QStringLiteral("%1 %2").arg(QLatin1String(whys[static_cast<int>(undecided.Why())]),
                                           QDir::current().relativeFilePath(undecided.File()));
    } catch (const Exception& error) {
        return error.Message();
    }
    return QStringLiteral("ok");
}

// A crafted record beside base/records.dat, a link to outside/X: it names X,
// X.bak and X.tmp by their sizes and hashes, which an author elsewhere can
// know, and may even guess an identity. No opening and no writer may change
// anything outside "base" for it; both refuse, naming the file they cannot
// prove the save's, and leave every file as it was.
TEST_F(OutsideBase, ACraftedRecordBeyondALinkChangesNothingForAnOpeningOrAWriter) {
#ifdef _WIN32
    GTEST_SKIP() << "QFile::link makes a .lnk shortcut on Windows, not a link";
#endif
    const QByteArray x = "the author's own file X";
    const QByteArray xBak = "the author's spare copy X.bak";
    const QByteArray xTmp = "the author's draft X.tmp";
    const auto line = [](const char* name, const QByteArray& old, const QByteArray& made) {
        return QByteArray(name) + (old.isNull() ? " none" : " old " + Contents(old)) + " new " +
               Contents(made) + "\n";
    };
    const auto record = [&](const QByteArray& films) {
        return "Zarvesta catalogue save 1\n" + films + line("recinds.dat", Old(1), Old(1)) +
               line("memos.dat", Old(2), Old(2)) + "end\n";
    };
    const struct {
        const char* name;
        TFiles outside;
        TFiles base;
        const char* told; // the same for an opening and a writer
    } cases[] = {
        {"a save under way: X would go and X.bak take its name",
         {{"X", x}, {"X.bak", xBak}, {"X.tmp", xTmp}},
         {{"catalogue.saving", record(line("records.dat", xBak, x))}},
         "unproven outside/X.bak"},
        {"a commit: X.bak and X.tmp would go",
         {{"X", x}, {"X.bak", xBak}, {"X.tmp", x}},
         {{"catalogue.commit", record(line("records.dat", xBak, x))}},
         "unproven outside/X"},
        {"a save under way over empty files",
         {{"X", ""}, {"X.bak", ""}, {"X.tmp", ""}},
         {{"catalogue.saving", record(line("records.dat", "", ""))}},
         "unproven outside/X.bak"},
        {"a commit over empty files",
         {{"X", ""}, {"X.bak", ""}, {"X.tmp", ""}},
         {{"catalogue.commit", record(line("records.dat", "", ""))}},
         "unproven outside/X"},
        {"a save under way that made X: the link would step aside",
         {{"X", x}},
         {{"catalogue.saving", record(line("records.dat", QByteArray(), x))}},
         "unproven outside/X"},
    };
    for (const auto& c : cases) {
        for (const TCatalogueUse use : {TCatalogueUse::Opening, TCatalogueUse::Writing}) {
            SCOPED_TRACE(std::string(c.name) +
                         (use == TCatalogueUse::Opening ? ", an opening" : ", a writer"));
            QDir("base").removeRecursively();
            QDir("outside").removeRecursively();
            work.MakeFolder("base");
            for (const auto& [name, bytes] : c.outside)
                work.WriteFile("outside/" + name, bytes);
            ASSERT_TRUE(QFile::link(work.FilePath("outside/X"), "base/records.dat"));
            Place(With(Without(OldFiles(), "records.dat"), c.base));
            const TFolderSnapshot outside("outside");
            const TFiles base = Found();
            EXPECT_EQ(Told(catalogue, use), c.told);
            // A writer the user started would save next: the failed load refuses it.
            EXPECT_THROW(SaveCatalogue(catalogue), ECatalogueNotWhole);
            EXPECT_EQ(TFolderSnapshot("outside").DifferencesFrom(outside), QStringList());
            EXPECT_EQ(Found(), base);
        }
    }
}

// A record of the format of today with an identity for X.bak: its true inode,
// but a birth time the author had to guess. The proof fails as for no identity.
TEST_F(OutsideBase, AGuessedIdentityProvesNothing) {
#ifdef _WIN32
    GTEST_SKIP() << "QFile::link makes a .lnk shortcut on Windows, not a link";
#endif
    work.MakeFolder("base");
    work.WriteFile("outside/X", New(0));
    work.WriteFile("outside/X.bak", Old(0));
    ASSERT_TRUE(QFile::link(work.FilePath("outside/X"), "base/records.dat"));
    struct stat info {};
    ASSERT_EQ(stat("outside/X.bak", &info), 0);
    QByteArray text = Record();
    text.replace("records.dat old " + Contents(Old(0)) + " new " + Contents(New(0)),
                 "records.dat old " + Contents(Old(0)) + " new " + Contents(New(0)) + " old-file " +
                     QByteArray::number(quint64(info.st_ino)) + " born 1767571234.123456789");
    ASSERT_TRUE(text.contains("old-file"));
    Place(With(Without(OldFiles(), "records.dat"), {{"catalogue.saving", text}}));
    const TFolderSnapshot outside("outside");
    for (const TCatalogueUse use : {TCatalogueUse::Opening, TCatalogueUse::Writing})
        EXPECT_EQ(Told(catalogue, use), "unproven outside/X.bak");
    EXPECT_EQ(TFolderSnapshot("outside").DifferencesFrom(outside), QStringList());
}

// A record that names an old file larger than any catalogue a load takes
// whole is no record of this program's: the recovery never reads that much
// to check it (a crafted record over a sparse file of 4 GiB).
TEST_F(SaveRecovery, ARecordOfAnOldFileBeyondItsTableIsNotTrusted) {
    class TCountingReads : public TFileCallsLayer {
    public:
        int Read(int fd, void* buffer, std::size_t size, std::size_t& got) override {
            const int err = TFileCallsLayer::Read(fd, buffer, size, got);
            Bytes += got;
            return err;
        }
        std::uint64_t Bytes = 0;
    };
    const std::uint64_t huge = std::uint64_t{4} << 30;
    Place(OldFiles());
    QFile records(work.FilePath("base/records.dat"));
    ASSERT_TRUE(records.resize(qint64(huge)));
    QByteArray text = Record();
    text.replace("records.dat old " + Contents(Old(0)),
                 "records.dat old " + QByteArray::number(quint64(huge)) + " 0123456789abcdef");
    Place(With(Temporaries(), {{"catalogue.saving", text}}));
    TCountingReads reads;
    try {
        LoadCatalogue(catalogue, QString(), TCatalogueAccess::ReadWrite, TCatalogueUse::Writing);
    } catch (const Exception&) {
        // The load of a file beyond its table fails; what it read is the point.
    }
    EXPECT_LT(reads.Bytes, std::uint64_t{8} << 20);
    EXPECT_EQ(QFileInfo(work.FilePath("base/records.dat")).size(), qint64(huge));
}

// Leftover records of every kind, at random, over files that match them or
// not, in "base" and beyond a link, met by an opening or by a writer: no file
// outside "base" is ever deleted or changed (no record of these proves a file
// there the save's), and every catalogue file is still there afterwards (or,
// for one a cut-off save had made, kept aside in "base" with its bytes).
TEST_F(OutsideBase, RandomLeftoverRecordsDeleteNoCatalogueFile) {
    std::mt19937 random(20261221);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const auto someBytes = [&](int i) {
        const QByteArray choices[] = {Old(i),   New(i), Old(i), New(i), Old(i).left(pick(40)),
                                      "foreign"};
        return choices[pick(6)];
    };
    int refused = 0;
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        QDir("base").removeRecursively();
        QDir("outside").removeRecursively();
        const bool linked = pick(2) == 1;
        const TCatalogueUse use = pick(2) == 1 ? TCatalogueUse::Writing : TCatalogueUse::Opening;
        TFiles files;
        for (int i = 0; i < 3; ++i) {
            for (const char* suffix : {"", ".bak", ".tmp"}) {
                if (pick(3) != 0)
                    files[QString::fromLatin1(Names[i]) + suffix] = someBytes(i);
            }
        }
        bool hadOld[3];
        for (bool& had : hadOld)
            had = pick(2) == 1;
        TFiles records;
        for (const char* record : {"catalogue.saving", "catalogue.commit"}) {
            const int kind = pick(3);
            if (kind == 1)
                records[record] = Record(hadOld);
            else if (kind == 2)
                records[record] = Record(hadOld).left(pick(150));
        }
        if (linked)
            PlaceLinked(files, records);
        else
            Place(With(files, records));
        const TFolderSnapshot outside("outside");
        const TFiles baseBefore = Tree("base");
        catalogue.ResetTables();
        try {
            LoadCatalogue(catalogue, QString(), TCatalogueAccess::ReadWrite, use);
        } catch (const Exception&) {
            ++refused;
        }
        ASSERT_EQ(TFolderSnapshot("outside").DifferencesFrom(outside), QStringList());
        const TFiles baseAfter = Tree("base");
        for (const char* name : Names) {
            if (baseBefore.count(name) == 0)
                continue;
            const bool there = baseAfter.count(name) != 0;
            const bool aside = baseAfter.count(QString::fromLatin1(name) + ".undone") != 0;
            ASSERT_TRUE(there || aside) << name << " is gone";
        }
    }
    std::printf("[   NOTE   ] 400 random leftovers: %d refused as undecidable\n", refused);
}

} // namespace
