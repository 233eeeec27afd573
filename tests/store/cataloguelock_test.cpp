// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/cataloguelock.h"

#include "store/catalogue.h"
#include "store/cataloguefiles.h"
#include "store/filmstore.h"
#include "tests/store/filecallslayer.h"
#include "tests/store/storetestsupport.h"
#include "tests/support/foldersnapshot.h"
#include "tests/support/workfolder.h"
#include "toolkit/core/exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <string_view>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

TLockWait Briefly(QStringList* told = nullptr) {
    TLockWait wait;
    wait.Milliseconds = 300;
    if (told)
        wait.Waiting = [told](const QString& holder) { *told << holder; };
    return wait;
}

class CatalogueLock : public ::testing::Test {
protected:
    CatalogueLock() {
        work.MakeFolder("base");
        SetCatalogueWriterName(QStringLiteral("lock test"));
        // Every wait a test lets pass by is short; a hang is no wait at all.
        SetCatalogueLockWait(300);
    }
    ~CatalogueLock() override {
        SetCatalogueWriterName(QString());
        SetCatalogueLockWait(-1);
    }

    // The holder as the lock file names it.
    QString Holder() const {
        return QStringLiteral("lock test, process %1").arg(QCoreApplication::applicationPid());
    }

    WorkFolder work;
    TCatalogue catalogue;
};

QByteArray LockFileText() {
    QFile file("base/catalogue.lock");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("no lock file");
}

// A second writer, in this process or another, waits, is told who holds the
// catalogue, and is refused naming it; the holder's text stays as it was.
TEST_F(CatalogueLock, ASecondWriterWaitsThenIsRefusedNamingTheHolder) {
    const TCatalogueLock first(QString{});
    EXPECT_TRUE(HoldsCatalogueLock(QString{}));
    QStringList told;
    try {
        const TCatalogueLock second(QString{}, Briefly(&told));
        ADD_FAILURE() << "a second writer took the lock";
    } catch (const ECatalogueBusy& busy) {
        EXPECT_TRUE(busy.Holder().startsWith(Holder())) << busy.Holder().toStdString();
        EXPECT_TRUE(busy.Message().contains(busy.Holder())) << busy.Message().toStdString();
    }
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(Holder()));
    EXPECT_TRUE(LockFileText().startsWith(Holder().toUtf8())) << LockFileText().constData();
}

// The lock file names its holder only while the lock is held: a catalogue sent
// out afterwards carries no host name. A holder whose text is not there (yet)
// is "another program".
TEST_F(CatalogueLock, TheHolderIsNamedOnlyWhileTheLockIsHeld) {
    {
        const TCatalogueLock held(QString{});
        EXPECT_TRUE(LockFileText().startsWith(Holder().toUtf8())) << LockFileText().constData();
        ASSERT_TRUE(QFile::resize("base/catalogue.lock", 0));
        try {
            const TCatalogueLock second(QString{}, Briefly());
            ADD_FAILURE() << "a second writer took the lock";
        } catch (const ECatalogueBusy& busy) {
            EXPECT_EQ(busy.Holder(), QString());
            EXPECT_TRUE(busy.Message().contains("другая программа; ничего не изменено"))
                << busy.Message().toStdString();
        }
    }
    EXPECT_EQ(LockFileText(), QByteArray());
}

// Once the first writer is done the next one gets the lock at once.
TEST_F(CatalogueLock, TheLockIsFreeAgainWhenItsHolderEnds) {
    { const TCatalogueLock first(QString{}); }
    EXPECT_FALSE(HoldsCatalogueLock(QString{}));
    QStringList told;
    EXPECT_NO_THROW({ const TCatalogueLock again(QString{}, Briefly(&told)); });
    EXPECT_TRUE(told.isEmpty());
}

