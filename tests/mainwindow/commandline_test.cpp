// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/commandline.h"

#include "tests/support/workfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using TAction = TCommandLine::TAction;

// Parses with a fixed data folder and version, so the expected results don't depend on the
// machine: "--user-catalogue" gives "/home/u/.local/share" plus "/zarvesta". Tests that need
// another data folder call ParseCommandLine themselves.
TCommandLine Parse(const QStringList& arguments) {
    return ParseCommandLine(arguments, QStringLiteral("/home/u/.local/share"),
                            QStringLiteral("1.2.3"));
}

// Each row must parse to Run. A named folder wins over "--user-catalogue" in either order, and
// UserCatalogue is then false; with no arguments the folder stays empty, which later means staying
// in the working folder.
TEST(CommandLine, ReadsAFolderTheUsersCatalogueOrNothing) {
    struct Case {
        QStringList arguments;
        QString folder;
        bool user;
    } cases[] = {
        {{}, {}, false},
        {{"films"}, "films", false},
        {{"/srv/каталог фильмов"}, "/srv/каталог фильмов", false},
        {{"--", "--odd-name"}, "--odd-name", false},
        {{"-"}, "-", false},
        {{"--user-catalogue"}, "/home/u/.local/share/zarvesta", true},
        // A folder dropped on the menu entry comes after its option and wins.
        {{"--user-catalogue", "/media/фильмы"}, "/media/фильмы", false},
        {{"films", "--user-catalogue"}, "films", false},
        // The toolkit's own options, with their values, are left to it.
        {{"-platform", "offscreen", "films"}, "films", false},
        {{"--platform", "xcb", "--user-catalogue"}, "/home/u/.local/share/zarvesta", true},
        {{"-style=fusion", "-reverse", "films"}, "films", false},
        {{"films", "-qwindowtitle", "Каталог"}, "films", false},
    };
    for (const Case& c : cases) {
        const TCommandLine parsed = Parse(c.arguments);
        // The arguments are printed with each failure, as nothing else tells which row of the
        // table it came from.
        EXPECT_EQ(parsed.Action, TAction::Run) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(parsed.Folder, c.folder) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(parsed.UserCatalogue, c.user) << c.arguments.join(' ').toStdString();
    }
}

// The parser prints nothing here: it hands the answer back in Text, next to the Action.
TEST(CommandLine, AnswersHelpAndVersionOnStandardOutput) {
    const TCommandLine help = Parse({"--help"});
    EXPECT_EQ(help.Action, TAction::Help);
    EXPECT_TRUE(help.Text.startsWith("Usage: zarvesta [FOLDER]\n")) << help.Text.toStdString();
    EXPECT_TRUE(help.Text.contains("--user-catalogue")) << help.Text.toStdString();
    // The user's folder as the platform names it.
#ifdef _WIN32
    EXPECT_TRUE(help.Text.contains("%LOCALAPPDATA%\\zarvesta")) << help.Text.toStdString();
    EXPECT_FALSE(help.Text.contains("XDG")) << help.Text.toStdString();
#else
    EXPECT_TRUE(help.Text.contains("$XDG_DATA_HOME/zarvesta")) << help.Text.toStdString();
#endif
    EXPECT_TRUE(help.Text.contains("Ctrl+F")) << help.Text.toStdString();
    // Not covered by the check for "Ctrl+F" above: "Ctrl+Shift+F" doesn't contain that string, so
    // each of the two keys needs its own line.
    EXPECT_TRUE(help.Text.contains("Ctrl+Shift+F filters the poster wall"))
        << help.Text.toStdString();
    EXPECT_TRUE(help.Text.contains("Ctrl+O opens another catalogue")) << help.Text.toStdString();
    for (const char* key :
         {"F1 lists the window's keys", "F6 moves to", "Ctrl+M opens", "Ctrl+Shift+M copies"})
        EXPECT_TRUE(help.Text.contains(key)) << key;
    // Compared with the whole text of "--help", so the short form can't drift from the long one.
    EXPECT_EQ(Parse({"-h"}).Text, help.Text);
    // Asked anywhere, help and version win over what comes before them, a
    // bad argument included.
    EXPECT_EQ(Parse({"films", "--help"}).Action, TAction::Help);
    // "--bogus" alone is an Error, so the parser can't settle on the first bad argument before it
    // has looked for help and version further on.
    EXPECT_EQ(Parse({"--bogus", "-h"}).Action, TAction::Help);
    EXPECT_EQ(Parse({"a", "b", "--version"}).Action, TAction::Version);
    const TCommandLine version = Parse({"--version"});
    EXPECT_EQ(version.Action, TAction::Version);
    EXPECT_EQ(version.Text, "zarvesta 1.2.3\n");
    // After "--" they are folder names.
    EXPECT_EQ(Parse({"--", "--help"}).Folder, "--help");
}

