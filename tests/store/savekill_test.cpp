// SPDX-License-Identifier: GPL-3.0-or-later
//
// A save killed at every instant: the driver is ended with SIGKILL just before
// and just after each system call of the save, on the path with links and on
// the path without. After each kill the next load must find exactly the old or
// exactly the new three files, and a further store and save must keep it all.

#include "store/cataloguefiles.h"

#include "store/tables.h"
#include "tests/store/storetestsupport.h"
#include "toolkit/core/exception.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const char* const CatalogueFileNames[] = {"base/records.dat", "base/recinds.dat", "base/memos.dat"};

struct TCatalogueBytes {
    QByteArray Files[3];
    bool operator==(const TCatalogueBytes&) const = default;
};

// 20 films, each with a description row of two lines, saved by the store itself.
TCatalogueBytes OldCatalogue(const QString& folder) {
    ResetCatalogue();
    for (std::uint16_t n = 1; n <= 20; ++n) {
        Films[n].Number = n;
        AssignText(Films[n].Title, "film " + QByteArray::number(n));
        AssignText(Films[n].PosterName, "p" + QByteArray::number(n));
        Films[n].DescriptionRow = n;
        for (int i = 0; i < 2; ++i) {
            DescriptionRows[n].Lines[i] = static_cast<std::uint16_t>(2 * n - 1 + i);
            AssignText(DescriptionLines[2 * n - 1 + i], "line " + QByteArray::number(2 * n + i));
        }
    }
    NextFilm = 21;
    NextDescriptionRow = 21;
    NextDescriptionLine = 41;
    QDir().mkpath(folder + "/base");
    SaveCatalogue(folder);
    ResetCatalogue();
    TCatalogueBytes bytes;
    for (int i = 0; i < 3; ++i) {
        QFile file(folder + "/" + CatalogueFileNames[i]);
        if (file.open(QIODevice::ReadOnly))
            bytes.Files[i] = file.readAll();
    }
    return bytes;
}

TCatalogueBytes ReadCatalogue(const QString& folder) {
    TCatalogueBytes bytes;
    for (int i = 0; i < 3; ++i) {
        QFile file(folder + "/" + CatalogueFileNames[i]);
        bytes.Files[i] = file.open(QIODevice::ReadOnly) ? file.readAll() : "<missing>";
    }
    return bytes;
}

// A folder holding the old catalogue and nothing else.
void PlaceCatalogue(const QString& folder, const TCatalogueBytes& bytes) {
    QDir(folder).removeRecursively();
    QDir().mkpath(folder + "/base");
    for (int i = 0; i < 3; ++i) {
        QFile file(folder + "/" + CatalogueFileNames[i]);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes.Files[i]) != bytes.Files[i].size())
            throw std::runtime_error("cannot place the catalogue");
    }
}

struct TDriverRun {
    int Status = 0;
    QByteArray Output;
};

TDriverRun RunDriver(const QString& folder, const char* path, int call, bool after) {
    const QByteArray folderBytes = QFile::encodeName(folder);
    const QByteArray callText = QByteArray::number(call);
    const char* args[] = {ZARVESTA_SAVEKILL_DRIVER, folderBytes.constData(),    path,
                          callText.constData(),     after ? "after" : "before", nullptr};
    int channel[2];
    TDriverRun run;
    if (pipe(channel) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], 1);
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    pid_t child = -1;
    const int spawned =
        posix_spawn(&child, args[0], &actions, nullptr, const_cast<char* const*>(args), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(channel[1]);
    char chunk[64];
    for (ssize_t got; (got = read(channel[0], chunk, sizeof chunk)) > 0;)
        run.Output.append(chunk, got);
    close(channel[0]);
    if (spawned != 0)
        return run;
    waitpid(child, &run.Status, 0);
    return run;
}

