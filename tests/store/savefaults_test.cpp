// SPDX-License-Identifier: GPL-3.0-or-later
// Saves that meet real faults of the file system: a disk that fills up at each
// of the three files in turn, no room for one more file, the base folder gone
// between the load and the save, a temporary file that cannot be created, and
// a save after a load that stopped part-way. Every failed save leaves the old
// catalogue files byte for byte as they were, and no file of its own.

#include "store/cataloguefiles.h"

#include "store/catalogue.h"
#include "store/filmstore.h"
#include "tests/store/storetestsupport.h"
#include "tests/support/filehandles.h"
#include "tests/support/workfolder.h"
#include "toolkit/core/exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#ifndef _WIN32
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

const char* const CatalogueFileNames[] = {"base/records.dat", "base/recinds.dat", "base/memos.dat"};
const QStringList CatalogueEntries = {"memos.dat", "recinds.dat", "records.dat"};

// The old catalogue: 3 films, 5 rows and 7 lines in patterned bytes.
QByteArray OldFile(int index) {
    static const int sizes[] = {712, 64, 81};
    static const int counts[] = {3, 5, 7};
    return PatternEntries(sizes[index], counts[index], 100 * index);
}

void WriteOldCatalogue() {
    for (int i = 0; i < 3; ++i) {
        QFile file(CatalogueFileNames[i]);
        if (!file.open(QIODevice::WriteOnly) || file.write(OldFile(i)) != OldFile(i).size())
            throw std::runtime_error("cannot write the old catalogue");
    }
}

