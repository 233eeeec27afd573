// SPDX-License-Identifier: GPL-3.0-or-later
//
// The writing subcommands on a catalogue whose files link out of its folder:
// refused, changing nothing anywhere, unless --follow-links is given.

#include "toolfixture.h"
#include "toolrun.h"

#include "tools/toolio.h"

#include "store/cataloguefiles.h"
#include "store/cataloguelock.h"
#include "store/filecalls.h"
#include "store/pendingposters.h"
#include "store/saverecord.h"
#include "store/tables.h"
#include "tests/store/storetestsupport.h"
#include "tests/support/foldersnapshot.h"
#include "tests/support/workfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const DataFiles[] = {"records.dat", "recinds.dat", "memos.dat"};

std::uint64_t InodeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

class ToolLinksOut : public ::testing::Test {
protected:
    void SetUp() override { ClearTables(); }
    void TearDown() override { ClearTables(); }

    // The good catalogue with a description row no film uses (compact has
    // work), its file `file` moved to "outside" and linked there.
    void Prepare(const QString& file) {
        QDir(cat).removeRecursively();
        QDir(outside).removeRecursively();
        WriteGoodCatalogue(cat);
        LoadCatalogue(cat);
        DescriptionRows[NextDescriptionRow++].Lines[0] = NextDescriptionLine;
        AssignString(DescriptionLines[NextDescriptionLine++], QStringLiteral("ничья"));
        SaveTables(cat);
        QDir().mkpath(outside);
        ASSERT_TRUE(QFile::rename(cat + "/base/" + file, outside + "/" + file));
        ASSERT_TRUE(QFile::link(outside + "/" + file, cat + "/base/" + file));
    }

    // The subcommands that write the catalogue, their inputs made in the work
    // folder.
    QList<QStringList> WritingCommands() {
        WritePosterFile(work.Path(), "picture000");
        work.WriteFile("films.json", R"({"Films": [{"Title": "Новый"}]})");
        return {
            {"import", cat, work.FilePath("films.json")},
            {"compact", cat},
            {"poster", cat, "1", work.FilePath("base/posters/picture000.jpg")},
            {"remove", cat, "1"},
        };
    }

    WorkFolder work;
    const QString cat = work.FilePath("cat");
    const QString outside = work.FilePath("outside");
};

TEST_F(ToolLinksOut, WritersRefuseALinkOutUnlessTheUserFollowsIt) {
#ifdef _WIN32
    GTEST_SKIP() << "QFile::link makes a .lnk shortcut on Windows, not a link";
#endif
    for (const QStringList& command : WritingCommands()) {
        for (const char* name : DataFiles) {
            for (const bool follow : {false, true}) {
                const QString file = QString::fromLatin1(name);
                SCOPED_TRACE(
                    (command.first() + " " + file + (follow ? " followed" : "")).toStdString());
                Prepare(file);
                const QString target = outside + "/" + file;
                const std::uint64_t inode = InodeOf(target);
                const TFolderSnapshot outsideBefore(outside);
                const QMap<QString, QByteArray> catalogueBefore = FilesBelow(cat);
                const TToolRun run =
                    RunTool(follow ? command + QStringList{"--follow-links"} : command);
                EXPECT_TRUE(QFileInfo(cat + "/base/" + file).isSymLink());
                if (follow) {
                    EXPECT_EQ(run.Code, ToolDone) << run.Err.toStdString();
                    // Replaced at the link's end, as a save replaces a file.
                    EXPECT_NE(InodeOf(target), inode);
                    continue;
                }
                EXPECT_EQ(run.Code, ToolFailed);
                EXPECT_TRUE(run.Err.contains(
                    QStringLiteral("%1 is a symbolic link to %2, outside the catalogue folder")
                        .arg(cat + "/base/" + file, target)))
                    << run.Err.toStdString();
                EXPECT_TRUE(run.Err.contains("--follow-links")) << run.Err.toStdString();
                EXPECT_EQ(TFolderSnapshot(outside).DifferencesFrom(outsideBefore), QStringList{});
                EXPECT_EQ(InodeOf(target), inode);
                EXPECT_EQ(FilesBelow(cat), catalogueBefore);
            }
        }
    }
}

