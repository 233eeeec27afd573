// SPDX-License-Identifier: GPL-3.0-or-later
// What the import takes as FILE: a plain file of bounded size holding no more
// films than the catalogue has room for; anything else is refused at once.
#include "toolfixture.h"
#include "toolrun.h"

#include "tools/toolfiles.h"
#include "tools/toolio.h"

#include "tests/support/workfolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

QByteArray CsvOfFilms(int films) {
    QByteArray text = "Title\r\n";
    for (int n = 1; n <= films; ++n)
        text += "Film " + QByteArray::number(n) + "\r\n";
    return text;
}

// Make is a plain function pointer, so the lambdas below can capture nothing and get the work
// folder as their argument. In Said the word INPUT stands for the full path of the input.
struct TRefusedInput {
    const char* Case;
    void (*Make)(const WorkFolder& work); // makes work/"input"
    const char* Said;
};

class ImportRefusesInput : public ::testing::TestWithParam<TRefusedInput> {};

TEST_P(ImportRefusesInput, AtOnceNamingItAndWritingNothing) {
    WorkFolder work;
    WriteGoodCatalogue(work.FilePath("cat"));
    const QByteArray before = CatalogueBytes(work.FilePath("cat"));
#ifdef _WIN32
    if (QByteArray(GetParam().Case).contains("Link"))
        GTEST_SKIP() << "QFile::link makes a .lnk shortcut on Windows, not a link";
#endif
    GetParam().Make(work);
    const TToolRun run = RunTool({"import", work.FilePath("cat"), work.FilePath("input")});
    EXPECT_EQ(run.Code, ToolFailed);
    const QString said = QString::fromUtf8(GetParam().Said)
                             .replace("INPUT", QDir::toNativeSeparators(work.FilePath("input")));
    EXPECT_TRUE(run.Err.contains(said)) << run.Err.toStdString();
    EXPECT_EQ(CatalogueBytes(work.FilePath("cat")), before);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ImportRefusesInput,
    ::testing::Values(
        TRefusedInput{"Folder", [](const WorkFolder& w) { w.MakeFolder("input"); },
                      "INPUT is a folder, not a plain file"},
#ifndef _WIN32
        // A FIFO without a writer would hold a reading tool up for ever.
        TRefusedInput{"Fifo",
                      [](const WorkFolder& w) {
                          // The ASSERT macros return from the function they stand in, so they need
                          // one that returns void. Here they leave the lambda, not the test.
                          ASSERT_EQ(::mkfifo(QFile::encodeName(w.FilePath("input")), 0600), 0);
                      },
                      "INPUT is a FIFO, not a plain file"},
        TRefusedInput{
            "EndlessDevice",
            [](const WorkFolder& w) { ASSERT_TRUE(QFile::link("/dev/zero", w.FilePath("input"))); },
            "INPUT is a character device, not a plain file"},
#endif
        TRefusedInput{"DanglingLink",
                      [](const WorkFolder& w) {
                          // The target gone.json is never made, so the link exists while the file
                          // behind it does not.
                          ASSERT_TRUE(QFile::link(w.FilePath("gone.json"), w.FilePath("input")));
                      },
                      "INPUT is a dangling link"},
        TRefusedInput{"Missing", [](const WorkFolder&) {},
                      "cannot read INPUT: there is no such file or folder"},
        // Refused from its size alone: a sparse file is never read.
        TRefusedInput{"TooLarge",
                      [](const WorkFolder& w) {
                          QFile file(w.FilePath("input"));
                          ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                          // One byte over the limit: 32 * 1024 * 1024 + 1 = 33554433, the size the
                          // message gives.
                          ASSERT_TRUE(file.resize(MaxInputBytes + 1));
                      },
                      "INPUT is too large: 33554433 bytes, and an import reads at most 32 MiB"},
        TRefusedInput{"MoreFilmsThanRoom",
                      [](const WorkFolder& w) { w.WriteFile("input", CsvOfFilms(1022)); },
                      "INPUT:1023: film 1022 of the file does not fit: the catalogue holds at "
                      "most 1024 films, 3 are there"},
        TRefusedInput{"MoreJsonFilmsThanRoom",
                      [](const WorkFolder& w) {
                          QByteArray text = "[\n";
                          for (int n = 0; n < 1100; ++n)
                              text += "{\"Title\": \"x\"},\n";
                          text += "{}]";
                          w.WriteFile("input", text);
                      },
                      "INPUT:1023: film 1022 of the file does not fit"}),
    [](const auto& testCase) { return std::string(testCase.param.Case); });

TEST(ImportRoom, TheLastFilmThatFitsIsTaken) {
    WorkFolder work;
    WriteGoodCatalogue(work.Path());
    // Three films are there already, so 1021 more fill the table to exactly 1024. One more is the
    // refused case above.
    work.WriteFile("films.csv", CsvOfFilms(1021));
    const TToolRun run = RunTool({"import", work.Path(), work.FilePath("films.csv")});
    EXPECT_EQ(run.Code, ToolDone) << run.Err.toStdString();
    EXPECT_TRUE(run.Out.startsWith("Imported 1021 films")) << run.Out.toStdString();
}

TEST(ImportRoom, ReplaceMayFillTheWholeTableButNoMore) {
    WorkFolder work;
    WriteGoodCatalogue(work.Path());
    QByteArray text = "Number,Title\r\n";
    for (int n = 1; n <= 1025; ++n)
        text += QByteArray::number(std::min(n, 1024)) + ",x\r\n";
    work.WriteFile("films.csv", text);
    const TToolRun run = RunTool({"import", work.Path(), work.FilePath("films.csv"), "--replace"});
    EXPECT_EQ(run.Code, ToolFailed);
    EXPECT_TRUE(run.Err.contains(":1026: film 1025 of the file does not fit: the catalogue "
                                 "holds at most 1024 films\n"))
        << run.Err.toStdString();
}

} // namespace