// The used parts of the tables, as the files would hold them.
TCatalogueBytes UsedTables() {
    TCatalogueBytes bytes;
    bytes.Files[0] = QByteArray(reinterpret_cast<const char*>(&Films[1]),
                                (NextFilm - 1) * qsizetype(sizeof(TFilmRecord)));
    bytes.Files[1] = QByteArray(reinterpret_cast<const char*>(&DescriptionRows[1]),
                                (NextDescriptionRow - 1) * qsizetype(sizeof(TDescriptionRow)));
    bytes.Files[2] = QByteArray(reinterpret_cast<const char*>(&DescriptionLines[1]),
                                (NextDescriptionLine - 1) * qsizetype(sizeof(TDescriptionLine)));
    return bytes;
}

// One more film stored after the kill, saved and loaded again: "ok" or what went wrong.
QString StoreAndSaveAgain(const QString& folder) {
    AppendFilm("after the kill", "a line after the kill");
    const TCatalogueBytes stored = UsedTables();
    try {
        SaveCatalogue(folder);
        ResetCatalogue();
        LoadCatalogue(folder);
    } catch (const Exception& error) {
        return "the save after the kill: " + error.Message();
    }
    if (UsedTables() != stored || ReadCatalogue(folder) != stored)
        return QStringLiteral("the save after the kill lost something");
    return QStringLiteral("ok");
}

// What a kill at that point left: "old", "new", or what went wrong.
QString KillAndLoad(const QString& folder, const char* path, int call, bool after,
                    const TCatalogueBytes& old, const TCatalogueBytes& saved) {
    PlaceCatalogue(folder, old);
    const TDriverRun run = RunDriver(folder, path, call, after);
    if (!WIFSIGNALED(run.Status) || WTERMSIG(run.Status) != SIGKILL)
        return QStringLiteral("the driver was not killed");
    ResetCatalogue();
    try {
        LoadCatalogue(folder);
    } catch (const Exception& error) {
        return "the load: " + error.Message();
    }
    const TCatalogueBytes found = ReadCatalogue(folder);
    const QString state = found == old ? "old" : found == saved ? "new" : "a mix";
    if (state == "a mix" || UsedTables() != found)
        return "the load found " + state;
    const QStringList entries = FolderEntries(folder + "/base");
    if (entries != QStringList({"memos.dat", "recinds.dat", "records.dat"}))
        return "base holds " + entries.join(',');
    if (const QString again = StoreAndSaveAgain(folder); again != "ok")
        return state + ", then " + again;
    return state;
}

TEST(SaveKill, EveryKillPointLeavesTheOldOrTheNewCatalogue) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath("catalogue");
    const TCatalogueBytes old = OldCatalogue(root.filePath("template"));
    ASSERT_EQ(old.Files[0].size(), 20 * 712);

    for (const char* path : {"link", "nolink"}) {
        SCOPED_TRACE(path);
        // The save run through gives the new catalogue and the number of its calls.
        PlaceCatalogue(folder, old);
        const TDriverRun full = RunDriver(folder, path, 0, false);
        ASSERT_TRUE(WIFEXITED(full.Status) && WEXITSTATUS(full.Status) == 0);
        const int calls = full.Output.trimmed().toInt();
        ASSERT_GT(calls, 20);
        const TCatalogueBytes saved = ReadCatalogue(folder);
        ASSERT_EQ(saved.Files[0].size(), 21 * 712);
        ASSERT_EQ(FolderEntries(folder + "/base"),
                  QStringList({"memos.dat", "recinds.dat", "records.dat"}));

        int oldCount = 0;
        int newCount = 0;
        for (int call = 1; call <= calls; ++call) {
            for (const bool after : {false, true}) {
                const QString outcome = KillAndLoad(folder, path, call, after, old, saved);
                oldCount += outcome == "old";
                newCount += outcome == "new";
                EXPECT_TRUE(outcome == "old" || outcome == "new")
                    << "killed " << (after ? "after" : "before") << " call " << call << ": "
                    << outcome.toStdString();
            }
        }
        // Until the commit the old catalogue stands, after it the new one.
        EXPECT_GT(oldCount, 0);
        EXPECT_GT(newCount, 0);
        std::printf("[   NOTE   ] %s path: %d system calls, %d kill points (%d old, %d new)\n",
                    path, calls, 2 * calls, oldCount, newCount);
    }
    ResetCatalogue();
}

} // namespace
