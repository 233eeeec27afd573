// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/cataloguelock.h"

#include "store/cataloguefiles.h"
#include "store/tables.h"
#include "tests/support/workfolder.h"
#include "toolkit/core/exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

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
    }
    ~CatalogueLock() override { SetCatalogueWriterName(QString()); }

    // The holder as the lock file names it.
    QString Holder() const {
        return QStringLiteral("lock test, process %1").arg(QCoreApplication::applicationPid());
    }

    WorkFolder work;
};

// A second writer, in this process or another, waits, is told who holds the
// catalogue, and is refused naming it.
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
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        const TCatalogueLock held(QString{});
        (void)write(ready[1], "x", 1);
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
}

// The store's read-write load and its save take the lock themselves unless the
// caller holds it; a read-only load never needs it.
TEST_F(CatalogueLock, LoadAndSaveTakeTheLockUnlessTheCallerHoldsIt) {
    SaveCatalogue();
    {
        const TCatalogueLock held(QString{});
        EXPECT_NO_THROW(LoadCatalogue());
        EXPECT_NO_THROW(SaveCatalogue());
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
    EXPECT_NO_THROW(LoadCatalogue(QString(), TCatalogueAccess::ReadOnly));
    EXPECT_THROW(SaveCatalogue(), ECatalogueBusy);
    EXPECT_THROW(LoadCatalogue(), ECatalogueBusy);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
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

} // namespace
