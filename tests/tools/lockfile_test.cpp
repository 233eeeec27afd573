// SPDX-License-Identifier: GPL-3.0-or-later
// The tool and the catalogue's lock: a lock file from elsewhere that is no
// plain file, holders that were stopped, and an import whose input is slow.
#include "toolfixture.h"
#include "toolrun.h"

#include "tools/toolio.h"

#include "store/cataloguelock.h"
#include "tests/store/storetestsupport.h"
#include "tests/support/foldersnapshot.h"
#include "tests/support/workfolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <iostream>
#include <optional>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#ifndef _WIN32
namespace {

// "code: standard error" of a run of the tool in a child, which may not hang.
QString ToolOutcome(const QStringList& args) {
    return RunInChild(
        [&] {
            const TToolRun run = RunTool(args);
            return QStringLiteral("%1: %2").arg(run.Code).arg(run.Err.trimmed());
        },
        false, 30000);
}

struct THostileLock {
    const char* Name;
    // What the tool calls it, the lock file's path given.
    std::function<QString(const QString& lock, const QString& outside)> Words;
    // Makes `lock` what the case says; false where this system cannot.
    std::function<bool(const QByteArray& lock, const QByteArray& outside)> Make;
};

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

const THostileLock HostileLocks[] = {
    {"a link to a file outside",
     [](const QString&, const QString& outside) {
         return "a symbolic link to " + Native(outside + "/secret");
     },
     [](const QByteArray& lock, const QByteArray& outside) {
         return symlink(outside + "/secret", lock) == 0;
     }},
    {"a dangling link",
     [](const QString&, const QString& outside) {
         return "a dangling symbolic link to " + Native(outside + "/made");
     },
     [](const QByteArray& lock, const QByteArray& outside) {
         return symlink(outside + "/made", lock) == 0;
     }},
    {"a FIFO", [](const QString&, const QString&) { return QStringLiteral("a FIFO"); },
     [](const QByteArray& lock, const QByteArray&) { return mkfifo(lock, 0600) == 0; }},
    {"a folder", [](const QString&, const QString&) { return QStringLiteral("a folder"); },
     [](const QByteArray& lock, const QByteArray&) { return mkdir(lock, 0700) == 0; }},
    // No device has this number (240 is for local use).
    {"a block device", [](const QString&, const QString&) { return QStringLiteral("a device"); },
     [](const QByteArray& lock, const QByteArray&) {
         return mknod(lock, S_IFBLK | 0600, makedev(240, 0)) == 0;
     }},
};

// Every reading command reads the catalogue without its lock file; every
// writer refuses naming it; nothing changes inside the catalogue or outside.
TEST(ToolLockFile, ReadersReadWithoutALockFileThatIsNoPlainFileAndWritersRefuse) {
    WorkFolder work;
    for (const THostileLock& hostile : HostileLocks) {
        SCOPED_TRACE(hostile.Name);
        const int n = int(&hostile - HostileLocks);
        const QString folder = work.FilePath(QStringLiteral("cat %1").arg(n));
        const QString outside = work.FilePath(QStringLiteral("outside %1").arg(n));
        work.WriteFile(QStringLiteral("outside %1/secret").arg(n), "not the catalogue's");
        WriteGoodCatalogue(folder);
        const QString films = work.FilePath(QStringLiteral("films %1.json").arg(n));
        work.WriteFile(QStringLiteral("films %1.json").arg(n),
                       RunTool({"export", folder}).Out.toUtf8());
        const QString lock = folder + "/base/catalogue.lock";
        QFile::remove(lock);
        if (!hostile.Make(QFile::encodeName(lock), QFile::encodeName(outside))) {
            std::cout << "skipped " << hostile.Name << ": cannot be made here\n";
            continue;
        }
        const TFolderSnapshot catalogueBefore(folder);
        const TFolderSnapshot outsideBefore(outside);

        for (const QStringList& reader : {QStringList{"info", folder}, QStringList{"check", folder},
                                          QStringList{"export", folder, "-o", "-"},
                                          QStringList{"compact", "--dry-run", folder}}) {
            const QString outcome = ToolOutcome(reader);
            EXPECT_TRUE(outcome.startsWith("0: "))
                << reader[0].toStdString() << " gave " << outcome.toStdString();
        }
        const QString refusal =
            QStringLiteral("1: zarvesta-catalogue: the catalogue in \"%1\" cannot be changed: its "
                           "lock file %2 is %3, not a plain file; nothing was changed")
                .arg(Native(folder), Native(lock), hostile.Words(lock, outside));
        for (const QStringList& writer :
             {QStringList{"compact", folder}, QStringList{"import", folder, films}}) {
            const QString outcome = ToolOutcome(writer);
            EXPECT_TRUE(outcome.startsWith(refusal))
                << writer[0].toStdString() << " gave " << outcome.toStdString();
        }
        EXPECT_EQ(TFolderSnapshot(folder).DifferencesFrom(catalogueBefore), QStringList());
        EXPECT_EQ(TFolderSnapshot(outside).DifferencesFrom(outsideBefore), QStringList());
    }
}

class ToolLockWait : public ::testing::Test {
protected:
    ToolLockWait() {
        // The tool runs in this process: its waits are as short as a test's.
        SetCatalogueLockWait(300);
        WriteGoodCatalogue(folder);
    }
    ~ToolLockWait() override { SetCatalogueLockWait(-1); }