// An Error carries its whole output in Text: one line naming the offending argument, then the
// hint. With "--user-catalogue a b", "a" replaces the user's catalogue and "b" is the one folder
// too many.
TEST(CommandLine, RefusesWhatItCannotUseWithAMessageAndAHint) {
    // The message is only the first line of the expected text; the loop appends the hint that all
    // rows share.
    struct Case {
        QStringList arguments;
        const char* message;
    } cases[] = {
        {{"--bogus"}, "zarvesta: unknown option \"--bogus\"\n"},
        {{"-x"}, "zarvesta: unknown option \"-x\"\n"},
        {{"a", "b"}, "zarvesta: only one catalogue folder can be given, not also \"b\"\n"},
        {{"--user-catalogue", "a", "b"},
         "zarvesta: only one catalogue folder can be given, not also \"b\"\n"},
        // A toolkit option without its value is no option of the toolkit.
        {{"films", "-platform"}, "zarvesta: unknown option \"-platform\"\n"},
        {{"-platform-x"}, "zarvesta: unknown option \"-platform-x\"\n"},
        {{""}, "zarvesta: the folder name is empty\n"},
    };
    for (const Case& c : cases) {
        const TCommandLine parsed = Parse(c.arguments);
        EXPECT_EQ(parsed.Action, TAction::Error);
        EXPECT_EQ(parsed.Text,
                  QString(c.message) + "Try \"zarvesta --help\" for more information.\n");
    }
    // With an empty data folder there is nowhere to put the user's catalogue, and this is refused
    // while parsing, before any folder is entered or made.
    const TCommandLine noHome = ParseCommandLine({"--user-catalogue"}, {}, "1");
    EXPECT_EQ(noHome.Action, TAction::Error);
    EXPECT_TRUE(noHome.Text.contains("data folder")) << noHome.Text.toStdString();
}

// EnterCatalogueFolder changes the working folder of the whole process. The tests name what they
// make in Folder by relative names such as "a-file", so they rely on starting with Folder as the
// working folder.
class CatalogueFolder : public ::testing::Test {
protected:
    WorkFolder Folder;
    // Both sides of a comparison are made canonical, so a symbolic link in the temporary path
    // doesn't make one folder look like two. A path that doesn't exist gives an empty string, so
    // compare only existing folders.
    QString Current() const { return QFileInfo(QDir::currentPath()).canonicalFilePath(); }
    QString Canonical(const QString& relative) const {
        return QFileInfo(Folder.FilePath(relative)).canonicalFilePath();
    }
};

// An empty string from EnterCatalogueFolder means success; otherwise it returns the message to
// show.
TEST_F(CatalogueFolder, AFolderBecomesTheWorkingFolder) {
    Folder.MakeFolder("other/base");
    const TCommandLine run = Parse({Folder.FilePath("other")});
    EXPECT_EQ(EnterCatalogueFolder(run), QString());
    EXPECT_EQ(Current(), Canonical("other"));
    // A relative folder is taken from the working folder.
    Folder.MakeFolder("other/inner");
    // "inner" is found only because the call above has already entered "other"; the order of these
    // steps matters.
    EXPECT_EQ(EnterCatalogueFolder(Parse({"inner"})), QString());
    EXPECT_EQ(Current(), Canonical("other/inner"));
    // No folder: the working folder stays.
    EXPECT_EQ(EnterCatalogueFolder(Parse({})), QString());
    EXPECT_EQ(Current(), Canonical("other/inner"));
}

