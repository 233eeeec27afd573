// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace {
const QString kProgram = QStringLiteral("zarvesta");

TCommandLine Refused(const QString& message) {
    TCommandLine result;
    result.Action = TCommandLine::TAction::Error;
    result.Text =
        QStringLiteral("%1: %2\nTry \"%1 --help\" for more information.\n").arg(kProgram, message);
    return result;
}

QString HelpText() {
    return QStringLiteral(
               "Usage: %1 [FOLDER]\n"
               "       %1 --user-catalogue\n"
               "Browse and edit a catalogue of Soviet and Russian films.\n"
               "\n"
               "The catalogue is the folder \"base\" in FOLDER, or in the working folder\n"
               "when no FOLDER is given; FOLDER must exist.\n"
               "\n"
               "  --user-catalogue  use the user's own catalogue folder,\n"
               "                    $XDG_DATA_HOME/zarvesta (~/.local/share/zarvesta),\n"
               "                    made when it is missing\n"
               "  --help            show this help and exit\n"
               "  --version         show the version and exit\n"
               "\n"
               "In the window: Ctrl+F finds a film by its title, director or cast,\n"
               "Ctrl+Shift+F filters the poster wall by kind, origin, decade, category\n"
               "or a word, Ctrl+E shows the editing panel.\n")
        .arg(kProgram);
}
} // namespace

QString UserCatalogueFolder(const QString& dataHome) {
    return QDir(dataHome).filePath(kProgram);
}

TCommandLine ParseCommandLine(const QStringList& arguments, const QString& dataHome,
                              const QString& version) {
    TCommandLine result;
    bool folderGiven = false;
    bool optionsEnded = false;
    for (const QString& argument : arguments) {
        if (!optionsEnded && argument == QStringLiteral("--help")) {
            return {TCommandLine::TAction::Help, {}, false, HelpText()};
        } else if (!optionsEnded && argument == QStringLiteral("--version")) {
            return {TCommandLine::TAction::Version,
                    {},
                    false,
                    QStringLiteral("%1 %2\n").arg(kProgram, version)};
        } else if (!optionsEnded && argument == QStringLiteral("--")) {
            optionsEnded = true;
            continue;
        }
        const bool user = !optionsEnded && argument == QStringLiteral("--user-catalogue");
        if (!user && !optionsEnded && argument.startsWith('-') && argument.size() > 1)
            return Refused(QStringLiteral("unknown option \"%1\"").arg(argument));
        if (folderGiven)
            return Refused(QStringLiteral("only one catalogue folder can be given, not also \"%1\"")
                               .arg(argument));
        folderGiven = true;
        if (user) {
            if (dataHome.isEmpty())
                return Refused(QStringLiteral("the user's data folder is not known"));
            result.Folder = UserCatalogueFolder(dataHome);
            result.UserCatalogue = true;
        } else if (argument.isEmpty()) {
            return Refused(QStringLiteral("the folder name is empty"));
        } else {
            result.Folder = argument;
        }
    }
    return result;
}

QString EnterCatalogueFolder(const TCommandLine& commandLine) {
    if (commandLine.Action != TCommandLine::TAction::Run || commandLine.Folder.isEmpty())
        return {};
    const QString& folder = commandLine.Folder;
    if (commandLine.UserCatalogue && !QFileInfo::exists(folder) && !QDir().mkpath(folder))
        return QStringLiteral("%1: cannot create the catalogue folder \"%2\"\n")
            .arg(kProgram, folder);
    const QFileInfo info(folder);
    if (!info.exists())
        return QStringLiteral("%1: the catalogue folder \"%2\" does not exist\n")
            .arg(kProgram, folder);
    if (!info.isDir())
        return QStringLiteral("%1: \"%2\" is not a folder\n").arg(kProgram, folder);
    if (!QDir::setCurrent(folder))
        return QStringLiteral("%1: cannot open the catalogue folder \"%2\": %3\n")
            .arg(kProgram, folder, QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}