// A writer killed while it holds the lock leaves no stale lock behind.
TEST_F(CatalogueLock, AKilledHolderLeavesNoStaleLock) {
#ifdef _WIN32
    GTEST_SKIP() << "no fork on Windows";
#else
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        const TCatalogueLock held(QString{});
        if (write(ready[1], "x", 1) != 1)
            _exit(1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    EXPECT_THROW({ const TCatalogueLock blocked(QString{}, Briefly()); }, ECatalogueBusy);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_NO_THROW({ const TCatalogueLock after(QString{}, Briefly()); });
#endif
}

// The store's read-write load and its save take the lock themselves unless the
// caller holds it; a read-only load never needs it.
TEST_F(CatalogueLock, LoadAndSaveTakeTheLockUnlessTheCallerHoldsIt) {
#ifdef _WIN32
    GTEST_SKIP() << "no fork on Windows";
#else
    SaveCatalogue(catalogue);
    {
        const TCatalogueLock held(QString{});
        EXPECT_NO_THROW(LoadCatalogue(catalogue));
        EXPECT_NO_THROW(SaveCatalogue(catalogue));
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const TCatalogueLock held(QString{});
        pause();
        _exit(0);
    }
    // The child holds the lock once its lock file names it.
    QElapsedTimer waited;
    waited.start();
    const QByteArray process = "process " + QByteArray::number(child) + " ";
    for (bool named = false; !named && waited.elapsed() < 5000; usleep(10000)) {
        QFile file("base/catalogue.lock");
        named = file.open(QIODevice::ReadOnly) && file.readAll().contains(process);
    }
    EXPECT_NO_THROW(LoadCatalogue(catalogue, QString(), TCatalogueAccess::ReadOnly));
    EXPECT_THROW(SaveCatalogue(catalogue), ECatalogueBusy);
    EXPECT_THROW(LoadCatalogue(catalogue), ECatalogueBusy);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
#endif
}

// Without "base" there is nothing to lock: a writer is told the folder is missing.
TEST_F(CatalogueLock, NoBaseFolderIsAnInvalidFilename) {
    QDir("base").removeRecursively();
    try {
        const TCatalogueLock lock(QString{});
        ADD_FAILURE() << "locked a missing folder";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Message(), "Invalid filename");
    }
}

// A disk that fails the lock file's calls: its open, the writing of the
// holder's text, or its locks, as a file system without them does.
class TBadLockDisk final : public TFileCallsLayer {
public:
    int OpenError = 0;
    int TextError = 0;
    int LockError = 0;

    int Open(const char* path, int flags, int& fd) override {
        const bool lockFile = std::string_view(path).ends_with("catalogue.lock");
        if (lockFile && OpenError != 0) {
            fd = -1;
            return OpenError;
        }
        const int err = TFileCallsLayer::Open(path, flags, fd);
        if (err == 0 && lockFile)
            lockFiles_.insert(fd);
        return err;
    }
    int Close(int fd) override {
        lockFiles_.erase(fd);
        return TFileCallsLayer::Close(fd);
    }
    int Truncate(int fd, std::uint64_t size) override {
        return lockFiles_.contains(fd) && TextError != 0 ? TextError
                                                         : TFileCallsLayer::Truncate(fd, size);
    }
    int WriteAt(int fd, const void* data, std::size_t size, std::uint64_t offset,
                std::size_t& put) override {
        put = 0;
        return lockFiles_.contains(fd) && TextError != 0
                   ? TextError
                   : TFileCallsLayer::WriteAt(fd, data, size, offset, put);
    }
    int LockByte(int fd, std::uint64_t position, bool exclusive) override {
        return LockError != 0 ? LockError : TFileCallsLayer::LockByte(fd, position, exclusive);
    }

private:
    std::set<int> lockFiles_;
};

// A lock file that cannot be opened is the system's error, named with the
// file, and no writer's lock.
TEST_F(CatalogueLock, ALockFileThatCannotBeOpenedGivesTheSystemsError) {
    TBadLockDisk disk;
    disk.OpenError = EROFS;
    try {
        const TCatalogueLock lock(QString{});
        ADD_FAILURE() << "locked";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.SystemError(), EROFS);
        EXPECT_EQ(error.Message(), "File access denied");
        EXPECT_TRUE(error.Path().endsWith("catalogue.lock")) << error.Path().toStdString();
    }
    EXPECT_FALSE(HoldsCatalogueLock(QString{}));
}

// The holder's text only informs: where it cannot be written the lock is
// held all the same, keeps a second writer out, and lets a save through.
TEST_F(CatalogueLock, AHolderTextThatCannotBeWrittenIsNoFailureOfTheLock) {
    TBadLockDisk disk;
    disk.TextError = ENOSPC;
    const TCatalogueLock first(QString{});
    EXPECT_TRUE(HoldsCatalogueLock(QString{}));
    try {
        const TCatalogueLock second(QString{}, Briefly());
        ADD_FAILURE() << "a second writer took the lock";
    } catch (const ECatalogueBusy& busy) {
        EXPECT_EQ(busy.Holder(), QString());
    }
    AppendFilm(catalogue, "Зеркало", "Дом");
    EXPECT_NO_THROW(SaveCatalogue(catalogue));
    EXPECT_EQ(LockFileText(), QByteArray());
}

