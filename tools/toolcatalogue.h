// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolargs.h"
#include "toolio.h"

#include "store/cataloguefiles.h"
#include "store/cataloguelock.h"
#include "store/lockpolicy.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The catalogue folder of a subcommand (the folder that holds "base"), loaded
// and saved by the store's own load and save. Errors are Exception, with the
// folder named in the message.

// FOLDER/base, as the user would write it.
QString BaseFolderOf(const QString& folder);

// Loads the catalogue for a subcommand that only reads: the files are opened for
// reading only. A FOLDER without "base" is refused.
void LoadForReading(TCatalogue& catalogue, const QString& folder);

// Whether a writing subcommand writes through a catalogue file that is a
// symbolic link out of the catalogue folder: only where the user gave
// --follow-links (FollowLinksOption, one of each writing subcommand's options).
enum class TLinksOut { Refuse, Follow };
inline constexpr TOptionSpec FollowLinksOption{"--follow-links", false};
TLinksOut LinksOutOf(const TToolArguments& parsed);
// The store's answer for a save (see SaveCatalogue).
TFollowLinkOut FollowLinksOut(TLinksOut links);
// The option's line in a writing subcommand's help.
QString FollowLinksHelp();

// Loads the catalogue for a subcommand that saves it. A FOLDER without "base" is
// refused unless `mayBeEmpty`, when the tables stay empty. A catalogue file
// that links out of the folder is refused here, before the subcommand makes
// anything, unless `links` follows it.
void LoadForWriting(TCatalogue& catalogue, const QString& folder, bool mayBeEmpty = false,
                    TLinksOut links = TLinksOut::Refuse);

// The writer's lock of a writing subcommand, taken before its load and held
// to the end of its save, as the store's policy takes it for a change
// (TLockFor::Changing). Another writer is waited for a few seconds (a line on
// a terminal says so); after that, or with an unusable lock file, the
// subcommand fails with Exception, having changed nothing. A "base" that is a
// symbolic link out of FOLDER is refused first, before the lock file is made
// there, unless `links` follows it.
class TToolLock {
public:
    TToolLock(const QString& folder, TToolIo& io, TLinksOut links = TLinksOut::Refuse);

private:
    std::unique_ptr<TCatalogueLock> lock_;
};

// Saves the tables through the store's save.
void SaveCatalogueTo(TCatalogue& catalogue, const QString& folder,
                     TLinksOut links = TLinksOut::Refuse);

// The frame of a subcommand that changes the catalogue, or with `dryRun` only
// tells what it would change: the writer's lock from the load to the save (no
// lock and a load for reading only with `dryRun`), then `change` on the
// tables, which says whether there is anything to save.
void ChangeCatalogue(TCatalogue& catalogue, const QString& folder, bool dryRun, TToolIo& io,
                     const std::function<bool()>& change, TLinksOut links = TLinksOut::Refuse);

// The folders a writing subcommand makes, to be removed again when it fails.
class TMadeFolders {
public:
    // Makes the folder and the missing ones above it. Exception when it cannot.
    void Make(const QString& path);
    // Removes the folders made, the deepest first, where they are still empty
    // (a "base" made here loses its lock file first).
    void Undo();

private:
    QStringList made_;
};