// What a save knows of a file's bytes.
void Contents(const QByteArray& bytes, std::uint64_t& size, std::uint64_t& hash) {
    size = std::uint64_t(bytes.size());
    hash = ContentHash(bytes.constData(), std::size_t(bytes.size()));
}

TFileIdentity IdentityAt(const QString& path) {
    TFileInfo info;
    return PathInfo(QFile::encodeName(path).constData(), info) == 0 ? IdentityOf(info)
                                                                    : TFileIdentity{};
}

// A save cut off beyond a link, its record proving the files there its own
// (as one a user on this machine could forge from what stat shows): a writer
// the user did not let follow the link refuses before its recovery touches
// them, and the record stays for one that is let.
TEST_F(ToolLinksOut, AWriterNotLetFollowALinkLeavesACutOffSaveBeyondItAlone) {
#ifdef _WIN32
    GTEST_SKIP() << "QFile::link makes a shortcut on Windows, no symbolic link";
#endif
    Prepare("records.dat");
    const QString file = outside + "/records.dat";
    QFile current(file);
    ASSERT_TRUE(current.open(QIODevice::ReadOnly));
    const QByteArray now = current.readAll();
    current.close();
    const QByteArray old = now.left(int(sizeof(TFilmRecord)));
    {
        QFile backup(file + ".bak");
        ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
        backup.write(old);
    }
    TSaveRecord record;
    TFileContents& films = record.Files[0];
    films.HadOld = true;
    Contents(old, films.OldSize, films.OldHash);
    Contents(now, films.NewSize, films.NewHash);
    films.OldFile = IdentityAt(file + ".bak");
    films.NewFile = IdentityAt(file);
    for (int i = 1; i < 3; ++i) {
        QFile inBase(cat + "/base/" + QString::fromLatin1(DataFiles[i]));
        ASSERT_TRUE(inBase.open(QIODevice::ReadOnly));
        const QByteArray bytes = inBase.readAll();
        record.Files[i].HadOld = true;
        Contents(bytes, record.Files[i].OldSize, record.Files[i].OldHash);
        Contents(bytes, record.Files[i].NewSize, record.Files[i].NewHash);
    }
    const QString saving = cat + "/base/catalogue.saving";
    ASSERT_EQ(WriteSaveRecord(QFile::encodeName(saving).toStdString(), record), 0);

    const TFolderSnapshot before(outside);
    for (const QStringList& command :
         {QStringList{"compact", cat}, QStringList{"remove", cat, "1"}}) {
        const TToolRun run = RunTool(command);
        EXPECT_EQ(run.Code, ToolFailed) << command.first().toStdString();
        EXPECT_TRUE(run.Err.contains("--follow-links")) << run.Err.toStdString();
        EXPECT_EQ(TFolderSnapshot(outside).DifferencesFrom(before), QStringList{});
        EXPECT_TRUE(QFileInfo::exists(saving));
    }
}

// A poster folder that links out of the catalogue folder gets a new poster
// only where the user lets the writer follow the link.
TEST_F(ToolLinksOut, APosterFolderLinkedOutGetsPostersOnlyWhenFollowed) {
#ifdef _WIN32
    GTEST_SKIP() << "QFile::link makes a shortcut on Windows, no symbolic link";
#endif
    QDir(cat).removeRecursively();
    WriteGoodCatalogue(cat);
    QDir().mkpath(outside);
    ASSERT_TRUE(QDir().rename(cat + "/base/posters", outside + "/pics"));
    ASSERT_TRUE(QFile::link(outside + "/pics", cat + "/base/posters"));
    WritePosterFile(work.Path(), "picture000");
    const QString picture = work.FilePath("base/posters/picture000.jpg");
    const TFolderSnapshot before(outside);
    const TToolRun refused = RunTool({"poster", cat, "1", picture});
    EXPECT_EQ(refused.Code, ToolFailed);
    EXPECT_TRUE(refused.Err.contains(
        QStringLiteral("%1 is a symbolic link to %2, outside the catalogue folder")
            .arg(cat + "/base/posters", outside + "/pics")))
        << refused.Err.toStdString();
    EXPECT_EQ(TFolderSnapshot(outside).DifferencesFrom(before), QStringList{});
    const TToolRun followed = RunTool({"poster", cat, "1", picture, "--follow-links"});
    EXPECT_EQ(followed.Code, ToolDone) << followed.Err.toStdString();
    EXPECT_EQ(TFolderSnapshot(outside).DifferencesFrom(before).size(), 1);
}