// Where the system refuses the locks, no writer ever holds the catalogue (it
// is told the catalogue is busy after the wait), and a reader reads without
// the lock.
TEST_F(CatalogueLock, WhereTheSystemHasNoLocksNoWriterHoldsTheCatalogue) {
    AppendFilm(catalogue, "Андрей Рублёв", "Колокол");
    SaveCatalogue(catalogue);
    TBadLockDisk disk;
    disk.LockError = ENOLCK;
    try {
        const TCatalogueLock lock(QString{}, Briefly());
        ADD_FAILURE() << "locked";
    } catch (const ECatalogueBusy& busy) {
        EXPECT_EQ(busy.Busy(), ECatalogueBusy::TBusy::Writing);
    }
    catalogue.ResetTables();
    LoadCatalogue(catalogue, QString{}, TCatalogueAccess::ReadOnly);
    EXPECT_EQ(catalogue.NextFilm, 2);
}

// --- lock files from elsewhere ---

using TKind = ELockFileUnusable::TKind;

struct THostileLock {
    const char* Name;
    TKind Kind;
    // Makes `lock` what the case says; false where this system cannot.
    std::function<bool(const QByteArray& lock, const QByteArray& outside)> Make;
};

// Windows has only the folder of these.
const THostileLock HostileLocks[] = {
#ifndef _WIN32
    {"a link to a file outside", TKind::Link,
     [](const QByteArray& lock, const QByteArray& outside) {
         return symlink(outside + "/secret", lock) == 0;
     }},
    {"a dangling link", TKind::Link,
     [](const QByteArray& lock, const QByteArray& outside) {
         return symlink(outside + "/made", lock) == 0;
     }},
    {"a hard link to a file outside", TKind::HardLink,
     [](const QByteArray& lock, const QByteArray& outside) {
         return link(outside + "/secret", lock) == 0;
     }},
    {"a FIFO", TKind::Fifo,
     [](const QByteArray& lock, const QByteArray&) { return mkfifo(lock, 0600) == 0; }},
#endif
    {"a folder", TKind::Folder,
     [](const QByteArray& lock, const QByteArray&) {
#ifdef _WIN32
         return mkdir(lock) == 0;
#else
         return mkdir(lock, 0700) == 0;
#endif
     }},
#ifndef _WIN32
    // A number of no device there is (240 is for local use): nothing could
    // reach a disk even if it were opened.
    {"a block device", TKind::Device,
     [](const QByteArray& lock, const QByteArray&) {
         return mknod(lock, S_IFBLK | 0600, makedev(240, 0)) == 0;
     }},
#endif
};

// What the store does with the catalogue in `folder`, as one line: a writer's
// lock, a save, a read-only load and a read-write load (an opening).
QString WhatTheStoreDoes(TCatalogue& catalogue, const QString& folder) {
    QStringList done;
    try {
        const TCatalogueLock lock(folder, Briefly());
        done << "locked";
    } catch (const ELockFileUnusable& unusable) {
        done << QStringLiteral("refused %1%2")
                    .arg(int(unusable.Kind()))
                    .arg(unusable.Message().contains(QDir::toNativeSeparators(unusable.Path()))
                             ? ""
                             : " without its path");
    }
    for (const TCatalogueAccess access :
         {TCatalogueAccess::ReadOnly, TCatalogueAccess::ReadWrite}) {
        LoadCatalogue(catalogue, folder, access);
        done << QStringLiteral("%1 films").arg(catalogue.NextFilm - 1);
    }
    try {
        SaveCatalogue(catalogue, folder);
        done << "saved";
    } catch (const ELockFileUnusable&) {
        done << "save refused";
    }
    return done.join(", ");
}