QByteArray ReadWhole(const char* path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// "old kept" when every catalogue file holds its old bytes and "base" holds
// nothing else (beside the names in `expected`), else what differs.
QString OldCatalogueState(const QStringList& expected = CatalogueEntries) {
    QStringList differences;
    for (int i = 0; i < 3; ++i) {
        if (ReadWhole(CatalogueFileNames[i]) != OldFile(i))
            differences << QStringLiteral("%1 changed").arg(CatalogueFileNames[i]);
    }
    const QStringList entries = FolderEntries("base");
    if (entries != expected)
        differences << QStringLiteral("base holds ") + entries.join(',');
    return differences.isEmpty() ? QStringLiteral("old kept") : differences.join("; ");
}

#ifndef _WIN32
// How far a save grows one table past the old catalogue.
enum class TGrown { Films, Rows, Lines };

// Fills the chosen table to its capacity with patterned entries.
void GrowTable(TCatalogue& catalogue, TGrown grown) {
    switch (grown) {
    case TGrown::Films:
        for (int k = catalogue.NextFilm; k <= MaxFilms; ++k)
            std::memcpy(&catalogue.Films[k], PatternBytes(712, k).constData(), 712);
        catalogue.NextFilm = MaxFilms + 1;
        break;
    case TGrown::Rows:
        for (int k = catalogue.NextDescriptionRow; k <= MaxDescriptionRows; ++k)
            std::memcpy(&catalogue.DescriptionRows[k], PatternBytes(64, k).constData(), 64);
        catalogue.NextDescriptionRow = MaxDescriptionRows + 1;
        break;
    case TGrown::Lines:
        for (int k = catalogue.NextDescriptionLine; k <= MaxDescriptionLines; ++k)
            std::memcpy(&catalogue.DescriptionLines[k], PatternBytes(81, k).constData(), 81);
        catalogue.NextDescriptionLine = MaxDescriptionLines + 1;
        break;
    }
}

// Where the save runs out of room.
enum class TFullDisk {
    Tmpfs,    // a small memory file system, mounted in a private mount namespace
    FileSize, // a file size limit on the process: no privileges needed
};

// Gives the working folder's "base" a tmpfs of `size` bytes and `inodes` inodes
// (its root folder counts as one) that only this process sees. Returns an
// empty text, or why it cannot be had.
QString MountSmallBase(const char* size, int inodes) {
    if (unshare(CLONE_NEWNS) != 0)
        return QStringLiteral("unshare: %1").arg(std::strerror(errno));
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return QStringLiteral("private mounts: %1").arg(std::strerror(errno));
    const QByteArray options =
        QByteArray("size=") + size + ",nr_inodes=" + QByteArray::number(inodes) + ",mode=0755";
    const QByteArray base = QFile::encodeName(QDir::current().absoluteFilePath("base"));
    if (mount("tmpfs", base.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0)
        return QStringLiteral("tmpfs: %1").arg(std::strerror(errno));
    return {};
}

// Whether this process may mount a file system of its own; tried once in a
// child, and reported once when it may not.
TFullDisk AvailableFullDisk() {
    static const TFullDisk kind = [] {
        const QString why = RunInChild(
            [] {
                const QString failure = MountSmallBase("64k", 16);
                return failure.isEmpty() ? QStringLiteral("ok") : failure;
            },
            false);
        if (why == "ok")
            return TFullDisk::Tmpfs;
        std::printf("[   NOTE   ] no private tmpfs (%s): a full disk is stood in for by a "
                    "file size limit, and the case of no room for a new file is skipped\n",
                    qPrintable(why));
        return TFullDisk::FileSize;
    }();
    return kind;
}

// A file size limit below every grown table; a write past it fails with EFBIG.
void LimitFileSize() {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{16 * 1024, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
}
#endif

class SaveFaults : public ::testing::Test {
protected:
    void SetUp() override { work.MakeFolder("base"); }

    // For each case of a loop: a base folder that holds the old catalogue and
    // nothing else.
    void WriteOldCatalogueAfresh() {
        QDir("base").removeRecursively();
        work.MakeFolder("base");
        WriteOldCatalogue();
    }

    WorkFolder work;
    TCatalogue catalogue;
};

// --- a disk that fills up ---

TEST_F(SaveFaults, FullDiskAtEachFileKeepsTheOldCatalogue) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no private tmpfs and no file size limit";
#else
    const TFullDisk disk = AvailableFullDisk();
    const struct {
        const char* name;
        TGrown grown;
    } cases[] = {
        {"the films file does not fit", TGrown::Films},
        {"the rows file does not fit", TGrown::Rows},
        {"the lines file does not fit", TGrown::Lines},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString outcome = RunInChild(
            [this, &c, disk] {
                if (disk == TFullDisk::Tmpfs) {
                    // 16 pages: the old files take 3, the grown table needs more
                    // than what is left once the files before it are written.
                    if (const QString failure = MountSmallBase("64k", 64); !failure.isEmpty())
                        return failure;
                }
                WriteOldCatalogue();
                if (const QString loaded = Outcome([this] { LoadCatalogue(catalogue); });
                    loaded != "ok")
                    return "load: " + loaded;
                if (disk == TFullDisk::FileSize)
                    LimitFileSize();
                GrowTable(catalogue, c.grown);
                const QString saved = Outcome([this] { SaveCatalogue(catalogue); });
                const QString state = OldCatalogueState();
                // With the table back to its old size the save fits, and the
                // failed one left nothing in its way.
                catalogue.ResetTables();
                LoadCatalogue(catalogue);
                AssignText(catalogue.Films[1].Title, "changed");
                const QString retried = Outcome([this] { SaveCatalogue(catalogue); });
                const bool retryWritten =
                    ReadWhole("base/records.dat").mid(4, 8) == QByteArray("\x07"
                                                                          "changed");
                return saved + " | " + state + " | retry " + retried +
                       (retryWritten ? "" : " but not written") + " | " +
                       FolderEntries("base").join(',');
            },
            false);
        EXPECT_EQ(outcome, "101: Disk full | old kept | retry ok | "
                           "memos.dat,recinds.dat,records.dat");
    }
#endif
}

TEST_F(SaveFaults, NoRoomForANewFileKeepsTheOldCatalogue) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no private tmpfs";
#else
    if (AvailableFullDisk() != TFullDisk::Tmpfs)
        GTEST_SKIP() << "needs a private tmpfs (root)";
    // Inodes for the root folder and the three old files only: the first
    // temporary file cannot be created.
    const QString outcome = RunInChild(
        [this] {
            if (const QString failure = MountSmallBase("1m", 4); !failure.isEmpty())
                return failure;
            WriteOldCatalogue();
            if (const QString loaded = Outcome([this] { LoadCatalogue(catalogue); });
                loaded != "ok")
                return "load: " + loaded;
            AssignText(catalogue.Films[2].Title, "changed");
            const QString saved = Outcome([this] { SaveCatalogue(catalogue); });
            return saved + " | " + OldCatalogueState();
        },
        false);
    EXPECT_EQ(outcome, "101: Disk full | old kept");
#endif
}

// --- the folder and the temporary files ---

TEST_F(SaveFaults, BaseFolderRemovedAfterTheLoad) {
    WriteOldCatalogue();
    ASSERT_EQ(Outcome([this] { LoadCatalogue(catalogue); }), "ok");
    AssignText(catalogue.Films[1].Title, "changed");
    ASSERT_TRUE(QDir("base").removeRecursively());
    EXPECT_EQ(Outcome([this] { SaveCatalogue(catalogue); }), "3: Invalid filename");
    EXPECT_FALSE(QFile::exists("base")) << "the folder is not made again";
    EXPECT_TRUE(FolderEntries(".").isEmpty());

    // A file where the folder was is no folder either, and it is left alone.
    work.WriteFile("base", "someone else's file");
    EXPECT_EQ(Outcome([this] { SaveCatalogue(catalogue); }), "3: Invalid filename");
    EXPECT_EQ(work.ReadFile("base"), "someone else's file");
    EXPECT_EQ(FolderEntries("."), QStringList{"base"});
}

TEST_F(SaveFaults, TemporaryFileThatCannotBeCreated) {
    // A folder in the way of each temporary file in turn.
    for (const char* temporary :
         {"base/records.dat.tmp", "base/recinds.dat.tmp", "base/memos.dat.tmp"}) {
        SCOPED_TRACE(temporary);
        WriteOldCatalogueAfresh();
        catalogue.ResetTables();
        ASSERT_EQ(Outcome([this] { LoadCatalogue(catalogue); }), "ok");
        AssignText(catalogue.Films[1].Title, "changed");
        AssignText(catalogue.DescriptionLines[1], "changed");
        work.MakeFolder(temporary);
        EXPECT_EQ(Outcome([this] { SaveCatalogue(catalogue); }), "5: File access denied");
        QStringList expected = CatalogueEntries;
        expected << QFileInfo(temporary).fileName();
        expected.sort();
        EXPECT_EQ(OldCatalogueState(expected), "old kept");
        EXPECT_TRUE(QDir(temporary).isEmpty()) << "the folder in the way is not touched";
    }
}

TEST_F(SaveFaults, LeftoverTemporaryLinkIsNotWrittenThrough) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need a privilege on Windows";
#else
    // A catalogue folder from elsewhere may hold links at the temporary names;
    // the save must not write the tables into the files they point at.
    work.WriteFile("elsewhere/records", "not a catalogue file");
    work.WriteFile("elsewhere/memos", "nor this one");
    WriteOldCatalogue();
    ASSERT_TRUE(QFile::link("../elsewhere/records", "base/records.dat.tmp"));
    ASSERT_TRUE(QFile::link("../elsewhere/memos", "base/memos.dat.tmp"));
    ASSERT_TRUE(QFile::link("../elsewhere/missing", "base/recinds.dat.tmp"));
    ASSERT_EQ(Outcome([this] { LoadCatalogue(catalogue); }), "ok");
    AssignText(catalogue.Films[1].Title, "changed");
    const QByteArray films =
        QByteArray(reinterpret_cast<const char*>(&catalogue.Films[1]), 3 * 712);
    EXPECT_EQ(Outcome([this] { SaveCatalogue(catalogue); }), "ok");
    EXPECT_EQ(work.ReadFile("elsewhere/records"), "not a catalogue file");
    EXPECT_EQ(work.ReadFile("elsewhere/memos"), "nor this one");
    EXPECT_FALSE(QFile::exists("elsewhere/missing"));
    EXPECT_FALSE(QFileInfo("base/records.dat").isSymLink());
    EXPECT_EQ(ReadWhole("base/records.dat"), films);
    EXPECT_EQ(ReadWhole("base/memos.dat"), OldFile(2));
    EXPECT_EQ(FolderEntries("base"), CatalogueEntries);
#endif
}