TEST_F(ToolLinksOut, DemoIntoABaseWithADanglingLinkOut) {
#ifdef _WIN32
    GTEST_SKIP() << "QFile::link makes a .lnk shortcut on Windows, not a link";
#endif
    for (const bool follow : {false, true}) {
        SCOPED_TRACE(follow ? "followed" : "refused");
        QDir(cat).removeRecursively();
        QDir(outside).removeRecursively();
        QDir().mkpath(cat + "/base");
        QDir().mkpath(outside);
        ASSERT_TRUE(QFile::link(outside + "/films", cat + "/base/records.dat"));
        const TFolderSnapshot outsideBefore(outside);
        QStringList args = {"demo", cat, "--films", "3"};
        if (follow)
            args << "--follow-links";
        const TToolRun run = RunTool(args);
        const QStringList changes = TFolderSnapshot(outside).DifferencesFrom(outsideBefore);
        if (follow) {
            EXPECT_EQ(run.Code, ToolDone) << run.Err.toStdString();
            EXPECT_EQ(changes, QStringList{"new: films"});
            continue;
        }
        EXPECT_EQ(run.Code, ToolFailed);
        EXPECT_TRUE(run.Err.contains("is a symbolic link to " + outside + "/films"))
            << run.Err.toStdString();
        EXPECT_EQ(changes, QStringList{});
        // Refused before the first poster is written.
        EXPECT_EQ(FilesBelow(cat), (QMap<QString, QByteArray>{}));
    }
}

// A "base" that links out of the catalogue folder, holding a note of a
// leftover poster: the readers read it and the writers refuse, making no lock
// file there and removing nothing; --follow-links writes there.
TEST_F(ToolLinksOut, ABaseLinkedOutIsReadAndWrittenOnlyWhenFollowed) {
#ifdef _WIN32
    GTEST_SKIP() << "QFile::link makes a shortcut on Windows, not a symbolic link";
#else
    struct TCommand {
        QStringList Args;
        bool Writes;
    };
    QList<TCommand> commands = {
        {{"info", cat}, false},
        // The leftover poster is one that no film names.
        {{"check", cat}, false},
        {{"export", cat, "-o", work.FilePath("films.out")}, false},
        {{"compact", cat, "--dry-run"}, false},
    };
    for (const QStringList& writer : WritingCommands())
        commands.append({writer, true});
    for (const TCommand& command : commands) {
        for (const bool follow : {false, true}) {
            if (follow && !command.Writes)
                continue;
            SCOPED_TRACE((command.Args.join(' ') + (follow ? " followed" : "")).toStdString());
            QDir(cat).removeRecursively();
            QDir(outside).removeRecursively();
            WriteGoodCatalogue(outside);
            QFile(outside + "/base/posters/leftover.jpg").open(QIODevice::WriteOnly);
            {
                const TCatalogueLock sender(outside);
                NotePendingPosters(outside, {PendingPosterOf("leftover", "")});
            }
            QFile::remove(outside + "/base/catalogue.lock");
            QDir().mkpath(cat);
            ASSERT_TRUE(QFile::link(outside + "/base", cat + "/base"));
            const TFolderSnapshot outsideBefore(outside);
            const TToolRun run =
                RunTool(follow ? command.Args + QStringList{"--follow-links"} : command.Args);
            const QStringList changes = TFolderSnapshot(outside).DifferencesFrom(outsideBefore);
            EXPECT_TRUE(QFileInfo(cat + "/base").isSymLink());
            if (follow) {
                EXPECT_EQ(run.Code, ToolDone) << run.Err.toStdString();
                EXPECT_NE(changes, QStringList{});
                continue;
            }
            EXPECT_EQ(changes, QStringList{});
            if (!command.Writes) {
                EXPECT_EQ(run.Code, command.Args[0] == "check" ? 1 : ToolDone)
                    << run.Err.toStdString();
                EXPECT_FALSE(run.Err.contains("symbolic link")) << run.Err.toStdString();
                continue;
            }
            EXPECT_EQ(run.Code, ToolFailed);
            EXPECT_TRUE(run.Err.contains(
                QStringLiteral("%1 is a symbolic link to %2, outside the catalogue folder")
                    .arg(cat + "/base", QFileInfo(outside + "/base").canonicalFilePath())))
                << run.Err.toStdString();
        }
    }
#endif
}

