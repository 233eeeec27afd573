// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolfixture.h"
#include "toolrun.h"

#include "tools/toolio.h"

#include "store/cataloguefiles.h"
#include "store/tables.h"
#include "tests/store/storetestsupport.h"
#include "tests/support/processcost.h"
#include "tests/support/workfolder.h"
#include "tests/toolkit/graphics/graphics_fixtures.h"
#include "tests/toolkit/graphics/handmadejpeg.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

// One way of spoiling a catalogue and what check must say about it. The test writes a good
// catalogue, lets Do spoil it, then compares the tool's output with Problems line by line, so
// Problems must stand in the order in which check prints them.
struct TDamage {
    // Becomes the last part of the test's name, so it must be unique within the suite and hold
    // only letters, digits and underscores, as GoogleTest requires.
    const char* Case;
    // Runs after the good catalogue is on disk and may change its tables (through InTables) or the
    // poster files directly.
    std::function<void(const WorkFolder&)> Do;
    // The lines check prints; "P/" stands for the poster folder, and a line
    // ending in "..." needs only to begin with the rest.
    QStringList Problems;
};

// Changes the tables of the catalogue in the work folder.
void ChangeTables(const WorkFolder& work, const std::function<void()>& change) {
    // The tables are globals that an earlier test may have left filled, so they are read afresh
    // from this folder before the change. The change itself touches memory only; without the save
    // that follows, check would still see the good catalogue.
    LoadCatalogue(work.Path());
    change();
    SaveTables(work.Path());
}

// Turns a change of the tables alone into the form TDamage::Do needs. The change is captured by
// value because the returned function runs long after this call has ended: the cases are built
// when the suite is set up, and each runs in its own test.
std::function<void(const WorkFolder&)> InTables(std::function<void()> change) {
    return [change](const WorkFolder& work) { ChangeTables(work, change); };
}

