// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The catalogue folder of a subcommand (the folder that holds "base"), loaded
// and saved by the store's own load and save. Errors are Exception, with the
// folder named in the message.

// FOLDER/base, as the user would write it.
QString BaseFolderOf(const QString& folder);

// Loads the catalogue for a subcommand that only reads: the files are opened for
// reading only. A FOLDER without "base" is refused.
void LoadForReading(const QString& folder);

// Loads the catalogue for a subcommand that saves it. A FOLDER without "base" is
// refused unless `mayBeEmpty`, when the tables stay empty.
void LoadForWriting(const QString& folder, bool mayBeEmpty = false);

// Saves the tables through the store's save.
void SaveCatalogueTo(const QString& folder);

// The folders a writing subcommand makes, to be removed again when it fails.
class TMadeFolders {
public:
    // Makes the folder and the missing ones above it. Exception when it cannot.
    void Make(const QString& path);
    // Removes the folders made, the deepest first, where they are still empty.
    void Undo();

private:
    QStringList made_;
};
