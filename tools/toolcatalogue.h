// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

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

// Saves the tables through the store's save; a missing "base" (and FOLDER) is
// made first and removed again when the save fails.
void SaveCatalogueTo(const QString& folder);
