// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/lockpolicy.h"

#include "store/cataloguefiles.h"
#include "tests/store/storetestsupport.h"
#include "tests/support/workfolder.h"
#include "toolkit/core/exception.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const TLockFor Purposes[] = {TLockFor::Opening, TLockFor::Loading, TLockFor::Changing,
                             TLockFor::Saving};

// What each purpose gets, in the order of Purposes: "lock", "none", or the
// kind of what it raised.
QString Outcomes(const QString& folder) {
    QStringList got;
    for (const TLockFor purpose : Purposes) {
        try {
            const auto lock = TakeWriterLock(folder, purpose, TLockWait{0, {}});
            got << (lock ? QStringLiteral("lock") : QStringLiteral("none"));
        } catch (const ECatalogueBusy&) {
            got << QStringLiteral("busy");
        } catch (const ELockFileUnusable&) {
            got << QStringLiteral("unusable");
        } catch (const EInOutError&) {
            got << QStringLiteral("error");
        }
    }
    return got.join(u' ');
}

class LockPolicy : public ::testing::Test {
protected:
    LockPolicy() { work.MakeFolder(QStringLiteral("cat/base")); }
    QString Folder() const { return work.FilePath(QStringLiteral("cat")); }
    QString LockFile() const { return TCatalogueFolder(Folder()).LockFile(); }
    WorkFolder work;
};

TEST_F(LockPolicy, AFreeLockIsTakenByEveryone) {
    EXPECT_EQ(Outcomes(Folder()), "lock lock lock lock");
}

// A save is refused there before it asks or writes anything.
TEST_F(LockPolicy, WithoutBaseOnlyASaveIsRefused) {
    ASSERT_TRUE(QDir(Folder() + "/base").removeRecursively());
    EXPECT_EQ(Outcomes(Folder()), "none none none error");
    // Nor is anything made there.
    EXPECT_FALSE(QFile::exists(Folder() + "/base"));
}

TEST_F(LockPolicy, AnotherWritersLockKeepsEveryoneOut) {
    const TCatalogueLock other(Folder());
    EXPECT_EQ(Outcomes(Folder()), "busy busy busy busy");
}

// Readers and the loads read on without it; a writer that would change the
// catalogue under it refuses.
TEST_F(LockPolicy, AnUnusableLockFileStopsOnlyTheWriters) {
    ASSERT_TRUE(QDir().mkpath(LockFile()));
    EXPECT_EQ(Outcomes(Folder()), "none none unusable unusable");
}

// An opening makes no lock file beyond a "base" that leads out of the folder;
// the others were allowed to go there (the link checks come before them).
TEST_F(LockPolicy, AnOpeningTakesNoLockBeyondABaseThatLinksOut) {
#ifdef _WIN32
    GTEST_SKIP() << "no symbolic links made by tests on Windows";
#else
    work.MakeFolder(QStringLiteral("elsewhere/base"));
    work.MakeFolder(QStringLiteral("linked"));
    ASSERT_EQ(::symlink("../elsewhere/base", "linked/base"), 0);
    EXPECT_EQ(Outcomes(work.FilePath(QStringLiteral("linked"))), "none lock lock lock");
#endif
}

// A lock file that cannot be made (a "base" this user may not write) is held
// by nobody: only a save stops at it, the others go on to say what stops them.
TEST_F(LockPolicy, ALockFileThatCannotBeMadeStopsOnlyTheSave) {
#ifdef _WIN32
    GTEST_SKIP() << "no permission bits on Windows";
#else
    ::chmod(QFile::encodeName(work.Path()).constData(), 0755);
    ::chmod(QFile::encodeName(Folder()).constData(), 0755);
    ::chmod(QFile::encodeName(Folder() + "/base").constData(), 0555);
    const QString folder = Folder();
    EXPECT_EQ(RunInChild([&] { return Outcomes(folder); }, true), "none none none error");
    ::chmod(QFile::encodeName(Folder() + "/base").constData(), 0755);
#endif
}

} // namespace