// Cuts a file of the work folder to its first `bytes` bytes. The size must be below the file's
// own, since resize would otherwise lengthen it. A failed ASSERT leaves only this function: the
// failure is recorded, but the calling test goes on.
void Truncate(const WorkFolder& work, const char* relative, int bytes) {
    QFile file(work.FilePath(relative));
    ASSERT_TRUE(file.resize(bytes));
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in TDamage's namespace.
// Without it a failing case would be shown as a dump of the struct's bytes instead of by its name.
void PrintTo(const TDamage& damage, std::ostream* out) {
    *out << damage.Case;
}

// Needs no set-up of its own: each case makes its own work folder and catalogue in the test body,
// so no case sees another's damage.
class CheckFinds : public ::testing::TestWithParam<TDamage> {};

TEST_P(CheckFinds, EachProblemOnOneLineWithItsFilm) {
    WorkFolder work;
    WriteGoodCatalogue(work.Path());
    GetParam().Do(work);
    const TToolRun run = RunTool({"check", work.Path()});
    // Problems found give the same exit code as a catalogue that cannot be read, so the code alone
    // does not tell the two apart; the lines compared below do.
    EXPECT_EQ(run.Code, ToolFailed) << run.Err.toStdString();
    QStringList lines = run.Out.split('\n');
    // Output that ends in a line feed splits into one element too many: "a\nb\n" gives "a", "b"
    // and "". Taking the empty last one off checks that the final line is complete and leaves one
    // element for each problem.
    ASSERT_EQ(lines.takeLast(), "");
    const QString posters = QDir::toNativeSeparators(work.FilePath("base/posters") + "/");
    // An ASSERT and not an EXPECT, because the loop below indexes Problems by the line's number
    // and would run past its end if check printed more lines than expected.
    ASSERT_EQ(lines.size(), GetParam().Problems.size()) << run.Out.toStdString();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A copy, as the parameter is const and the placeholder is replaced in place. Every "P/"
        // in the line is replaced, so an expected text must not hold these two characters for any
        // other reason.
        QString expected = GetParam().Problems[i];
        expected.replace("P/", posters);
        // Chopping the three dots leaves the prefix to compare. It serves lines whose end is
        // libjpeg's own wording, which the test does not pin down.
        if (expected.endsWith("..."))
            EXPECT_TRUE(lines[i].startsWith(expected.chopped(3))) << lines[i].toStdString();
        else
            EXPECT_EQ(lines[i].toStdString(), expected.toStdString());
    }
    // The count goes to standard error, apart from the problem lines: one line gives "1 problem
    // found", two give "2 problems found". Only the end is compared, so other text may come before
    // it.
    EXPECT_TRUE(run.Err.endsWith(
        QStringLiteral("%1 problem%2 found\n").arg(lines.size()).arg(lines.size() == 1 ? "" : "s")))
        << run.Err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Damage, CheckFinds,
    ::testing::Values(
        TDamage{"LengthByteAboveField",
                InTables([] {
                    // A length byte can hold up to 255 whatever the size of its field, so both a
                    // slight excess (9 for 4 characters) and the largest value (255 for 140) are
                    // tried.
                    Films[2].Year.Length = 9;
                    Films[3].Title.Length = 255;
                }),
                {"film 2: Year has a length byte of 9, above its 4 characters",
                 "film 3: Title has a length byte of 255, above its 140 characters"}},
        TDamage{"NulInAStoredText",
                InTables([] {
                    // Chars counts from 0 and the message from 1, so Chars[3] is reported as
                    // character 4. Description lines, like films, are numbered from 1 in the
                    // tables already.
                    Films[2].Director.Chars[3] = '\0';
                    DescriptionLines[1].Chars[0] = '\0';
                }),
                {"film 1: description line 1 (line 1): character 1 of 14 is a NUL byte: the "
                 "window shows the text only up to it",
                 "film 2: Director: character 4 of 10 is a NUL byte: the window shows the text "
                 "only up to it"}},
        TDamage{"DescriptionLineLengthByte",
                InTables([] { DescriptionLines[3].Length = 200; }),
                {"film 3: description line 1 (line 3) has a length byte of 200, above its 80 "
                 "characters"}},
        TDamage{"RowOutsideItsTable",
                InTables([] { Films[3].DescriptionRow = 9; }),
                {"film 3: description row 9 is outside the rows table (3 rows): the film shows "
                 "no description"}},
        TDamage{"LineOutsideItsTable",
                InTables([] { DescriptionRows[1].Lines[1] = 50; }),
                {"film 1: description line 2 is line 50, outside the lines table (3 lines): it "
                 "reads as empty"}},
        TDamage{"RowSharedByTwoFilms",
                InTables([] { Films[3].DescriptionRow = 1; }),
                {"film 3: description row 1 is shared with film 1"}},
        TDamage{"LineSharedByTwoFilms",
                InTables([] { DescriptionRows[3].Lines[0] = 2; }),
                {"film 3: description line 1 (line 2) is shared with description line 2 of "
                 "film 1"}},
        TDamage{"LineTwiceInOneRow",
                InTables([] { DescriptionRows[1].Lines[1] = 1; }),
                {"film 1: description line 2 (line 1) is shared with its own description line "
                 "1"}},
        TDamage{"FilmsFromAnEmptyTitleOn",
                InTables([] { Films[2].Title.Length = 0; }),
                {"film 2: no title: the film list ends before this film",
                 "film 3: the film list never shows this film (film 2 has no title)"}},
        TDamage{"FilmsFromAnEmptyPosterNameOn",
                InTables([] { Films[2].PosterName.Length = 0; }),
                {"film 2: no poster name: the poster wall ends before this film",
                 "film 3: the poster wall never shows this film (film 2 has no poster name)",
                 "the poster file \"P/leto000002.jpg\" is named by no film"}},
        TDamage{"PosterNameTheWallRefuses",
                InTables([] { AssignText(Films[1].PosterName, "../records"); }),
                {"film 1: the poster name \"../records\" is not a plain file name; the wall "
                 "shows no poster for it",
                 "the poster file \"P/vesna00001.jpg\" is named by no film"}},
        TDamage{"MissingPosterFile",
                [](const WorkFolder& work) {
                    QFile::remove(work.FilePath("base/posters/osen000003.jpg"));
                },
                {"film 3: the poster file \"P/osen000003.jpg\" is missing"}},
        TDamage{"PosterFileThatIsNoJPEG",
                [](const WorkFolder& work) {
                    // The name still ends in .jpg, so the verdict has to come from the file's
                    // content.
                    work.WriteFile("base/posters/osen000003.jpg", "GIF89a, not a JPEG");
                },
                {"film 3: the poster file \"P/osen000003.jpg\" does not decode: it is not a JPEG "
                 "picture"}},
        TDamage{"PosterFileFarTooShortForItsPicture",
                [](const WorkFolder& work) {
                    // The 64 x 48 picture is cut after the first byte of its first scan's data,
                    // and its header is made to declare 9400 x 9000. This must be refused as
                    // undecodable, unlike the next case, where a poster merely cut short is
                    // reported as damaged.
                    work.WriteFile("base/posters/osen000003.jpg",
                                   CutOffAfterHeader(MakeJpeg({.Progressive = true}), 9400, 9000));
                },
                {"film 3: the poster file \"P/osen000003.jpg\" does not decode: it does not "
                 "decode as a JPEG picture (libjpeg: Premature end of input file)"}},
        TDamage{"PosterFileCutShort",
                [](const WorkFolder& work) { Truncate(work, "base/posters/leto000002.jpg", 700); },
                {"film 2: the poster file \"P/leto000002.jpg\" is damaged: libjpeg stepped over "
                 "..."}},
        TDamage{"PosterFileOfAnotherSize",
                [](const WorkFolder& work) {
                    QFile::remove(work.FilePath("base/posters/osen000003.jpg"));
                    // The same name as before, so film 3 still finds its poster and the size is
                    // the only thing wrong.
                    WritePosterFile(work.Path(), "osen000003", 200, 300);
                },
                {"film 3: the poster file \"P/osen000003.jpg\" is 200 x 300 pixels, not 180 x "
                 "250"}},
        TDamage{"PosterFileNoFilmNames",
                [](const WorkFolder& work) {
                    WritePosterFile(work.Path(), "aaaaaaaaaa");
                    // Must not be reported: the one expected line is for the .jpg file, so a file
                    // of another kind in the poster folder is no problem.
                    work.WriteFile("base/posters/notes.txt", "not a poster");
                },
                {"the poster file \"P/aaaaaaaaaa.jpg\" is named by no film"}},
        TDamage{"HashesThatAreNotFortyHexadecimals",
                InTables([] {
                    AssignText(Films[1].MagnetHash, "0123");
                    // Forty characters long, with only the final "g" out of place, so a check of
                    // the length alone would miss it. Film 1 has the wrong length and film 3 an
                    // empty hash.
                    AssignText(Films[2].MagnetHash, "0123456789abcdef0123456789ABCDEF0123456g");
                    Films[3].MagnetHash.Length = 0;
                }),
                {"film 1: the hash \"0123\" is not 40 hexadecimal characters",
                 "film 2: the hash \"0123456789abcdef0123456789ABCDEF0123456g\" is not 40 "
                 "hexadecimal characters",
                 "film 3: the hash \"\" is not 40 hexadecimal characters"}},
        // Each named with the first film of its hash; one film that repeats
        // another both ways is named once.
        TDamage{
            "FilmsSharingAHash",
            InTables([] {
                // Differs from the other two hashes only in the case of its last digit, so hashes
                // have to be compared without regard to case. Film 3 is then given film 1's title
                // and year as well, yet only its hash is reported.
                AssignText(Films[2].MagnetHash, "000000000000000000000000000000000000000A");
                AssignText(Films[3].MagnetHash, "000000000000000000000000000000000000000a");
                AssignText(Films[1].MagnetHash, "000000000000000000000000000000000000000a");
                AssignString(Films[3].Title, QStringLiteral("Весна"));
                AssignString(Films[3].Year, QStringLiteral("1951"));
            }),
            {"film 2: the same magnet hash as film 1", "film 3: the same magnet hash as film 1"}},
        // Titles folded as the window's find box folds them; another year is
        // another film.
        TDamage{"FilmsSharingTitleAndYear",
                InTables([] {
                    AssignString(Films[1].Title, QStringLiteral("Ёлка"));
                    // Matches film 1's title only once case, the outer spaces and the difference
                    // between Ё and Е are all folded away.
                    AssignString(Films[3].Title, QStringLiteral(" ЕЛКА "));
                    AssignString(Films[3].Year, QStringLiteral("1951"));
                    // Folds to the same title too, but film 2 keeps its own year and so is not
                    // reported.
                    AssignString(Films[2].Title, QStringLiteral("ёлка"));
                }),
                {"film 3: the same title and year as film 1"}},
        TDamage{"ProblemsInFilmOrder",
                InTables([] {
                    // The damage is done in the order 3, 1, 2 while the lines are expected as 1,
                    // 2, 3. Film 3's two lines come from different checks and still stand
                    // together, so the output is grouped by film and not by check.
                    Films[3].Year.Length = 9;
                    AssignText(Films[1].MagnetHash, "0");
                    Films[2].Title.Length = 0;
                }),
                {"film 1: the hash \"0\" is not 40 hexadecimal characters",
                 "film 2: no title: the film list ends before this film",
                 "film 3: Year has a length byte of 9, above its 4 characters",
                 "film 3: the film list never shows this film (film 2 has no title)"}}),
    [](const auto& testCase) { return std::string(testCase.param.Case); });

