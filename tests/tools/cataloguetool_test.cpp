// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolrun.h"

#include "tools/cataloguetool.h"

#include "tests/support/workfolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Checks how the catalogue tool treats its command line: what it refuses, what it accepts at the
// edge of a range and what its help prints. Tests hand an argument list to RunTool, judge the exit
// code and both output texts it returns, and then look in the work folder for files. One
// parameterized suite runs bad arguments over an empty folder, which must stay empty. The other
// puts a single catalogue file there first and compares the folder before and after the run.
struct TBadArguments {
    const char* Case;
    QStringList Args; // "FOLDER" stands for a folder inside the work folder
    const char* Said; // part of the message on stderr
    const char* Usage = "Usage: zarvesta-catalogue demo FOLDER"; // the usage printed after it
};

class CatalogueToolRefuses : public ::testing::TestWithParam<TBadArguments> {};

TEST_P(CatalogueToolRefuses, WithCodeTwoUsageAndNothingWritten) {
    WorkFolder work;
    // A copy, since the parameter is const and the placeholder has to be replaced in it.
    QStringList args = GetParam().Args;
    for (QString& arg : args)
        arg.replace("FOLDER", work.FilePath("demo"));
    const TToolRun run = RunTool(args);
    EXPECT_EQ(run.Code, ToolRefused);
    EXPECT_TRUE(run.Err.contains(GetParam().Said)) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(GetParam().Usage)) << run.Err.toStdString();
    EXPECT_TRUE(run.Out.isEmpty());
    EXPECT_TRUE(FilesBelow(work.Path()).isEmpty());
    // Looked for separately: the map above pairs file names with bytes, so a folder made before
    // the refusal and left empty need not show in it.
    EXPECT_FALSE(QFile::exists(work.FilePath("demo")));
}

// Rows that name no usage expect that of demo; the first three get the general one because no
// known subcommand was given. The numbers lie just outside their ranges: 0 and 1025 films around 1
// to 1024, and a seed of 18446744073709551616, which is 2^64 and so one more than 64 bits hold.
// Case becomes part of the test's name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    BadArguments, CatalogueToolRefuses,
    ::testing::Values(
        TBadArguments{"NoSubcommand", {}, "no subcommand", "Usage: zarvesta-catalogue COMMAND"},
        TBadArguments{"UnknownSubcommand",
                      {"frobnicate", "FOLDER"},
                      "unknown subcommand",
                      "Usage: zarvesta-catalogue COMMAND"},
        TBadArguments{"HelpOfNoSubcommand",
                      {"help", "frobnicate"},
                      "help takes one of the subcommands",
                      "Usage: zarvesta-catalogue COMMAND"},
        TBadArguments{"NoFolder", {"demo"}, "needs a FOLDER"},
        TBadArguments{"NoFolderOnlyOptions", {"demo", "--films", "3"}, "needs a FOLDER"},
        TBadArguments{"TwoFolders", {"demo", "FOLDER", "FOLDER"}, "unexpected argument"},
        TBadArguments{"EmptyFolderName", {"demo", ""}, "folder name is empty"},
        TBadArguments{"NoFilms", {"demo", "FOLDER", "--films", "0"}, "1 to 1024"},
        TBadArguments{"TooManyFilms", {"demo", "FOLDER", "--films", "1025"}, "1 to 1024"},
        TBadArguments{"NegativeFilms", {"demo", "FOLDER", "--films=-5"}, "1 to 1024"},
        TBadArguments{"FilmsNotANumber", {"demo", "FOLDER", "--films", "many"}, "1 to 1024"},
        TBadArguments{"FilmsWithoutValue", {"demo", "FOLDER", "--films"}, "needs a value"},
        TBadArguments{
            "FilmsTwice", {"demo", "FOLDER", "--films", "2", "--films", "3"}, "given twice"},
        TBadArguments{"SeedNegative", {"demo", "FOLDER", "--seed", "-1"}, "seed must be"},
        TBadArguments{
            "SeedTooLarge", {"demo", "FOLDER", "--seed", "18446744073709551616"}, "seed must be"},
        TBadArguments{"SeedNotANumber", {"demo", "FOLDER", "--seed", "abc"}, "seed must be"},
        TBadArguments{"UnknownOption", {"demo", "FOLDER", "--colour", "red"}, "unknown option"}),
    [](const auto& testCase) { return std::string(testCase.param.Case); });

