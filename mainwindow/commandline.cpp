// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace {
// This also names the user's catalogue folder, so changing it would make the program look for that
// catalogue elsewhere.
const QString kProgram = QStringLiteral("zarvesta");

// Both values go into one arg() call, which fills the markers in a single pass: a "%1" inside a
// message that quotes the user's argument stays as typed.
TCommandLine Refused(const QString& message) {
    TCommandLine result;
    result.Action = TCommandLine::TAction::Error;
    result.Text =
        QStringLiteral("%1: %2\nTry \"%1 --help\" for more information.\n").arg(kProgram, message);
    return result;
}

QString HelpText() {
    // The single arg() at the end replaces each %1. The percent signs around LOCALAPPDATA are left
    // alone, because a marker needs a digit after the sign.
    return QStringLiteral(
               "Usage: %1 [FOLDER]\n"
               "       %1 --user-catalogue [FOLDER]\n"
               "Browse and edit a catalogue of Soviet and Russian films.\n"
               "\n"
               "The catalogue is the folder \"base\" in FOLDER, or in the working folder\n"
               "when no FOLDER is given; FOLDER must exist.\n"
               "\n"
               "  --user-catalogue  without FOLDER, use the user's own catalogue folder,\n"
#ifdef _WIN32
               "                    %LOCALAPPDATA%\\zarvesta, made when it is missing\n"
#else
               "                    $XDG_DATA_HOME/zarvesta (~/.local/share/zarvesta),\n"
               "                    made when it is missing\n"
#endif
               "  -h, --help        show this help and exit\n"
               "  --version         show the version and exit\n"
               "\n"
               "In the window: F1 lists the window's keys; Ctrl+F finds a film by its\n"
               "title, director or cast, F3 the next one;\n"
               "Ctrl+Shift+F filters the poster wall by kind, origin, decade, category\n"
               "or a word; Ctrl+O opens another catalogue folder; Ctrl+E shows the\n"
               "editing panel; F6 moves to the poster wall, where the arrow keys move\n"
               "from poster to poster, Return shows the film and Escape goes back;\n"
               "Ctrl+M opens the shown film's magnet link, Ctrl+Shift+M copies it; the\n"
               "mouse wheel over the wall scrolls it a column of posters a notch.\n")
        .arg(kProgram);
}

// The toolkit's own options (Qt's, for the display, the style and the
// window): how many arguments one takes from position i on, with its value,
// or 0 when the argument is none of them. Each may be given with one dash or
// two, and its value after "=" or as the next argument.
int ToolkitOptionLength(const QStringList& arguments, qsizetype i) {
    static const QStringList withValue = {
        "platform",        "platformpluginpath", "platformtheme", "plugin",
        "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
        "display",         "geometry",           "style",         "stylesheet",
        "qmljsdebugger",   "fontengine",         "name",          "title",
        "visual"};
    static const QStringList alone = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
    // The caller passes only arguments that start with a dash, so one or two characters are cut:
    // "-style" and "--style" both become "style".
    QString name = arguments[i].mid(arguments[i].startsWith(QStringLiteral("--")) ? 2 : 1);
    const qsizetype equals = name.indexOf('=');
    // "--style=fusion" carries its value and takes one argument. An option without a value,
    // written as "--reverse=1", is not recognised.
    if (equals >= 0)
        return withValue.contains(name.left(equals)) ? 1 : 0;
    if (alone.contains(name))
        return 1;
    // "-style fusion" takes two arguments, whatever the second looks like. As the last argument,
    // "-style" has no value and gives 0, so the caller refuses it as unknown.
    if (withValue.contains(name))
        return i + 1 < arguments.size() ? 2 : 0;
    return 0;
}
} // namespace

// Only joins the path; EnterCatalogueFolder creates the folder when needed.
QString UserCatalogueFolder(const QString& dataHome) {
    return QDir(dataHome).filePath(kProgram);
}