// 1024 films, each with its own poster whose header declares a progressive
// picture of nearly 100 megapixels in a few hundred bytes: each is refused at
// once, in a bounded time and memory (generous bounds, far below the half
// hour and the 507 MB a poster that such headers took to decode).
TEST(Check, PostersFarTooShortForTheirPicturesAreRefusedAtOnce) {
    WorkFolder work;
    // AddFilm adds to the global tables, so films left by an earlier test would take up places and
    // the loop could not add MaxFilms of its own.
    ClearTables();
    for (int k = 1; k <= MaxFilms; ++k) {
        // Pads the number with zeros to seven digits: film 1 gets "cut0000001", a name of ten
        // characters, and no two films share a file.
        const QString name = QStringLiteral("cut%1").arg(k, 7, 10, QLatin1Char('0'));
        const int sampling = k % 2 + 1; // 4:2:0 and 4:4:4 in turn
        // A real 16 x 16 JPEG, cut after one byte of scan data. The declared width runs from 9301
        // to 9400, so each header claims about 84 million pixels and neighbouring posters differ
        // in size.
        work.WriteFile("base/posters/" + name + ".jpg",
                       CutOffAfterHeader(MakeJpeg({.Width = 16,
                                                   .Height = 16,
                                                   .Progressive = true,
                                                   .HSamp = sampling,
                                                   .VSamp = sampling}),
                                         9400 - k % 100, 9000));
        AddFilm(QStringLiteral("Фильм"), name, HashOf(k));
    }
    SaveTables(work.Path());
    // Reset only now, after the posters and tables are made, so that the peak covers the check and
    // not the encoding of the pictures. The processor time is taken as a difference for the same
    // reason.
    ResetPeakResident();
    const double cpuBefore = CpuSeconds();
    const TToolRun run = RunTool({"check", work.Path()});
    const double cpu = CpuSeconds() - cpuBefore;
    const double peakMiB = StatusKiB("VmHWM:") / 1024.0;
    std::printf("check: peak %.0f MiB, %.2f s CPU for %d films\n", peakMiB, cpu, int(MaxFilms));
    EXPECT_EQ(run.Code, ToolFailed);
    // Counts only the lines with this ending. The films all have the same title, and any other
    // problem lines would not disturb the count.
    EXPECT_EQ(run.Out.count("(libjpeg: Premature end of input file)\n"), MaxFilms)
        << run.Out.toStdString();
    // 5 seconds, or 40 in a sanitized build, whose instrumented code runs several times slower.
    EXPECT_LT(cpu, 5.0 * (SanitizedBuild ? 8 : 1));
    // Sanitizers keep bookkeeping memory of their own, which would make the peak say little about
    // check itself.
    if (!SanitizedBuild) {
        EXPECT_LT(peakMiB, 1024);
    }
}

