// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/foldersnapshot.h"
#include "tests/support/workfolder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The hostile-catalogue tests lean on the snapshot to see every change
// outside a catalogue; a snapshot blind to one kind of change would let a
// write through a link pass unseen.
TEST(FolderSnapshot, SeesEveryKindOfChangeAndNothingElse) {
#ifdef _WIN32
    GTEST_SKIP() << "the changes seen here include a FIFO, links and access rights: POSIX only";
#else
    WorkFolder work;
    work.WriteFile("outside/keep.txt", "secret");
    work.WriteFile("outside/sub/other.txt", "other");
    ASSERT_EQ(0, mkfifo(QFile::encodeName(work.FilePath("outside/pipe")).constData(), 0600));
    ASSERT_TRUE(QFile::link("keep.txt", work.FilePath("outside/link")));
    const TFolderSnapshot before(work.Path() + "/outside");
    EXPECT_TRUE(TFolderSnapshot(work.Path() + "/outside").DifferencesFrom(before).isEmpty());

    work.WriteFile("outside/keep.txt", "SECRET");
    work.WriteFile("outside/sub/new.txt", "");
    QFile::remove(work.FilePath("outside/sub/other.txt"));
    QFile::remove(work.FilePath("outside/link"));
    ASSERT_TRUE(QFile::link("sub", work.FilePath("outside/link")));
    EXPECT_EQ(QStringList({"changed: keep.txt", "changed: link", "new: sub/new.txt",
                           "gone: sub/other.txt"}),
              TFolderSnapshot(work.Path() + "/outside").DifferencesFrom(before));
#endif
}

} // namespace
