// SPDX-License-Identifier: GPL-3.0-or-later
//
// A save killed at every instant: the driver is ended with SIGKILL just before
// and just after each system call of the save, on the path with links and on
// the path without. After each kill the next load must find exactly the old or
// exactly the new three files, and a further store and save must keep it all.
//
// The power cuts: at each of those instants the disk keeps only what the
// process had flushed (a file's bytes at its last fsync, a folder's names at
// its last fsync), or the names but not the bytes, or the bytes but not the
// names. Each such disk is written into a fresh folder and loaded there.

#include "store/cataloguefiles.h"

#include "store/catalogue.h"
#include "store/pendingposters.h"
#include "tests/store/storetestsupport.h"
#include "tests/support/foldersnapshot.h"
#include "toolkit/core/exception.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <optional>
#include <spawn.h>
#include <sys/stat.h>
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
    const auto held = std::make_unique<TCatalogue>();
    TCatalogue& catalogue = *held;
    for (std::uint16_t n = 1; n <= 20; ++n) {
        catalogue.Films[n].Number = n;
        AssignText(catalogue.Films[n].Title, "film " + QByteArray::number(n));
        AssignText(catalogue.Films[n].PosterName, "p" + QByteArray::number(n));
        catalogue.Films[n].DescriptionRow = n;
        for (int i = 0; i < 2; ++i) {
            catalogue.DescriptionRows[n].Lines[i] = static_cast<std::uint16_t>(2 * n - 1 + i);
            AssignText(catalogue.DescriptionLines[2 * n - 1 + i],
                       "line " + QByteArray::number(2 * n + i));
        }
    }
    catalogue.NextFilm = 21;
    catalogue.NextDescriptionRow = 21;
    catalogue.NextDescriptionLine = 41;
    QDir().mkpath(folder + "/base");
    SaveCatalogue(catalogue, folder);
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

// Where the catalogue files lie when they link out of the catalogue folder.
QString OutsideOf(const QString& folder) {
    return QFileInfo(folder).absolutePath() + "/outside";
}

// A folder holding the old catalogue and nothing else; `beyond`, its three
// files are links to files of that name in a folder beside the catalogue's.
void PlaceCatalogue(const QString& folder, const TCatalogueBytes& bytes, bool beyond = false) {
    QDir(folder).removeRecursively();
    QDir(OutsideOf(folder)).removeRecursively();
    QDir().mkpath(folder + "/base");
    if (beyond)
        QDir().mkpath(OutsideOf(folder));
    for (int i = 0; i < 3; ++i) {
        const QString path = folder + "/" + CatalogueFileNames[i];
        const QString written =
            beyond ? OutsideOf(folder) + "/" + QFileInfo(path).fileName() : path;
        QFile file(written);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes.Files[i]) != bytes.Files[i].size())
            throw std::runtime_error("cannot place the catalogue");
        if (beyond && !QFile::link(written, path))
            throw std::runtime_error("cannot link the catalogue");
    }
}

struct TDriverRun {
    int Status = 0;
    QByteArray Output;
};