// --- owners, links and files that are no plain files ---

#ifndef _WIN32
struct TOwner {
    uid_t User;
    gid_t Group;
    mode_t Mode;
};

TOwner OwnerOf(const char* path) {
    struct stat info {};
    if (lstat(path, &info) != 0)
        return {0, 0, 0};
    return {info.st_uid, info.st_gid, info.st_mode & 07777};
}

bool operator==(const TOwner& a, const TOwner& b) {
    return a.User == b.User && a.Group == b.Group && a.Mode == b.Mode;
}

void PrintTo(const TOwner& owner, std::ostream* out) {
    *out << owner.User << ':' << owner.Group << ' ' << std::oct << owner.Mode << std::dec;
}

constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;
#endif

TEST_F(SaveFaults, RootSavingKeepsEachFilesOwnerAndGroup) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no POSIX owners";
#else
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give files to other users";
    WriteOldCatalogue();
    const TOwner owners[] = {{Nobody, NoGroup, 0644}, {0, NoGroup, 0640}, {1234, 5678, 02664}};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(chown(CatalogueFileNames[i], owners[i].User, owners[i].Group), 0);
        ASSERT_EQ(chmod(CatalogueFileNames[i], owners[i].Mode), 0);
    }
    ASSERT_EQ(Outcome([this] { LoadCatalogue(catalogue); }), "ok");
    AssignText(catalogue.Films[1].Title, "changed");
    AssignText(catalogue.DescriptionLines[1], "changed");
    ASSERT_EQ(Outcome([this] { SaveCatalogue(catalogue); }), "ok");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(OwnerOf(CatalogueFileNames[i]), owners[i]) << CatalogueFileNames[i];
    EXPECT_EQ(ReadWhole("base/records.dat").mid(4, 8), QByteArray("\x07"
                                                                  "changed"));
