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

#include <QFile>

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <map>

namespace {

using TFiles = std::map<QString, QByteArray>;

const char* const Names[3] = {"records.dat", "recinds.dat", "memos.dat"};

QByteArray Old(int i) {
    static const int sizes[] = {712, 64, 81};
    return PatternEntries(sizes[i], 3 + i, 10 * i);
}

QByteArray New(int i) {
    static const int sizes[] = {712, 64, 81};
    return PatternEntries(sizes[i], 4 + i, 10 * i + 5);
}

QByteArray Contents(const QByteArray& bytes) {
    char text[64];
    std::snprintf(text, sizeof text, "%lld %016" PRIx64, static_cast<long long>(bytes.size()),
                  ContentHash(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    return text;
}

// A record of a save of New over Old; `hadOld` says which files existed before.
QByteArray Record(const bool (&hadOld)[3] = {true, true, true}) {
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
    void SetUp() override { ResetCatalogue(); }
    void TearDown() override { ResetCatalogue(); }

    void Place(const TFiles& files) const {
        for (const auto& [name, bytes] : files)
            work.WriteFile("base/" + name, bytes);
    }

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
        EXPECT_EQ(Outcome([] { LoadCatalogue(QString(), TCatalogueAccess::ReadOnly); }), "ok");
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&Films[1]), (NextFilm - 1) * 712),
                  films);
        EXPECT_EQ(Found(), c.placed);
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir("base").removeRecursively();
        Place(c.placed);
        ResetCatalogue();
        QString message;
        try {
            LoadCatalogue();
            message = "loaded";
        } catch (const EInOutError& error) {
            message = "input/output error " + error.Message();
        } catch (const Exception& error) {
            message = error.Message();
        }
        EXPECT_TRUE(message.contains(c.why)) << message.toStdString();
        // Every file is named as kept, and is there as it was.
        QStringList kept = message.section(QStringLiteral(": "), -1).split(QStringLiteral(", "));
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
        EXPECT_EQ(Found(), c.placed);
    }
}

TEST_F(SaveRecovery, ASaveFinishesALeftoverCommitBeforeItsOwn) {
    // The tables were never loaded from this folder: the save itself meets the
    // committed save first, and its backups do not pass for its own.
    Place(With(With(NewFiles(), Backups()), {{"catalogue.commit", Record()}}));
    AssignText(Films[1].Title, "the tables");
    NextFilm = 2;
    EXPECT_EQ(Outcome([] { SaveCatalogue(); }), "ok");
    const TFiles found = Found();
    EXPECT_EQ(FolderEntries("base"), QStringList({"memos.dat", "recinds.dat", "records.dat"}));
    EXPECT_EQ(found.at("records.dat"), QByteArray(reinterpret_cast<const char*>(&Films[1]), 712));
}

} // namespace