    WorkFolder work;
    const QString folder = work.FilePath("cat");
};

// info and check kept out by a writer stopped in its recovery say so, naming
// it, and fail.
TEST_F(ToolLockWait, ReadersKeptOutByAStoppedWriterSaySoAndFail) {
    const TStoppedHolder writer(folder, true, QStringLiteral("zarvesta-catalogue import"));
    ASSERT_TRUE(writer.Stopped());
    for (const char* command : {"info", "check"}) {
        const QString outcome = ToolOutcome({command, folder});
        EXPECT_TRUE(outcome.startsWith(
            QStringLiteral("1: zarvesta-catalogue: the catalogue in \"%1\" is being changed by "
                           "zarvesta-catalogue import, process %2 on ")
                .arg(Native(folder))
                .arg(writer.Pid())))
            << command << " gave " << outcome.toStdString();
        EXPECT_TRUE(outcome.contains("which has not finished replacing its files (it may be "
                                     "stopped); nothing was read"))
            << outcome.toStdString();
    }
}

// A writer kept out by a reader that was stopped gives up too, changing nothing.
TEST_F(ToolLockWait, AWriterKeptOutByAStoppedReaderSaysSoAndFails) {
    const QByteArray before = CatalogueBytes(folder);
    const TStoppedHolder reader(folder, false, QStringLiteral("zarvesta-catalogue import"));
    ASSERT_TRUE(reader.Stopped());
    const QString outcome = ToolOutcome({"compact", folder});
    EXPECT_TRUE(outcome.startsWith(
        QStringLiteral("1: zarvesta-catalogue: the catalogue in \"%1\" is being read by another "
                       "program, which has not finished (it may be stopped); nothing was changed")
            .arg(Native(folder))))
        << outcome.toStdString();
    EXPECT_EQ(CatalogueBytes(folder), before);
}

// Whether the process is waiting in a read of its standard input.
bool ReadingStandardInput(qint64 pid) {
    QFile syscall(QStringLiteral("/proc/%1/syscall").arg(pid));
    return syscall.open(QIODevice::ReadOnly) && syscall.readAll().startsWith("0 0x0 ");
}

// While "import -" waits for its input, the catalogue is free for another
// writer; the import goes on once the input comes.
TEST_F(ToolLockWait, ImportFromASlowStandardInputHoldsNoLockMeanwhile) {
    const QByteArray films = RunTool({"export", folder}).Out.toUtf8();
    const QString target = work.FilePath("to");
    work.MakeFolder("to/base");
    QProcess import;
    import.start(QStringLiteral(ZARVESTA_CATALOGUE_PROGRAM), {"import", target, "-"});
    ASSERT_TRUE(import.waitForStarted());
    const QDeadlineTimer deadline(20000);
    while (!ReadingStandardInput(import.processId()) && !deadline.hasExpired())
        QThread::msleep(5);
    ASSERT_TRUE(ReadingStandardInput(import.processId()))
        << "the import never waited for its standard input";
    EXPECT_NO_THROW({ const TCatalogueLock other(target, TLockWait{0, {}}); });
    import.write(films);
    import.closeWriteChannel();
    ASSERT_TRUE(import.waitForFinished(60000));
    EXPECT_EQ(import.exitCode(), ToolDone) << import.readAllStandardError().constData();
    EXPECT_TRUE(import.readAllStandardOutput().startsWith("Imported 3 films"));
}

} // namespace
#else
TEST(ToolLockFile, NeedsPOSIX) {
    GTEST_SKIP() << "the lock files here are links, FIFOs and devices, and the holders are stopped "
                    "by signals: POSIX only";
}
#endif