#endif
}

TEST_F(SaveFaults, AFileThisUserMayNotGiveAwayIsNotReplaced) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no POSIX owners";
#else
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make files of another user";
    const struct {
        const char* name;
        int file;
        uid_t user;
        gid_t group;
        QString outcome;
    } cases[] = {
        {"all files the user's own", 0, Nobody, NoGroup, "ok"},
        {"another user's film file, writable by all", 0, 0, 0, "5: File access denied"},
        {"the user's own line file in a group the user is not in", 2, Nobody, 0,
         "5: File access denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteOldCatalogueAfresh();
        chmod(QFile::encodeName(work.Path()).constData(), 0755);
        chmod("base", 0777);
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(chmod(CatalogueFileNames[i], 0666), 0);
            ASSERT_EQ(chown(CatalogueFileNames[i], Nobody, NoGroup), 0);
        }
        ASSERT_EQ(chown(CatalogueFileNames[c.file], c.user, c.group), 0);
        const TOwner before = OwnerOf(CatalogueFileNames[c.file]);
        const QString outcome = RunInChild(
            [this] {
                if (const QString loaded = Outcome([this] { LoadCatalogue(catalogue); });
                    loaded != "ok")
                    return "load: " + loaded;
                AssignText(catalogue.Films[1].Title, "changed");
                return Outcome([this] { SaveCatalogue(catalogue); });
            },
            true);
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(OwnerOf(CatalogueFileNames[c.file]), before);
        if (c.outcome != "ok") {
            EXPECT_EQ(OldCatalogueState(), "old kept");
        } else {
            EXPECT_EQ(FolderEntries("base"), CatalogueEntries);
        }
    }
#endif
}

