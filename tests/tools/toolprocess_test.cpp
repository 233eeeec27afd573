// SPDX-License-Identifier: GPL-3.0-or-later
// The program itself on its standard input and output: a write that fails
// anywhere up to the close fails the run, and "-" stands for the standard
// streams.
#include "toolfixture.h"
#include "toolrun.h"

#include "tools/toolio.h"

#include "tests/support/workfolder.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

TEST(ToolOutput, AFullDiskFailsTheRunOnStandardOutputAndOnAFile) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no /dev/full";
#endif
    WorkFolder work;
    WriteGoodCatalogue(work.Path());
    const TProgramRun toStdout = RunProgram({"export", work.Path()}, [](QProcess& process) {
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
    });
    EXPECT_EQ(toStdout.Code, 1);
    EXPECT_TRUE(toStdout.Err.contains(
        "zarvesta-catalogue: cannot write to standard output: the disk is full"))
        << toStdout.Err.toStdString();
    const TProgramRun toFile = RunProgram({"export", work.Path(), "-o", "/dev/full"});
    EXPECT_EQ(toFile.Code, 1);
    EXPECT_TRUE(toFile.Err.contains("cannot write /dev/full: the disk is full"))
        << toFile.Err.toStdString();
}

#ifndef _WIN32
// A pipe closed before the first byte, and one whose reader takes a few bytes
// and goes away while the export is written: the system takes part of that
// write, and the next part fails.
class ClosedPipe : public ::testing::TestWithParam<int> {};

TEST_P(ClosedPipe, FailsTheRunAsABrokenPipe) {
    WorkFolder work;
    ASSERT_EQ(RunTool({"demo", work.FilePath("cat"), "--films", "60"}).Code, ToolDone);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
#ifdef F_SETPIPE_SZ
    ::fcntl(ends[1], F_SETPIPE_SZ, 4096);
#endif
    const int readFirst = GetParam();
    if (readFirst == 0)
        ::close(ends[0]);
    const int readEnd = ends[0];
    const int writeEnd = ends[1];
    QProcess process;
    process.setProgram(QStringLiteral(ZARVESTA_CATALOGUE_PROGRAM));
    process.setArguments({"export", work.FilePath("cat")});
    process.setChildProcessModifier([readEnd, writeEnd, readFirst] {
        ::dup2(writeEnd, STDOUT_FILENO);
        if (readFirst > 0)
            ::close(readEnd);
    });
    process.start();
    ::close(writeEnd);
    if (readFirst > 0) {
        // The export (far more than a pipe holds) is one write, still under
        // way when the reader leaves.
        char start[16];
        ASSERT_EQ(::read(readEnd, start, sizeof start), qsizetype(sizeof start));
        ::close(readEnd);
    }
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 1);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(err, "zarvesta-catalogue: cannot write to standard output: broken pipe\n")
        << err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(ReadBeforeClosing, ClosedPipe, ::testing::Values(0, 16));

TEST(ToolOutput, AFifoWhoseReaderLeavesMidwayFailsAsABrokenPipe) {
    WorkFolder work;
    ASSERT_EQ(RunTool({"demo", work.FilePath("cat"), "--films", "200"}).Code, ToolDone);
    const QString fifo = work.FilePath("out.json");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo), 0600), 0);
    QProcess process;
    process.start(QStringLiteral(ZARVESTA_CATALOGUE_PROGRAM),
                  {"export", work.FilePath("cat"), "-o", fifo});
    // The export is far more than a pipe holds: the tool is still writing it
    // when the reader leaves. The reader waits for the first bytes only while
    // the tool runs, so that a tool that never writes fails the test.
    const int reader = ::open(QFile::encodeName(fifo), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    pollfd readable{reader, POLLIN, 0};
    while (::poll(&readable, 1, 0) <= 0 || !(readable.revents & POLLIN))
        ASSERT_FALSE(process.waitForFinished(10)) << process.readAllStandardError().constData();
    char start[16];
    EXPECT_GT(::read(reader, start, sizeof start), 0);
    ::close(reader);
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 1);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(err.toStdString(),
              ("zarvesta-catalogue: cannot write " + fifo + ": broken pipe\n").toStdString());
}
#endif

TEST(ToolOutput, DashIsStandardOutputAndNoFile) {
    WorkFolder work;
    WriteGoodCatalogue(work.FilePath("cat"));
    const TProgramRun run = RunProgram({"export", work.FilePath("cat"), "-o", "-"});
    EXPECT_EQ(run.Code, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Out.startsWith("{\n    \"Films\": [")) << run.Out.constData();
    EXPECT_FALSE(QFile::exists(work.FilePath("-")));
}

TEST(ToolInput, DashIsStandardInputAndItsSizeIsBounded) {
    WorkFolder work;
    WriteGoodCatalogue(work.FilePath("from"));
    work.WriteFile("films.json", RunProgram({"export", work.FilePath("from")}).Out);
    const TProgramRun run = RunProgram({"import", work.FilePath("to"), "-"}, [&](QProcess& p) {
        p.setStandardInputFile(work.FilePath("films.json"));
    });
    EXPECT_EQ(run.Code, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out, "Imported 3 films: 3 new, 0 replaced; 0 posters made\n");
    // /dev/zero never ends, so the run finishes in time only if reading stops at the limit.
    const TProgramRun endless = RunProgram({"import", work.FilePath("to"), "-"}, [](QProcess& p) {
        p.setStandardInputFile(QStringLiteral("/dev/zero"));
    });
    EXPECT_EQ(endless.Code, 1);
    EXPECT_TRUE(endless.Err.contains(
        "standard input is too large: more than 32 MiB, and an import reads at most 32 MiB"))
        << endless.Err.toStdString();
}

TEST(ToolVersion, IsPrinted) {
    const TProgramRun run = RunProgram({"--version"});
    EXPECT_EQ(run.Code, 0);
    // Only the start is compared, so later digits of the version can change freely.
    EXPECT_TRUE(run.Out.startsWith("zarvesta-catalogue 0.")) << run.Out.constData();
}

} // namespace