// With a log folder the driver makes a poster too and logs its flushes there.
TDriverRun RunDriver(const QString& folder, const char* path, int call, bool after,
                     const QString& log = QString()) {
    const QByteArray folderBytes = QFile::encodeName(folder);
    const QByteArray callText = QByteArray::number(call);
    const QByteArray logBytes = QFile::encodeName(log);
    const char* args[] = {ZARVESTA_SAVEKILL_DRIVER,
                          folderBytes.constData(),
                          path,
                          callText.constData(),
                          after ? "after" : "before",
                          log.isEmpty() ? nullptr : logBytes.constData(),
                          nullptr};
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
TCatalogueBytes UsedTables(const TCatalogue& catalogue) {
    TCatalogueBytes bytes;
    bytes.Files[0] = QByteArray(reinterpret_cast<const char*>(&catalogue.Films[1]),
                                (catalogue.NextFilm - 1) * qsizetype(sizeof(TFilmRecord)));
    bytes.Files[1] =
        QByteArray(reinterpret_cast<const char*>(&catalogue.DescriptionRows[1]),
                   (catalogue.NextDescriptionRow - 1) * qsizetype(sizeof(TDescriptionRow)));
    bytes.Files[2] =
        QByteArray(reinterpret_cast<const char*>(&catalogue.DescriptionLines[1]),
                   (catalogue.NextDescriptionLine - 1) * qsizetype(sizeof(TDescriptionLine)));
    return bytes;
}

bool FollowEveryLink(const QString&, const QString&) {
    return true;
}

// One more film stored after the kill, saved and loaded again: "ok" or what went wrong.
QString StoreAndSaveAgain(TCatalogue& catalogue, const QString& folder) {
    AppendFilm(catalogue, "after the kill", "a line after the kill");
    const TCatalogueBytes stored = UsedTables(catalogue);
    try {
        SaveCatalogue(catalogue, folder, {}, {}, FollowEveryLink);
        catalogue.ResetTables();
        LoadCatalogue(catalogue, folder);
    } catch (const Exception& error) {
        return "the save after the kill: " + error.Message();
    }
    if (UsedTables(catalogue) != stored || ReadCatalogue(folder) != stored)
        return QStringLiteral("the save after the kill lost something");
    return QStringLiteral("ok");
}

// What a kill at that point left: "old", "new", or what went wrong.
QString KillAndLoad(TCatalogue& catalogue, const QString& folder, const char* path, int call,
                    bool after, const TCatalogueBytes& old, const TCatalogueBytes& saved) {
    PlaceCatalogue(folder, old);
    const TDriverRun run = RunDriver(folder, path, call, after);
    if (!WIFSIGNALED(run.Status) || WTERMSIG(run.Status) != SIGKILL)
        return QStringLiteral("the driver was not killed");
    catalogue.ResetTables();
    try {
        LoadCatalogue(catalogue, folder);
    } catch (const Exception& error) {
        return "the load: " + error.Message();
    }
    const TCatalogueBytes found = ReadCatalogue(folder);
    const QString state = found == old ? "old" : found == saved ? "new" : "a mix";
    if (state == "a mix" || UsedTables(catalogue) != found)
        return "the load found " + state;
    const QStringList entries = FolderEntries(folder + "/base");
    if (entries != QStringList({"memos.dat", "recinds.dat", "records.dat"}))
        return "base holds " + entries.join(',');
    if (const QString again = StoreAndSaveAgain(catalogue, folder); again != "ok")
        return state + ", then " + again;
    return state;
}

int OpeningsThatLeftASave = 0;

// Each sweep runs in parts side by side. A part takes every SweepParts-th
// system call from its own on, so that each part has calls from before the
// commit and after it; the parts together take every call once.
constexpr int SweepParts = 8;

class SaveKill : public ::testing::TestWithParam<int> {
protected:
    TCatalogue catalogue;
};

// The same beyond a link: after each kill an opening changes nothing outside
// the catalogue and reads what the next writer then makes, the old or the new
// catalogue, which that writer's recovery proves its own file by file: the
// window's Сохранить after the opening, or a tool's writer's load.
QString KillBeyondALinkAndLoad(TCatalogue& catalogue, const QString& folder, const char* path,
                               int call, bool after, const TCatalogueBytes& old,
                               const TCatalogueBytes& saved) {
    PlaceCatalogue(folder, old, true);
    const TDriverRun run = RunDriver(folder, path, call, after);
    if (!WIFSIGNALED(run.Status) || WTERMSIG(run.Status) != SIGKILL)
        return QStringLiteral("the driver was not killed");
    const TFolderSnapshot outside(OutsideOf(folder));
    catalogue.ResetTables();
    try {
        LoadCatalogue(catalogue, folder, TCatalogueAccess::ReadWrite, TCatalogueUse::Opening);
    } catch (const Exception& error) {
        return "the opening: " + error.Message();
    }
    if (const QStringList changed = TFolderSnapshot(OutsideOf(folder)).DifferencesFrom(outside);
        !changed.isEmpty())
        return "the opening changed " + changed.join(',');
    // A record the opening left in base is told of, with the files it left.
    const bool recordLeft = QFile::exists(folder + "/base/catalogue.saving") ||
                            QFile::exists(folder + "/base/catalogue.commit");
    const TRecoveryNotes& notes = CatalogueRecoveryNotes(catalogue);
    const bool toldLeft = notes.size() == 1 && notes[0].Kind == TRecoveryNote::TKind::SaveLeft &&
                          notes[0].Left.contains(notes[0].File);
    OpeningsThatLeftASave += recordLeft;
    if (recordLeft != toldLeft)
        return recordLeft ? QStringLiteral("the opening left a record untold")
                          : QStringLiteral("the opening told of a record it did not leave");
    const TCatalogueBytes opened = UsedTables(catalogue);
    const QString state = opened == old ? "old" : opened == saved ? "new" : "a mix";
    if (state == "a mix")
        return QStringLiteral("the opening read a mix");
    // Half the points go on as the window does, to its Сохранить on what the
    // opening showed; the others as a tool's writer does, to its load first.
    if (after) {
        catalogue.ResetTables();
        try {
            LoadCatalogue(catalogue, folder, TCatalogueAccess::ReadWrite, TCatalogueUse::Writing);
        } catch (const Exception& error) {
            return "the writer's load: " + error.Message();
        }
        if (UsedTables(catalogue) != opened || ReadCatalogue(folder) != opened)
            return QStringLiteral("the writer's load found another catalogue than the opening");
    }
    // Beyond the link the save's new files had no names before its record
    // named them by their identities: no kill leaves one there unproven.
    const QString again = StoreAndSaveAgain(catalogue, folder);
    const QStringList names({"memos.dat", "recinds.dat", "records.dat"});
    const QStringList left = FolderEntries(OutsideOf(folder));
    if (again != "ok")
        return state + ", then " + again + ", beside " + left.join(',');
    if (left != names || FolderEntries(folder + "/base") != names)
        return state + ", then " + left.join(',') + " outside, " +
               FolderEntries(folder + "/base").join(',') + " in base";
    return state;
}

TEST_P(SaveKill, EveryKillPointLeavesTheOldOrTheNewCatalogue) {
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
        for (int call = 1 + GetParam(); call <= calls; call += SweepParts) {
            for (const bool after : {false, true}) {
                const QString outcome =
                    KillAndLoad(catalogue, folder, path, call, after, old, saved);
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
        std::printf("[   NOTE   ] %s path: %d system calls, part %d of %d: %d kill points (%d "
                    "old, %d new)\n",
                    path, calls, GetParam() + 1, SweepParts, oldCount + newCount, oldCount,
                    newCount);
    }
}

TEST_P(SaveKill, BeyondALinkEveryKillPointIsFinishedOrUndoneByTheNextWriter) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath("catalogue");
    const TCatalogueBytes old = OldCatalogue(root.filePath("template"));
    for (const char* path : {"link", "nolink"}) {
        SCOPED_TRACE(path);
        PlaceCatalogue(folder, old, true);
        const TDriverRun full = RunDriver(folder, path, 0, false);
        ASSERT_TRUE(WIFEXITED(full.Status) && WEXITSTATUS(full.Status) == 0);
        const int calls = full.Output.trimmed().toInt();
        const TCatalogueBytes saved = ReadCatalogue(folder);
        ASSERT_EQ(saved.Files[0].size(), 21 * 712);
        ASSERT_TRUE(QFileInfo(folder + "/base/records.dat").isSymLink());

        std::map<QString, int> tally;
        OpeningsThatLeftASave = 0;
        for (int call = 1 + GetParam(); call <= calls; call += SweepParts) {
            for (const bool after : {false, true}) {
                const QString outcome =
                    KillBeyondALinkAndLoad(catalogue, folder, path, call, after, old, saved);
                ++tally[outcome];
                EXPECT_TRUE(outcome == "old" || outcome == "new")
                    << "killed " << (after ? "after" : "before") << " call " << call << ": "
                    << outcome.toStdString();
            }
        }
        EXPECT_GT(tally["old"], 0);
        EXPECT_GT(tally["new"], 0);
        // Between its record and its end the save is left by the opening.
        EXPECT_GT(OpeningsThatLeftASave, 0);
        std::printf("[   NOTE   ] beyond a link, %s path: %d system calls, part %d of %d: %d kill "
                    "points (%d old, %d new; %d left by the opening for the writer)\n",
                    path, calls, GetParam() + 1, SweepParts, tally["old"] + tally["new"],
                    tally["old"], tally["new"], OpeningsThatLeftASave);
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, SaveKill, ::testing::Range(0, SweepParts));

// --- power cuts ---

// The two folders of a catalogue that hold files.
const char* const DiskFolders[] = {"base", "base/posters"};

// A disk: each folder's file names with their inodes, and each inode's bytes.
struct TDisk {
    std::map<QString, std::map<QString, ino_t>> Names;
    std::map<ino_t, QByteArray> Bytes;
};

// The files of the catalogue folder as they are now.
TDisk ReadDisk(const QString& folder) {
    TDisk disk;
    for (const char* relative : DiskFolders) {
        std::map<QString, ino_t>& names = disk.Names[relative];
        const QString path = folder + "/" + relative;
        for (const QString& name :
             QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            struct stat info {};
            if (lstat(QFile::encodeName(path + "/" + name).constData(), &info) != 0 ||
                !S_ISREG(info.st_mode))
                continue;
            names[name] = info.st_ino;
            QFile file(path + "/" + name);
            disk.Bytes[info.st_ino] = file.open(QIODevice::ReadOnly) ? file.readAll() : "";
        }
    }
    return disk;
}

// The disk that the driver's logged flushes made of the placed one.
TDisk FlushedDisk(const QString& folder, const QString& log, TDisk disk) {
    QFile events(log + "/events");
    if (!events.open(QIODevice::ReadOnly))
        return disk;
    const QString prefix = QFileInfo(folder).canonicalFilePath() + "/";
    for (const QByteArray& line : events.readAll().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 3 && words[0] == "F") {
            QFile copy(log + "/" + QString::fromLatin1(words[2]));
            disk.Bytes[words[1].toULongLong()] =
                copy.open(QIODevice::ReadOnly) ? copy.readAll() : "";
        } else if (words.size() >= 2 && words[0] == "D") {
            const QString relative = QFile::decodeName(words[1]).mid(prefix.size());
            if (!disk.Names.contains(relative))
                continue;
            std::map<QString, ino_t>& names = disk.Names[relative];
            names.clear();
            for (qsizetype i = 2; i + 1 < words.size(); i += 2)
                names[QFile::decodeName(words[i])] = words[i + 1].toULongLong();
        }
    }
    return disk;
}

// What a power cut leaves: the names as flushed or as they were, and each named
// file's bytes as flushed or as they were (a file removed by then keeps what was
// flushed); bytes never flushed are lost.
TDisk DiskAfterCut(const TDisk& flushed, const TDisk& real, bool namesReached, bool bytesReached) {
    TDisk disk;
    disk.Names = namesReached ? real.Names : flushed.Names;
    for (const auto& [relative, names] : disk.Names) {
        for (const auto& [name, inode] : names) {
            const auto& source =
                bytesReached && real.Bytes.contains(inode) ? real.Bytes : flushed.Bytes;
            const auto bytes = source.find(inode);
            disk.Bytes[inode] = bytes == source.end() ? QByteArray() : bytes->second;
        }
    }
    return disk;
}

// Writes the disk into an empty folder; names of one inode become links of one file.
void WriteDisk(const QString& folder, const TDisk& disk) {
    QDir(folder).removeRecursively();
    std::map<ino_t, QByteArray> written;
    for (const char* relative : DiskFolders) {
        QDir().mkpath(folder + "/" + relative);
        for (const auto& [name, inode] : disk.Names.at(relative)) {
            const QByteArray path = QFile::encodeName(folder + "/" + relative + "/" + name);
            if (const auto first = written.find(inode); first != written.end()) {
                if (link(first->second.constData(), path.constData()) != 0)
                    throw std::runtime_error("cannot link " + path.toStdString());
                continue;
            }
            QFile file(QFile::decodeName(path));
            const QByteArray& bytes = disk.Bytes.at(inode);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                throw std::runtime_error("cannot write " + path.toStdString());
            written[inode] = path;
        }
    }
}

// Every file's bytes by its name (the lock file aside), to see that a refusal changed nothing.
std::map<QString, QByteArray> FolderBytes(const QString& folder) {
    std::map<QString, QByteArray> files;
    for (const char* relative : DiskFolders) {
        for (const QString& name : FolderEntries(folder + "/" + relative)) {
            QFile file(folder + "/" + relative + "/" + name);
            files[QString(relative) + "/" + name] =
                file.open(QIODevice::ReadOnly) ? file.readAll() : "<folder>";
        }
    }
    return files;
}

// The poster rule of the catalogue: "base/posters/NAME.jpg".
std::optional<QString> PosterFileOf(QByteArrayView name, const QString& folder) {
    return folder + "/base/posters/" + QString::fromLatin1(name) + ".jpg";
}

// What lies beside the catalogue after a load: the poster of the new catalogue
// alone, none of the old, and no note of posters pending.
QString LeftBeside(const QString& folder, const QString& state) {
    const QStringList posters = FolderEntries(folder + "/base/posters");
    const QStringList expected = state == "new" ? QStringList({"newposter.jpg"}) : QStringList();
    if (posters != expected)
        return state + ", with the posters " + posters.join(',');
    const QStringList base = FolderEntries(folder + "/base");
    if (base.contains("posters.pending") || base.contains("posters.pending.new"))
        return state + ", with base holding " + base.join(',');
    return QString();
}

QByteArray NewPoster(const QString& folder) {
    QFile file(folder + "/base/posters/newposter.jpg");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : "<missing>";
}

struct TSaved {
    TCatalogueBytes Old;
    TCatalogueBytes New;
    QByteArray Poster;
};

// What the load of a folder after a cut found: "old", "new", "refused" or what went wrong.
QString LoadAfterCut(TCatalogue& catalogue, const QString& folder, const TSaved& saved) {
    const std::map<QString, QByteArray> before = FolderBytes(folder);
    catalogue.ResetTables();
    try {
        LoadCatalogue(catalogue, folder);
    } catch (const Exception& error) {
        if (FolderBytes(folder) != before)
            return "a refusal that changed files: " + error.Message();
        return QStringLiteral("refused");
    }
    const TCatalogueBytes found = ReadCatalogue(folder);
    const QString state = found == saved.Old ? "old" : found == saved.New ? "new" : "a mix";
    if (state == "a mix" || UsedTables(catalogue) != found)
        return "the load found " + state;
    if (state == "new" && NewPoster(folder) != saved.Poster)
        return "new, with a poster of " + QString::number(NewPoster(folder).size()) + " bytes";
    if (const QString left = LeftBeside(folder, state); !left.isEmpty())
        return left;
    if (const QString again = StoreAndSaveAgain(catalogue, folder); again != "ok")
        return state + ", then " + again;
    return state;
}

// The old catalogue with an empty poster folder, and the disk it is on.
TDisk PlaceForPowerCut(const QString& folder, const TCatalogueBytes& old) {
    PlaceCatalogue(folder, old);
    QDir().mkpath(folder + "/base/posters");
    return ReadDisk(folder);
}

struct TCutKind {
    const char* Name;
    bool NamesReached;
    bool BytesReached;
};

const TCutKind CutKinds[] = {
    {"only what was flushed", false, false},
    {"names but not bytes", true, false},
    {"bytes but not names", false, true},
    {"names and bytes (a kill)", true, true},
};

using TTally = std::map<QString, std::map<QString, int>>;

// One kill of the driver, and the load after each kind of power cut at that instant.
void CutAt(TCatalogue& catalogue, const QString& root, const char* path, int call, bool after,
           const TSaved& saved, TTally& tally) {
    const QString folder = root + "/catalogue";
    const QString log = root + "/log";
    const TDisk placed = PlaceForPowerCut(folder, saved.Old);
    QDir(log).removeRecursively();
    QDir().mkpath(log);
    // The placed files stay open, so that no file of the save gets one of their inodes.
    std::vector<int> held;
    for (const auto& [relative, names] : placed.Names)
        for (const auto& [name, inode] : names)
            held.push_back(open(QFile::encodeName(folder + "/" + relative + "/" + name), O_RDONLY));
    const TDriverRun run = RunDriver(folder, path, call, after, log);
    const TDisk real = ReadDisk(folder);
    const TDisk flushed = FlushedDisk(folder, log, placed);
    for (const int fd : held)
        close(fd);
    ASSERT_TRUE(WIFSIGNALED(run.Status) && WTERMSIG(run.Status) == SIGKILL);
    for (const TCutKind& kind : CutKinds) {
        WriteDisk(root + "/replay",
                  DiskAfterCut(flushed, real, kind.NamesReached, kind.BytesReached));
        const QString outcome = LoadAfterCut(catalogue, root + "/replay", saved);
        ++tally[kind.Name][outcome];
        EXPECT_TRUE(outcome == "old" || outcome == "new" || outcome == "refused")
            << kind.Name << ", cut " << (after ? "after" : "before") << " call " << call << ": "
            << outcome.toStdString();
    }
}

class PowerCut : public ::testing::TestWithParam<int> {
protected:
    TCatalogue catalogue;
};

TEST_P(PowerCut, EveryCutLeavesTheOldOrTheNewCatalogueWithItsPosterWhole) {
    // The old catalogue keeps no poster of the save cut off.
    SetPosterFileRule(catalogue, PosterFileOf);
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath("catalogue");
    TSaved saved;
    saved.Old = OldCatalogue(root.filePath("template"));
    for (const char* path : {"link", "nolink"}) {
        SCOPED_TRACE(path);
        PlaceForPowerCut(folder, saved.Old);
        QDir().mkpath(root.filePath("log"));
        const TDriverRun full = RunDriver(folder, path, 0, false, root.filePath("log"));
        ASSERT_TRUE(WIFEXITED(full.Status) && WEXITSTATUS(full.Status) == 0);
        const QList<QByteArray> lines = full.Output.trimmed().split('\n');
        const int calls = lines[0].toInt();
        const QList<QByteArray> poster = lines.value(1).split(' ');
        ASSERT_EQ(poster.size(), 3) << full.Output.toStdString();
        const int posterFirst = poster[1].toInt();
        const int posterLast = poster[2].toInt();
        ASSERT_TRUE(posterFirst > 0 && posterFirst <= posterLast && posterLast < calls);
        saved.New = ReadCatalogue(folder);
        saved.Poster = NewPoster(folder);
        ASSERT_EQ(saved.New.Files[0].size(), 21 * 712);
        ASSERT_TRUE(saved.Poster.startsWith("\xFF\xD8")) << saved.Poster.size();

        TTally tally;
        TTally posterTally;
        int posterCuts = 0;
        for (int call = 1 + GetParam(); call <= calls; call += SweepParts) {
            const bool inPoster = call >= posterFirst && call <= posterLast;
            posterCuts += inPoster ? 2 : 0;
            for (const bool after : {false, true})
                CutAt(catalogue, root.path(), path, call, after, saved,
                      inPoster ? posterTally : tally);
        }
        for (const TCutKind& kind : CutKinds) {
            // A cut while the poster is made (its note, its file made and not
            // yet written, written and not yet flushed) leaves the old
            // catalogue, and the load takes the poster away.
            EXPECT_EQ(posterTally[kind.Name]["old"], posterCuts) << kind.Name;
            for (const auto& [outcome, count] : posterTally[kind.Name])
                tally[kind.Name][outcome] += count;
            // Until the commit the old catalogue stands; once the save is done, the new one.
            EXPECT_GT(tally[kind.Name]["old"], 0) << kind.Name;
            EXPECT_GT(tally[kind.Name]["new"], 0) << kind.Name;
            int cuts = 0;
            for (const auto& [outcome, count] : tally[kind.Name])
                cuts += count;
            std::printf("[   NOTE   ] %s path, %s, part %d of %d: %d cuts (%d old, %d new, %d "
                        "refused), %d of them while the poster is made (calls %d to %d)\n",
                        path, kind.Name, GetParam() + 1, SweepParts, cuts, tally[kind.Name]["old"],
                        tally[kind.Name]["new"], tally[kind.Name]["refused"], posterCuts,
                        posterFirst, posterLast);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, PowerCut, ::testing::Range(0, SweepParts));

} // namespace