// Goes over the arguments twice: first for help and version, then for the folder and options,
// stopping at the first error. The disk is not touched here; whether the folder exists is left to
// EnterCatalogueFolder.
TCommandLine ParseCommandLine(const QStringList& arguments, const QString& dataHome,
                              const QString& version) {
    // Help and version answer wherever they are asked, before anything else
    // on the line is looked at.
    for (const QString& argument : arguments) {
        // What follows "--" is a folder name even if it looks like an option: "zarvesta -- --help"
        // opens a folder called "--help".
        if (argument == QStringLiteral("--"))
            break;
        if (argument == QStringLiteral("--help") || argument == QStringLiteral("-h"))
            return {TCommandLine::TAction::Help, {}, false, HelpText()};
        if (argument == QStringLiteral("--version"))
            return {TCommandLine::TAction::Version,
                    {},
                    false,
                    QStringLiteral("%1 %2\n").arg(kProgram, version)};
    }
    TCommandLine result;
    bool folderGiven = false;
    bool userCatalogue = false;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Only the first "--" ends the options; a second one is taken as a folder name.
        if (!optionsEnded && argument == QStringLiteral("--")) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument == QStringLiteral("--user-catalogue")) {
            userCatalogue = true;
            continue;
        }
        // A lone "-" is too short to be an option and counts as a folder name.
        if (!optionsEnded && argument.startsWith('-') && argument.size() > 1) {
            // The toolkit takes its own options out of the line itself.
            if (const int taken = ToolkitOptionLength(arguments, i)) {
                // The loop adds one itself, so an option with a separate value (2) moves i by one
                // more and one that stands alone (1) by none.
                i += taken - 1;
                continue;
            }
            return Refused(QStringLiteral("unknown option \"%1\"").arg(argument));
        }
        if (folderGiven)
            return Refused(QStringLiteral("only one catalogue folder can be given, not also \"%1\"")
                               .arg(argument));
        // An empty Folder in the result stands for the working folder. Accepting an empty
        // argument, such as a quoted shell variable that is not set, would silently open that one
        // instead.
        if (argument.isEmpty())
            return Refused(QStringLiteral("the folder name is empty"));
        folderGiven = true;
        result.Folder = argument;
    }
    // A folder given beside --user-catalogue is a folder dropped on the menu
    // entry: it is the one opened.
    if (userCatalogue && !folderGiven) {
        // Joined to an empty data folder, the name would become a path relative to the working
        // folder.
        if (dataHome.isEmpty())
            return Refused(QStringLiteral("the user's data folder is not known"));
        result.Folder = UserCatalogueFolder(dataHome);
        // Set only for the folder worked out here, so that EnterCatalogueFolder may create it; a
        // folder typed by the user is never created.
        result.UserCatalogue = true;
    }
    return result;
}

// Changes the working folder of the whole process, so relative paths used afterwards start from
// the catalogue folder. Returns a finished message with its line end, or an empty string on
// success or when there is nothing to enter.
QString EnterCatalogueFolder(const TCommandLine& commandLine) {
    if (commandLine.Action != TCommandLine::TAction::Run || commandLine.Folder.isEmpty())
        return {};
    const QString& folder = commandLine.Folder;
    // mkpath() also makes missing parent folders. If something that is not a folder already has
    // the name, this step is passed over and the isDir() check below reports it.
    if (commandLine.UserCatalogue && !QFileInfo::exists(folder) && !QDir().mkpath(folder))
        return QStringLiteral("%1: cannot create the catalogue folder \"%2\"\n")
            .arg(kProgram, folder);
    // Queried only after the folder may have been made, so that the checks see it.
    const QFileInfo info(folder);
    if (!info.exists())
        return QStringLiteral("%1: the catalogue folder \"%2\" does not exist\n")
            .arg(kProgram, folder);
    if (!info.isDir())
        return QStringLiteral("%1: \"%2\" is not a folder\n").arg(kProgram, folder);
    // A folder that exists may still refuse entry, so this can fail after both checks have passed.
    // errno is read at once, before another call can overwrite it.
    if (!QDir::setCurrent(folder))
        return QStringLiteral("%1: cannot open the catalogue folder \"%2\": %3\n")
            .arg(kProgram, folder, QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}