TEST(CatalogueTool, AcceptsTheBoundsOfTheFilmCountAndTheSeed) {
    WorkFolder work;
    // The fewest films with the largest seed, 2^64 - 1, both written as --name=value where most of
    // the refused rows use two arguments.
    const TToolRun one =
        RunTool({"demo", work.FilePath("one"), "--films=1", "--seed=18446744073709551615"});
    EXPECT_EQ(one.Code, ToolDone) << one.Err.toStdString();
    // The space after "film" makes the singular count: "1 films" would not match.
    EXPECT_TRUE(one.Out.contains("1 film ")) << one.Out.toStdString();
    // A file that was not written has size 0 and fails here as well.
    EXPECT_EQ(QFile(work.FilePath("one/base/records.dat")).size(), 712);
}

// Any catalogue file already there means a catalogue: none of them is replaced
// and no poster is added.
class CatalogueToolKeepsCatalogue : public ::testing::TestWithParam<const char*> {};

TEST_P(CatalogueToolKeepsCatalogue, AndRefusesWithCodeTwo) {
    WorkFolder work;
    const QString existing = GetParam();
    work.WriteFile(existing, "an author's catalogue");
    // Taken after the file is written and before the run, so that the comparison below shows a
    // file changed, added or removed.
    const QMap<QString, QByteArray> before = FilesBelow(work.Path());

    const TToolRun run = RunTool({"demo", work.Path(), "--films", "3"});
    EXPECT_EQ(run.Code, ToolRefused);
    EXPECT_TRUE(run.Err.contains("never overwritten")) << run.Err.toStdString();
    // The message has to name the very file that was found, in the platform's spelling of paths.
    EXPECT_TRUE(run.Err.contains(QDir::toNativeSeparators(work.FilePath(existing))))
        << run.Err.toStdString();
    EXPECT_EQ(FilesBelow(work.Path()), before);
    EXPECT_FALSE(QFile::exists(work.FilePath("base/posters")));
}

// Each file stands alone in its run, so any one of the three has to be enough for a refusal.
INSTANTIATE_TEST_SUITE_P(CatalogueFiles, CatalogueToolKeepsCatalogue,
                         ::testing::Values("base/records.dat", "base/recinds.dat",
                                           "base/memos.dat"));

TEST(CatalogueTool, HelpPrintsTheUsageOfEverySubcommand) {
    for (const char* help : {"help", "--help", "-h"}) {
        const TToolRun run = RunTool({help});
        EXPECT_EQ(run.Code, ToolDone);
        EXPECT_TRUE(run.Err.isEmpty());
        EXPECT_EQ(run.Out, CatalogueToolUsage());
    }
    // The two leading spaces and the word FOLDER tie the match to the command's entry in the list,
    // not to a mention elsewhere in the text.
    for (const char* command :
         {"info", "check", "export", "import", "compact", "poster", "remove", "demo"})
        EXPECT_TRUE(CatalogueToolUsage().contains(QStringLiteral("  %1 FOLDER").arg(command)))
            << command;
}

// A subcommand's help: with --help or -h anywhere among its arguments, or as
// "help COMMAND"; nothing is read or written.
TEST(CatalogueTool, EverySubcommandHasItsOwnHelp) {
    WorkFolder work;
    for (const char* command :
         {"info", "check", "export", "import", "compact", "poster", "remove", "demo"}) {
        SCOPED_TRACE(command);
        // This output is the reference that both option forms below must repeat exactly.
        const TToolRun asked = RunTool({"help", command});
        EXPECT_EQ(asked.Code, ToolDone);
        EXPECT_TRUE(asked.Out.startsWith(
            QStringLiteral("Usage: zarvesta-catalogue %1 FOLDER").arg(command)))
            << asked.Out.toStdString();
        // The folder "x" does not exist, so the second form also shows that help is answered
        // before the folder is looked at.
        for (const QStringList& args :
             {QStringList{command, "--help"}, QStringList{command, work.FilePath("x"), "-h"}}) {
            const TToolRun run = RunTool(args);
            EXPECT_EQ(run.Code, ToolDone);
            EXPECT_EQ(run.Out, asked.Out);
            EXPECT_TRUE(run.Err.isEmpty());
        }
    }
    EXPECT_TRUE(FilesBelow(work.Path()).isEmpty());
    const QString demo = RunTool({"demo", "--help"}).Out;
    EXPECT_TRUE(demo.contains("--films N"));
    EXPECT_TRUE(demo.contains("--seed S"));
    EXPECT_TRUE(demo.contains("base/records.dat"));
    EXPECT_TRUE(demo.contains("never overwrites a catalogue"));
}

} // namespace