// A lock file that is no regular file of its own is never written, never
// opened where it could block or reach a device: writers refuse naming it,
// readers and an opening read without it, and nothing changes anywhere.
TEST_F(CatalogueLock, ALockFileThatIsNoPlainFileIsNotUsedAndNothingChanges) {
    for (const THostileLock& hostile : HostileLocks) {
        SCOPED_TRACE(hostile.Name);
        const int n = int(&hostile - HostileLocks);
        const QString folder = work.FilePath(QStringLiteral("cat %1").arg(n));
        const QString outside = work.FilePath(QStringLiteral("outside %1").arg(n));
        work.WriteFile(QStringLiteral("outside %1/secret").arg(n), "not the catalogue's");
        work.MakeFolder(QStringLiteral("cat %1/base").arg(n));
        catalogue.ResetTables();
        AppendFilm(catalogue, "Сталкер", "Зона");
        SaveCatalogue(catalogue, folder);
        const QString lock = folder + "/base/catalogue.lock";
        QFile::remove(lock);
        if (!hostile.Make(QFile::encodeName(lock), QFile::encodeName(outside))) {
            std::cout << "skipped " << hostile.Name << ": cannot be made here\n";
            continue;
        }
        const TFolderSnapshot catalogueBefore(folder);
        const TFolderSnapshot outsideBefore(outside);
#ifdef _WIN32
        // No fork here; a folder cannot hold the store up, so it runs in this process.
        const QString done = WhatTheStoreDoes(catalogue, folder);
#else
        const QString done =
            RunInChild([&] { return WhatTheStoreDoes(catalogue, folder); }, false, 20000);
#endif
        EXPECT_EQ(
            done,
            QStringLiteral("refused %1, 1 films, 1 films, save refused").arg(int(hostile.Kind)));
        EXPECT_EQ(TFolderSnapshot(folder).DifferencesFrom(catalogueBefore), QStringList());
        EXPECT_EQ(TFolderSnapshot(outside).DifferencesFrom(outsideBefore), QStringList());
    }
}

#ifndef _WIN32

// "busy <kind>: <holder>" of the ECatalogueBusy the action raised, or "done".
QString BusyOutcome(const std::function<void()>& action) {
    try {
        action();
        return QStringLiteral("done");
    } catch (const ECatalogueBusy& busy) {
        return QStringLiteral("busy %1: %2").arg(int(busy.Busy())).arg(busy.Holder());
    }
}
#endif

// A reader kept out by a writer stopped while it renames files gives up after
// the bound, naming that writer.
TEST_F(CatalogueLock, AReaderKeptOutByAStoppedWriterGivesUpNamingIt) {
#ifdef _WIN32
    GTEST_SKIP() << "no fork and no stopped processes on Windows";
#else
    SaveCatalogue(catalogue);
    const TStoppedHolder writer(QString(), true);
    ASSERT_TRUE(writer.Stopped());
    const QString outcome = RunInChild(
        [this] {
            return BusyOutcome(
                [this] { LoadCatalogue(catalogue, QString(), TCatalogueAccess::ReadOnly); });
        },
        false, 20000);
    const QString holder = QStringLiteral("lock test, process %1 on ").arg(writer.Pid());
    EXPECT_TRUE(outcome.startsWith(
        QStringLiteral("busy %1: %2").arg(int(ECatalogueBusy::TBusy::Renaming)).arg(holder)))
        << outcome.toStdString();
#endif
}

// Writers kept out by a reader that was stopped give up after the bound too,
// with nothing changed.
TEST_F(CatalogueLock, WritersKeptOutByAStoppedReaderGiveUp) {
#ifdef _WIN32
    GTEST_SKIP() << "no fork and no stopped processes on Windows";
#else
    AppendFilm(catalogue, "Солярис", "Станция");
    SaveCatalogue(catalogue);
    const TFolderSnapshot before(work.Path());
    const TStoppedHolder reader(QString(), false);
    ASSERT_TRUE(reader.Stopped());
    const QString outcome = RunInChild(
        [this] {
            // The save first: a load that gave up leaves no save possible.
            const QString save = BusyOutcome([this] { SaveCatalogue(catalogue); });
            return save + " | " + BusyOutcome([this] { LoadCatalogue(catalogue); });
        },
        false, 20000);
    const QString busy = QStringLiteral("busy %1: ").arg(int(ECatalogueBusy::TBusy::Reading));
    EXPECT_EQ(outcome, busy + " | " + busy);
    EXPECT_EQ(TFolderSnapshot(work.Path()).DifferencesFrom(before), QStringList());
#endif
}

} // namespace