TEST_F(CatalogueFolder, AMissingFolderOrAFileIsRefusedAndNothingChanges) {
    Folder.WriteFile("a-file", "x");
    const QString before = Current();
    EXPECT_EQ(EnterCatalogueFolder(Parse({"missing"})),
              "zarvesta: the catalogue folder \"missing\" does not exist\n");
    EXPECT_EQ(EnterCatalogueFolder(Parse({"a-file"})), "zarvesta: \"a-file\" is not a folder\n");
    // Unlike the user's own catalogue, a folder named on the command line is not created when
    // missing.
    EXPECT_FALSE(QFileInfo::exists("missing"));
    EXPECT_EQ(Current(), before);
}

TEST_F(CatalogueFolder, AFolderThatCannotBeEnteredIsRefused) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no POSIX access rights";
#else
    // Root passes over the permission bits, so the folder locked below would still open.
    if (geteuid() == 0)
        GTEST_SKIP() << "root enters every folder";
    Folder.MakeFolder("locked");
    ASSERT_EQ(chmod(Folder.FilePath("locked").toLocal8Bit().constData(), 0), 0);
    // The result is kept and the rights are given back before the check, so that the folder
    // doesn't stay locked when the test ends.
    const QString problem = EnterCatalogueFolder(Parse({"locked"}));
    chmod(Folder.FilePath("locked").toLocal8Bit().constData(), 0700);
    EXPECT_TRUE(problem.startsWith("zarvesta: cannot open the catalogue folder \"locked\": "))
        << problem.toStdString();
#endif
}

TEST_F(CatalogueFolder, TheUsersCatalogueIsMadeWhenMissing) {
    const QString dataHome = Folder.FilePath("home/.local/share");
    const TCommandLine user = ParseCommandLine({"--user-catalogue"}, dataHome, "1");
    // Nothing under "home" exists yet, so the missing parents must be made along with "zarvesta"
    // itself.
    EXPECT_EQ(EnterCatalogueFolder(user), QString());
    EXPECT_EQ(Current(), Canonical("home/.local/share/zarvesta"));
    // Once there it is used as it is.
    Folder.WriteFile("home/.local/share/zarvesta/base/records.dat", "kept");
    // Leaves the catalogue first, so that the second call really has to enter it again.
    QDir::setCurrent(Folder.Path());
    EXPECT_EQ(EnterCatalogueFolder(user), QString());
    EXPECT_EQ(Folder.ReadFile("home/.local/share/zarvesta/base/records.dat"), "kept");
    // A file in its place is not replaced.
    QDir::setCurrent(Folder.Path());
    Folder.WriteFile("file-home/zarvesta", "x");
    const TCommandLine blocked =
        ParseCommandLine({"--user-catalogue"}, Folder.FilePath("file-home"), "1");
    // Here the catalogue's own path, "file-home/zarvesta", is a file. Below, that file serves as
    // the data folder, so the path becomes "file-home/zarvesta/zarvesta" and it is the creation
    // that fails, with a different message.
    EXPECT_TRUE(EnterCatalogueFolder(blocked).contains("is not a folder"));
    // Nor is a file where a parent folder should be.
    const TCommandLine underFile =
        ParseCommandLine({"--user-catalogue"}, Folder.FilePath("file-home/zarvesta"), "1");
    EXPECT_TRUE(EnterCatalogueFolder(underFile).startsWith("zarvesta: cannot create"));
    // Checked after both refusals: neither may have overwritten the file.
    EXPECT_EQ(Folder.ReadFile("file-home/zarvesta"), "x");
}

} // namespace
