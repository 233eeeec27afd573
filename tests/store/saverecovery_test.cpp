// SPDX-License-Identifier: GPL-3.0-or-later
//
// What the load does with the leftovers of a save that was cut off, each state
// built from bytes: it finishes the save or undoes it silently, and where the
// files do not agree with the records it keeps every file, loads nothing and
// names what it kept.

#include "store/cataloguefiles.h"

#include "store/saverecord.h"
#include "store/tables.h"
#include "tests/store/storetestsupport.h"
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

// The tables are global, so they are emptied on both sides of each test. The tests mix the paths
// of `work` with relative ones such as QDir("base"), and so count on the working folder being the
// current directory.
class SaveRecovery : public ::testing::Test {
protected:
    void SetUp() override { ResetCatalogue(); }
    void TearDown() override { ResetCatalogue(); }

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
    // The same text stands under both names. Which file holds it decides the direction: under
    // catalogue.saving alone the save is undone, and a complete catalogue.commit means the new
    // files stay.
    const TFiles record = {{"catalogue.saving", Record()}};
    const TFiles commit = {{"catalogue.commit", Record()}};
    // The cut-off records end inside a hash: left(60) stops 34 bytes into the line of records.dat,
    // and left(120) stops 30 bytes into that of recinds.dat. Such a commit record counts for
    // nothing, so the case that has it goes back to the old files although all three were already
    // replaced.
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
        // Leftovers of the case before would otherwise count as part of this one.
        QDir("base").removeRecursively();
        Place(c.placed);
        // The films to expect are the bytes of the final records.dat, which each case has, so one
        // value serves for both loads below.
        const QByteArray films = c.expected.at("records.dat");
        // A read-only load reads what the recovery will make, and writes nothing.
        EXPECT_EQ(Outcome([] { LoadCatalogue(QString(), TCatalogueAccess::ReadOnly); }), "ok");
        // The file starts with entry 1 of the table, as entry 0 is not stored. The old catalogue
        // has 3 films, so NextFilm is 4 and (4 - 1) * 712 = 2136 bytes are compared; a wrong count
        // shows as a different length.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&Films[1]), (NextFilm - 1) * 712),
                  films);
        EXPECT_EQ(Found(), c.placed);
        // Empties the tables, so that the films checked after the second load cannot be those of
        // the first.
        ResetCatalogue();
        EXPECT_EQ(Outcome([] { LoadCatalogue(); }), "ok");
        EXPECT_EQ(Found(), c.expected);
        EXPECT_FALSE(CatalogueLoadFailed);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&Films[1]), (NextFilm - 1) * 712),
                  films);
        // Only a file kept aside is told of.
        EXPECT_EQ(CatalogueRecoveryNotes().isEmpty(), c.expected.count("memos.dat.undone") == 0);
    }
}

// Each case breaks the agreement between files and records in one place, and `why` is the path
// that the message must name for it. The load has to throw, and neither it nor a later save may
// touch the folder.
TEST_F(SaveRecovery, FilesThatDisagreeWithTheRecordsAreAllKept) {
    // The damage is picked to need different checks. The zeroed memos.dat keeps its 405 bytes, so
    // only the hash tells it from the old one; recinds.dat cut to 64 bytes is still one whole
    // entry, so its shape alone looks right. chopped(4) takes off exactly the "end" line and its
    // line break.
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
        ResetCatalogue();
        QString message;
        try {
            LoadCatalogue();
            // Reached only when nothing was thrown. No `why` occurs in this word, so the check
            // below then fails and prints it.
            message = "loaded";
        } catch (const EInOutError& error) {
            message = "input/output error " + error.Message();
        } catch (const Exception& error) {
            message = error.Message();
        }
        EXPECT_TRUE(message.contains(c.why)) << message.toStdString();
        // Every file is named as kept, and is there as it was.
        QStringList kept = message.section(QStringLiteral(": "), -1).split(QStringLiteral(", "));
        // The kept files are what follows the last ": " of the message, split at ", ". Both lists
        // are sorted because the order in the message does not matter.
        kept.sort();
        QStringList placed;
        for (const auto& [name, bytes] : c.placed)
            placed << "base/" + name;
        placed.sort();
        EXPECT_EQ(kept, placed);
        EXPECT_EQ(Found(), c.placed);
        // Nothing untrusted is loaded, and a save cannot overwrite what was kept.
        EXPECT_EQ(Counters(), "1 1 1");
        EXPECT_TRUE(CatalogueLoadFailed);
        EXPECT_THROW(SaveCatalogue(), Exception);
        // Looked at a second time because the refused save must not have written anything before
        // it threw.
        EXPECT_EQ(Found(), c.placed);
    }
}