// The ground the CheckFinds cases stand on: a problem in the undamaged catalogue would add a line
// to theirs as well. With nothing found, check is silent on both streams and prints no count of
// zero.
TEST(Check, GoodCatalogueHasNoProblem) {
    WorkFolder work;
    WriteGoodCatalogue(work.Path());
    const TToolRun run = RunTool({"check", work.Path()});
    EXPECT_EQ(run.Code, ToolDone) << run.Out.toStdString() << run.Err.toStdString();
    EXPECT_TRUE(run.Out.isEmpty());
    EXPECT_TRUE(run.Err.isEmpty());
}

// A description of 32 lines fills its row with no ending 0, as the window's
// store writes it; readers stop after the 32nd line, so it is no problem.
TEST(Check, FullDescriptionRowIsNoProblem) {
    WorkFolder work;
    WriteGoodCatalogue(work.Path());
    ChangeTables(work, [] {
        for (int j = 0; j < LinesPerDescription; ++j) {
            AssignText(DescriptionLines[NextDescriptionLine], "line");
            DescriptionRows[2].Lines[j] = NextDescriptionLine++;
        }
    });
    const TToolRun run = RunTool({"check", work.Path()});
    EXPECT_EQ(run.Code, ToolDone) << run.Out.toStdString() << run.Err.toStdString();
    EXPECT_TRUE(run.Out.isEmpty()) << run.Out.toStdString();
}

// Progress goes to a terminal only: a redirected standard error gets the
// problem count and nothing else.
TEST(Check, ProgressOnlyOnATerminal) {
    WorkFolder work;
    WriteGoodCatalogue(work.Path());
    // The run is told that its standard error is a terminal. The other half of the rule is held by
    // GoodCatalogueHasNoProblem, which leaves this out and expects an empty standard error.
    const TToolRun run = RunTool({"check", work.Path()}, /*errIsTerminal*/ true);
    EXPECT_EQ(run.Code, ToolDone);
    EXPECT_TRUE(run.Err.contains("Checking poster files 3/3")) << run.Err.toStdString();
    EXPECT_TRUE(run.Out.isEmpty());
}

// Tries a path that does not exist and one that is a plain file instead of a folder. Both must
// give the same message, which is what tells this failure from a catalogue with problems, as the
// exit code is the same.
TEST(Check, CatalogueThatCannotBeReadFails) {
    WorkFolder work;
    work.WriteFile("plain", "x");
    for (const QString& folder : {work.FilePath("missing"), work.FilePath("plain")}) {
        const TToolRun run = RunTool({"check", folder});
        EXPECT_EQ(run.Code, ToolFailed);
        EXPECT_TRUE(run.Err.contains("holds no catalogue")) << run.Err.toStdString();
    }
}

} // namespace
