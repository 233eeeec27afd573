// SPDX-License-Identifier: GPL-3.0-or-later
// The tool's messages for what goes wrong around the catalogue: English words
// for the cause, and the file it happened to.
#include "toolfixture.h"
#include "toolrun.h"

#include "tools/toolio.h"

#include "store/cataloguefiles.h"
#include "store/tables.h"
#include "tests/support/workfolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

struct TFailure {
    const char* Case;
    std::function<void(const WorkFolder&)> Make; // changes the catalogue in work/cat
    QStringList Args;                            // "CAT" is the catalogue folder
    const char* Said; // the message after "zarvesta-catalogue: ", "CAT" as above
};

void PrintTo(const TFailure& failure, std::ostream* out) {
    *out << failure.Case;
}

class ToolSays : public ::testing::TestWithParam<TFailure> {};

TEST_P(ToolSays, TheFileAndTheCauseInWords) {
    WorkFolder work;
    const QString cat = work.FilePath("cat");
    WriteGoodCatalogue(cat);
    work.WriteFile("films.json", R"([{"Title": "Новый"}])");
    work.WriteFile("shadow", "root:*:19000:0:99999:7:::\n");
    GetParam().Make(work);
    QStringList args = GetParam().Args;
    for (QString& arg : args)
        arg.replace("CAT", cat).replace("WORK", work.Path());
    const TToolRun run = RunTool(args);
    EXPECT_EQ(run.Code, ToolFailed);
    const QString said =
        "zarvesta-catalogue: " +
        QString::fromUtf8(GetParam().Said).replace("CAT", cat).replace("WORK", work.Path()) + "\n";
    EXPECT_EQ(run.Err.toStdString(), said.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ToolSays,
    ::testing::Values(
#ifndef _WIN32
        TFailure{"DescriptionLinesAreAFifo",
                 [](const WorkFolder& w) {
                     QFile::remove(w.FilePath("cat/base/memos.dat"));
                     ASSERT_EQ(::mkfifo(QFile::encodeName(w.FilePath("cat/base/memos.dat")), 0600),
                               0);
                 },
                 {"info", "CAT"},
                 "CAT/base/memos.dat is a FIFO, not a plain file"},
#endif
        TFailure{"FilmsAreADanglingLink",
                 [](const WorkFolder& w) {
                     QFile::remove(w.FilePath("cat/base/records.dat"));
                     ASSERT_TRUE(
                         QFile::link(w.FilePath("gone.dat"), w.FilePath("cat/base/records.dat")));
                 },
                 {"import", "CAT", "WORK/films.json"},
                 "CAT/base/records.dat is a dangling link (its target WORK/gone.dat does not "
                 "exist), not a plain file"},
        TFailure{"DescriptionRowsAreAFolder",
                 [](const WorkFolder& w) {
                     QFile::remove(w.FilePath("cat/base/recinds.dat"));
                     w.MakeFolder("cat/base/recinds.dat");
                 },
                 {"check", "CAT"},
                 "CAT/base/recinds.dat is a folder, not a plain file"},
        TFailure{"SaveThatLostARace",
                 [](const WorkFolder&) {
                     store_testing::FailNextSave(store_testing::TSaveStep::Rename, 1, ENOENT);
                 },
                 {"import", "CAT", "WORK/films.json"},
                 "cannot save the catalogue in \"CAT\": cannot write CAT/base: there is no such "
                 "file or folder (another program changed the catalogue meanwhile)"},
        TFailure{"DiskFullInTheSave",
                 [](const WorkFolder&) {
                     store_testing::FailNextSave(store_testing::TSaveStep::Write, 2, ENOSPC);
                 },
                 {"import", "CAT", "WORK/films.json"},
                 "cannot save the catalogue in \"CAT\": cannot write CAT/base/recinds.dat: the "
                 "disk is full"},
        TFailure{"PictureThatIsNoJPEG",
                 [](const WorkFolder&) {},
                 {"poster", "CAT", "1", "WORK/shadow"},
                 "WORK/shadow: it is not a JPEG picture"},
        TFailure{"PictureThatIsMissing",
                 [](const WorkFolder&) {},
                 {"poster", "CAT", "1", "WORK/none.jpg"},
                 "cannot read WORK/none.jpg: there is no such file or folder"}),
    [](const auto& testCase) { return std::string(testCase.param.Case); });

} // namespace

// Every description line is in use: the store refuses the film, and the tool
// says why in English.
TEST(ToolSaysFull, WhenNoDescriptionLineIsLeft) {
    WorkFolder work;
    ClearTables();
    QStringList lines;
    for (int j = 1; j <= LinesPerDescription; ++j)
        lines.append(QStringLiteral("Строка %1").arg(j));
    while (NextDescriptionLine + LinesPerDescription <= MaxDescriptionLines + 1)
        AddFilm(QStringLiteral("Фильм"), QString(), HashOf(NextFilm), lines);
    SaveTables(work.FilePath("cat"));
    work.WriteFile("films.json", R"([{"Title": "Ещё", "Description": ["одна строка"]}])");
    const TToolRun run = RunTool({"import", work.FilePath("cat"), work.FilePath("films.json")});
    EXPECT_EQ(run.Code, ToolFailed);
    EXPECT_EQ(run.Err.toStdString(),
              "zarvesta-catalogue: the catalogue is full: too few description lines are left\n");
}