// Starts from a committed save whose old copies are still there, and saves one film over it
// without any load. What remains must be the catalogue of this save alone.
TEST_F(SaveRecovery, ASaveFinishesALeftoverCommitBeforeItsOwn) {
    // The tables were never loaded from this folder: the save itself meets the
    // committed save first, and its backups do not pass for its own.
    Place(With(With(NewFiles(), Backups()), {{"catalogue.commit", Record()}}));
    AssignText(Films[1].Title, "the tables");
    // One film makes a records.dat of 712 bytes, which cannot be mistaken for the 2848 bytes of
    // New(0) or the 2136 of Old(0).
    NextFilm = 2;
    EXPECT_EQ(Outcome([] { SaveCatalogue(); }), "ok");
    const TFiles found = Found();
    // No record, backup or temporary file may remain, neither from the earlier save nor from this
    // one.
    EXPECT_EQ(FolderEntries("base"), QStringList({"memos.dat", "recinds.dat", "records.dat"}));
    EXPECT_EQ(found.at("records.dat"), QByteArray(reinterpret_cast<const char*>(&Films[1]), 712));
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

TEST_F(OutsideBase, TheRecoveryChangesNothingThereAndDeletesNoCatalogueFile) {
    // In the second case the record says there was no old records.dat, and the file matches the
    // new side, so undoing the save means taking it away. Only the link may move; the file it
    // leads to keeps its place and bytes.
    const struct {
        const char* name;
        TFiles outside;
        TFiles base;
        bool keptAside; // base/records.dat steps aside as records.dat.undone
    } cases[] = {
        {"a file beside a link's target that the program never wrote",
         With(OldFiles(), {{"records.dat.tmp", "someone's notes"}}),
         {},
         false},
        {"a record naming a file as new, with its size and hash",
         With(OldFiles(), {{"records.dat", New(0)}}),
         {{"catalogue.saving", Record({false, true, true})}},
         true},
        {"a committed record and a backup that is not the old side",
         With(NewFiles(), {{"memos.dat.bak", "someone's copy"}}),
         {{"catalogue.commit", Record()}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir("base").removeRecursively();
        QDir("outside").removeRecursively();
        PlaceLinked(c.outside, c.base);
        ResetCatalogue();
        EXPECT_EQ(Outcome([] { LoadCatalogue(); }), "ok");
        // Compares names as well as bytes, so a file added beside the targets fails here too.
        EXPECT_EQ(Tree("outside"), c.outside);
        EXPECT_EQ(QFileInfo("base/records.dat.undone").isSymLink(), c.keptAside);
        EXPECT_EQ(QFileInfo("base/records.dat").isSymLink(), !c.keptAside);
        EXPECT_EQ(CatalogueRecoveryNotes().size(), c.keptAside ? 1 : 0);
        if (c.keptAside) {
            EXPECT_EQ(CatalogueRecoveryNotes()[0].File, "base/records.dat");
            EXPECT_EQ(CatalogueRecoveryNotes()[0].Aside, "base/records.dat.undone");
        }
    }
}

// A change beyond a link that a complete record proves to be the save's own:
// the new file given back its old bytes, or a backup holding the old bytes or
// a temporary file holding the new ones removed.
bool ProvenChange(const QString& name, const QByteArray& before, const TFiles& after) {
    // For "memos.dat.bak" that held Old(2), the change is proven if the file is gone. A catalogue
    // file itself must still exist: removing it is never proven, only a return from New(i) to
    // Old(i).
    for (int i = 0; i < 3; ++i) {
        const QString file = QString::fromLatin1(Names[i]);
        if (name == file)
            return before == New(i) && after.count(name) && after.at(name) == Old(i);
        // A backup or temporary file may only vanish. One that is still there with other bytes is
        // not proven, whatever it held before.
        if (name == file + ".bak")
            return before == Old(i) && !after.count(name);
        if (name == file + ".tmp")
            return before == New(i) && !after.count(name);
    }
    return false;
}

// Leftover records of every kind, at random, over files that match them or
// not, in "base" and beyond a link: no file outside "base" is deleted or
// changed unless a complete record proves it the save's own, and every catalogue file is still
// there afterwards (or, for one a cut-off save had made, kept aside in "base" with its bytes).
TEST_F(OutsideBase, RandomLeftoverRecordsDeleteNoCatalogueFile) {
    // The seed is fixed, and the standard lays down the sequence of mt19937, so a failing round
    // comes back with the same number. Adding or moving a call of `pick` changes all the rounds
    // after it.
    std::mt19937 random(20261221);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // Old and new contents come up twice in six each, a piece of at most 39 bytes of the old file
    // once, and foreign bytes once. The piece may be empty. Its length is drawn on each call, even
    // when another choice is returned.
    const auto someBytes = [&](int i) {
        const QByteArray choices[] = {Old(i),   New(i), Old(i), New(i), Old(i).left(pick(40)),
                                      "foreign"};
        return choices[pick(6)];
    };
    int refused = 0;
    int provenChanges = 0;
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        QDir("base").removeRecursively();
        QDir("outside").removeRecursively();
        const bool linked = pick(2) == 1;
        TFiles files;
        for (int i = 0; i < 3; ++i) {
            for (const char* suffix : {"", ".bak", ".tmp"}) {
                if (pick(3) != 0)
                    files[QString::fromLatin1(Names[i]) + suffix] = someBytes(i);
            }
        }
        // Drawn once for the round, so that two complete records never contradict each other.
        bool hadOld[3];
        for (bool& had : hadOld)
            had = pick(2) == 1;
        TFiles records;
        for (const char* record : {"catalogue.saving", "catalogue.commit"}) {
            // 0 leaves the record out, 1 writes it whole and 2 cuts it. A cut keeps at most 149
            // bytes, and the shortest whole record, with "none" for all three files, has 155, so a
            // cut one is never complete.
            const int kind = pick(3);
            if (kind == 1)
                records[record] = Record(hadOld);
            else if (kind == 2)
                records[record] = Record(hadOld).left(pick(150));
        }
        // Only the catalogue files, backups and temporaries go beyond the links; the records stay
        // in "base". In an unlinked round "outside" does not exist, and the checks on it have
        // nothing to compare.
        if (linked)
            PlaceLinked(files, records);
        else
            Place(With(files, records));
        const TFiles outsideBefore = Tree("outside");
        const TFiles baseBefore = Tree("base");
        ResetCatalogue();
        try {
            LoadCatalogue();
        } catch (const Exception&) {
            // Refusing is a valid answer to a random state. The checks below hold for a refused
            // load just as for one that succeeded.
            ++refused;
        }
        const TFiles outsideAfter = Tree("outside");
        const auto completeAt = [&](const char* record) {
            return records.count(record) != 0 && records.at(record) == Record(hadOld);
        };
        // Either record is enough as proof, since both would carry the same text.
        const bool complete = completeAt("catalogue.saving") || completeAt("catalogue.commit");
        for (const auto& [name, bytes] : outsideBefore) {
            const bool same = outsideAfter.count(name) && outsideAfter.at(name) == bytes;
            const bool proven = complete && ProvenChange(name, bytes, outsideAfter);
            ASSERT_TRUE(same || proven)
                << "outside/" << name.toStdString() << " deleted or changed";
            // Counts only changes that passed the assertion above, so each of them was proven.
            provenChanges += !same;
        }
        // There may be fewer files, as proven backups and temporaries are removed.
        ASSERT_LE(outsideAfter.size(), outsideBefore.size());
        const TFiles baseAfter = Tree("base");
        for (const char* name : Names) {
            if (baseBefore.count(name) == 0)
                continue;
            const bool there = baseAfter.count(name) != 0;
            const bool aside = baseAfter.count(QString::fromLatin1(name) + ".undone") != 0;
            ASSERT_TRUE(there || aside) << name << " is gone";
        }
    }
    // The counts are printed and not checked; they show whether the rounds reached refusals and
    // proven changes at all.
    std::printf("[   NOTE   ] 400 random leftovers: %d refused as undecidable, %d files beyond a "
                "link changed as a complete record showed\n",
                refused, provenChanges);
}

} // namespace