TEST_F(SaveFaults, ALinkedCatalogueFileIsReplacedAtItsTarget) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need a privilege on Windows";
#else
    // The films file links to a file elsewhere; the lines file through a chain
    // of two links, the second one absolute.
    WriteOldCatalogue();
    work.MakeFolder("elsewhere");
    ASSERT_TRUE(QFile::rename("base/records.dat", "elsewhere/films.dat"));
    ASSERT_TRUE(QFile::rename("base/memos.dat", "elsewhere/lines.dat"));
    ASSERT_EQ(symlink("../elsewhere/films.dat", "base/records.dat"), 0);
    const QByteArray lines = QFile::encodeName(work.FilePath("elsewhere/lines.dat"));
    ASSERT_EQ(symlink(lines.constData(), "base/lines-link"), 0);
    ASSERT_EQ(symlink("lines-link", "base/memos.dat"), 0);
    ASSERT_EQ(Outcome([this] { LoadCatalogue(catalogue); }), "ok");
    ASSERT_EQ(Counters(catalogue), "4 6 8");
    AssignText(catalogue.Films[2].Title, "changed");
    AssignText(catalogue.DescriptionLines[7], "changed");
    const QByteArray films =
        QByteArray(reinterpret_cast<const char*>(&catalogue.Films[1]), 3 * 712);
    const QByteArray lineBytes =
        QByteArray(reinterpret_cast<const char*>(&catalogue.DescriptionLines[1]), 7 * 81);
    ASSERT_EQ(Outcome([this] { SaveCatalogue(catalogue); }), "ok");

    EXPECT_EQ(QFileInfo("base/records.dat").symLinkTarget(), work.FilePath("elsewhere/films.dat"));
    EXPECT_TRUE(QFileInfo("base/memos.dat").isSymLink());
    EXPECT_TRUE(QFileInfo("base/lines-link").isSymLink());
    EXPECT_EQ(ReadWhole("elsewhere/films.dat"), films);
    EXPECT_EQ(ReadWhole("elsewhere/lines.dat"), lineBytes);
    EXPECT_EQ(ReadWhole("base/recinds.dat"), OldFile(1));
    EXPECT_EQ(FolderEntries("elsewhere"), QStringList({"films.dat", "lines.dat"}));
    EXPECT_EQ(FolderEntries("base"),
              QStringList({"lines-link", "memos.dat", "recinds.dat", "records.dat"}));
#endif
}

TEST_F(SaveFaults, NoPlainFileInACatalogueFilesPlaceFailsTheSaveAtOnce) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no FIFOs, devices or sockets in folders";
#else
    const struct {
        const char* name;
        int file;
    } cases[] = {{"a FIFO", 1}, {"a device", 2}, {"a socket", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteOldCatalogueAfresh();
        catalogue.ResetTables();
        ASSERT_EQ(Outcome([this] { LoadCatalogue(catalogue); }), "ok");
        AssignText(catalogue.Films[1].Title, "changed");
        const char* path = CatalogueFileNames[c.file];
        QFile::remove(path);
        int socketFd = -1;
        if (c.file == 1) {
            ASSERT_EQ(mkfifo(path, 0644), 0);
        } else if (c.file == 2) {
            ASSERT_EQ(symlink("/dev/null", path), 0);
        } else {
            socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strcpy(address.sun_path, path);
            ASSERT_EQ(bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        }
        // Ends the test process should the save wait for a reader. The device
        // lies outside the catalogue: the save may follow the link there.
        alarm(60);
        const QString saved = Outcome([this] {
            SaveCatalogue(catalogue, {}, {}, {},
                          [](const QString&, const QString&) { return true; });
        });
        alarm(0);
        if (socketFd >= 0)
            close(socketFd);
        EXPECT_EQ(saved, "5: File access denied");
        struct stat info {};
        ASSERT_EQ(stat(path, &info), 0);
        EXPECT_FALSE(S_ISREG(info.st_mode));
        for (int i = 0; i < 3; ++i) {
            if (i != c.file) {
                EXPECT_EQ(ReadWhole(CatalogueFileNames[i]), OldFile(i)) << CatalogueFileNames[i];
            }
        }
        EXPECT_EQ(FolderEntries("base"), CatalogueEntries);
    }
#endif
}

// --- a save after a load that failed ---

// The outcome of a save as "ok", "<code>: <message>" or the text of a refusal.
QString SaveOutcome(TCatalogue& catalogue) {
    try {
        return Outcome([&catalogue] { SaveCatalogue(catalogue); });
    } catch (const Exception& error) {
        return "refused: " + error.Message();
    }
}

const QString kRefusal = QStringLiteral("refused: Каталог загружен не полностью: сохранение "
                                        "отменено, чтобы не потерять непрочитанные записи");

TEST_F(SaveFaults, SaveAfterAFailedLoadIsRefused) {
    if (!CanUseUpFileHandles)
        GTEST_SKIP() << "no limit of open files to be used up on Windows";
    WriteOldCatalogue();
    {
        // No file handle is free at start-up: nothing is read at all.
        NoFreeFileHandles exhausted;
        ASSERT_EQ(Outcome([this] { LoadCatalogue(catalogue); }), "4: Too many open files");
    }
    ASSERT_EQ(Counters(catalogue), "1 1 1");
    EXPECT_TRUE(catalogue.CatalogueLoadFailed);
    // The author stores a film into what looks like an empty catalogue and saves:
    // written, it would replace three films with one and empty the other files.
    AssignText(catalogue.Films[1].Title, "stored after the failure");
    catalogue.NextFilm = 2;
    EXPECT_EQ(SaveOutcome(catalogue), kRefusal);
    EXPECT_EQ(OldCatalogueState(), "old kept");

    // Once a load reads every file, saving works again.
    ASSERT_EQ(Outcome([this] { LoadCatalogue(catalogue); }), "ok");
    EXPECT_FALSE(catalogue.CatalogueLoadFailed);
    EXPECT_EQ(SaveOutcome(catalogue), "ok");
    EXPECT_EQ(OldCatalogueState(), "old kept");
}

TEST_F(SaveFaults, SaveAfterALoadThatStoppedAtALaterFileIsRefused) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no /proc/self/mem whose read fails, and no fork";
#endif
    // The lines file fails to read (EIO): films and rows are in the tables,
    // the lines are not.
    WriteOldCatalogue();
    QFile::remove("base/memos.dat");
    ASSERT_TRUE(QFile::link("/proc/self/mem", "base/memos.dat"));
    const QString outcome = RunInChild(
        [this] {
            const QString loaded = Outcome([this] { LoadCatalogue(catalogue); });
            const QString counters = Counters(catalogue);
            const QString saved = SaveOutcome(catalogue);
            return loaded + " | " + counters + " | " + saved + " | " +
                   (QFileInfo("base/memos.dat").isSymLink() ? "lines file untouched"
                                                            : "lines file replaced");
        },
        false);
    EXPECT_EQ(outcome, "5: I/O error 5 | 4 6 1 | " + kRefusal + " | lines file untouched");
    EXPECT_EQ(ReadWhole("base/records.dat"), OldFile(0));
    EXPECT_EQ(ReadWhole("base/recinds.dat"), OldFile(1));
}