// A FIFO, a folder or a dangling link at a catalogue file's name or at a
// poster's: every command ends, naming it, and none is read from.
TEST_F(ToolLinksOut, NoSpecialFileHoldsACommandUp) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no FIFOs and no devices in folders";
#else
    const struct {
        const char* Kind;
        void (*Place)(const QString& at);
        const char* Told;
    } kinds[] = {
        {"FIFO", [](const QString& at) { ASSERT_EQ(::mkfifo(QFile::encodeName(at), 0600), 0); },
         "is a FIFO, not a plain file"},
        {"folder", [](const QString& at) { ASSERT_TRUE(QDir().mkdir(at)); },
         "is a folder, not a plain file"},
        {"dangling link", [](const QString& at) { ASSERT_TRUE(QFile::link("nowhere", at)); },
         "is a dangling link"},
    };
    work.WriteFile("films.json", R"({"Films": [{"Title": "Новый"}]})");
    const QList<QStringList> commands = {
        {"info", cat},        {"check", cat},
        {"export", cat},      {"import", cat, work.FilePath("films.json")},
        {"compact", cat},     {"compact", cat, "--dry-run"},
        {"remove", cat, "1"},
    };
    for (const auto& kind : kinds) {
        for (const char* name : DataFiles) {
            SCOPED_TRACE(QStringLiteral("a %1 at %2").arg(kind.Kind, name).toStdString());
            Prepare(QString::fromLatin1(name));
            const QString at = cat + "/base/" + name;
            QFile::remove(at);
            kind.Place(at);
            const TFolderSnapshot before(work.Path());
            for (const QStringList& command : commands) {
                SCOPED_TRACE(command.join(' ').toStdString());
                // Ends the test process should the command wait on the file.
                alarm(60);
                const TToolRun run = RunTool(command);
                alarm(0);
                EXPECT_EQ(run.Code, ToolFailed);
                EXPECT_TRUE(run.Err.contains(at + " " + kind.Told)) << run.Err.toStdString();
            }
            EXPECT_EQ(TFolderSnapshot(work.Path()).DifferencesFrom(before), QStringList{});
        }
        // At a poster's name the wall's reader and the check tell it and go on.
        SCOPED_TRACE(QStringLiteral("a %1 at a poster").arg(kind.Kind).toStdString());
        Prepare("records.dat");
        const QString poster = cat + "/base/posters/leto000002.jpg";
        QFile::remove(poster);
        kind.Place(poster);
        alarm(60);
        const TToolRun run = RunTool({"check", cat});
        alarm(0);
        EXPECT_EQ(run.Code, ToolFailed);
        EXPECT_TRUE(run.Out.contains(poster) || run.Err.contains(poster))
            << run.Out.toStdString() << run.Err.toStdString();
    }
#endif
}

} // namespace
