// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// What the program's arguments ask for, read before any window exists.
struct TCommandLine {
    enum class TAction { Run, Help, Version, Error };
    TAction Action = TAction::Run;
    // The catalogue folder to work in; empty for the working folder as it is.
    QString Folder;
    // The folder is the user's own catalogue, made when it is missing.
    bool UserCatalogue = false;
    // Help and version: the answer for standard output. Error: the message
    // for standard error, ending in a hint at --help.
    QString Text;
};

// The user's catalogue folder: "zarvesta" in the user's data folder
// ($XDG_DATA_HOME, by default ~/.local/share).
QString UserCatalogueFolder(const QString& dataHome);

// Reads the arguments after the program's name: at most one FOLDER, or
// --user-catalogue in its place, and --help, --version. dataHome is the
// user's data folder, used only by --user-catalogue.
TCommandLine ParseCommandLine(const QStringList& arguments, const QString& dataHome,
                              const QString& version);

// Makes the folder of a Run the working folder, creating the user's catalogue
// folder when it is missing. Returns the message for standard error when the
// folder cannot be used: then nothing is changed.
QString EnterCatalogueFolder(const TCommandLine& commandLine);