TEST_F(SaveFaults, FifoInACatalogueFilesPlaceFailsTheLoadWithoutWaiting) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no FIFOs";
#else
    WriteOldCatalogue();
    QFile::remove("base/recinds.dat");
    ASSERT_EQ(mkfifo("base/recinds.dat", 0644), 0);
    // Ends the test process should the load wait for the FIFO's data.
    alarm(60);
    const QString loaded = Outcome([this] { LoadCatalogue(catalogue); });
    alarm(0);
    EXPECT_EQ(loaded, "5: File access denied");
    EXPECT_EQ(Counters(catalogue), "4 1 1");
    EXPECT_EQ(SaveOutcome(catalogue), kRefusal);
    struct stat info {};
    ASSERT_EQ(stat("base/recinds.dat", &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(ReadWhole("base/records.dat"), OldFile(0));
    EXPECT_EQ(ReadWhole("base/memos.dat"), OldFile(2));
#endif
}

TEST_F(SaveFaults, ResetForgetsAFailedLoad) {
    if (!CanUseUpFileHandles)
        GTEST_SKIP() << "no limit of open files to be used up on Windows";
    work.WriteFile("base/records.dat", OldFile(0));
    {
        NoFreeFileHandles exhausted;
        ASSERT_EQ(Outcome([this] { LoadCatalogue(catalogue); }), "4: Too many open files");
    }
    catalogue.ResetTables();
    EXPECT_FALSE(catalogue.CatalogueLoadFailed);
    AssignText(catalogue.Films[1].Title, "a new catalogue");
    catalogue.NextFilm = 2;
    EXPECT_EQ(SaveOutcome(catalogue), "ok");
    EXPECT_EQ(work.ReadFile("base/records.dat").size(), 712);
}

} // namespace
