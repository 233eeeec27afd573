// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/catalogue.h"
#include "store/cataloguefolder.h"
#include "store/pendingposters.h"
#include "store/saverecovery.h"
#include "toolkit/core/exception.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// The catalogue files and their paths: store/cataloguefolder.h (the program's
// catalogue folder is its working folder).

// How the load opens the files: for reading and writing, as the program always
// has (a read-only file is refused), or for reading only, for readers that
// never save (they then work on a read-only medium).
enum class TCatalogueAccess { ReadWrite, ReadOnly };

// An empty folder is the working folder.
//
// First finishes or undoes a save that was cut off (see RecoverInterruptedSave):
// silently when it can; when it cannot tell which catalogue is whole, every
// file stays as it is, nothing is loaded, the load counts as failed and
// Exception names the files kept. A read-only load changes no file: it reads
// the catalogue that the recovery would make (the old files of a save cut off
// before its commit, where they are still found, the new ones after it), and
// refuses only where the recovery could not decide either.
//
// A read-write load holds the writer's lock (see TCatalogueLock) unless the
// caller does; a read-only load waits at most for the renames of a commit.
//
// `use` says who loads: an opening (the window's start-up and Ctrl+O) leaves a
// cut-off save that names files beyond a link out of "base" for a writer, and
// reads the catalogue that writer's recovery would make (a SaveLeft note says
// so); a writer the user started (the tool's writing commands) finishes or
// undoes it where the record proves those files the save's own. An opening of
// a catalogue whose "base" links out of its folder (BaseLinkOutOfCatalogue)
// loads it as a read-only load does, taking no writer's lock and recovering
// nothing; its change check is kept as a read-write load keeps it.
//
// Then fills the tables and counters from the three files, in that order. A missing
// file leaves its table empty and its counter 1, and so does a folder of that
// name; a FIFO, a device or any other file that is no plain file is refused
// ("File access denied") without being read from. A trailing part of an entry
// and entries beyond a table's capacity are not read: a file is read up to its
// table's capacity and one entry more, whatever its size, and a file that holds
// more entries than its table keeps any save from dropping them
// (CatalogueLoadFailed, ECatalogueNotWhole naming it). On an input/output failure the
// entries read so far stay, the failing file's counter is the number of its
// entries read + 1, the files after it are not read, and EInOutError is raised.
void LoadCatalogue(TCatalogue& catalogue, const QString& folder = QString(),
                   TCatalogueAccess access = TCatalogueAccess::ReadWrite,
                   TCatalogueUse use = TCatalogueUse::Opening);

// Writes the used part of every table to its file. The new files are written
// beside the old ones (beside a link's target, for a file that is a symbolic
// link) and take their names together with a commit record, so that a
// failure, a killed process or a lost machine leaves the whole old catalogue
// or the whole new one (a failure raises EInOutError and leaves the old). Each
// new file keeps its old file's owner, group and access rights; where this user
// may not give them, or the old file is no plain file, the save is refused
// ("File access denied") before any file is replaced. A missing "base" folder
// is an error ("Invalid filename"); it is not created. After a load that failed
// (CatalogueLoadFailed) nothing is written and ECatalogueNotWhole is raised. A
// file at a name the save writes that this program did not leave there (a
// ".bak" that differs from its file, a ".tmp" beside a link's target outside
// "base") is never removed: the save is refused naming it (EForeignFile).
//
// The save holds the writer's lock (see TCatalogueLock) unless the caller does.
// With `replaceChanged`, when the files are no longer what this process last
// loaded from or saved to that folder (another program saved meanwhile), it
// asks first: false writes nothing and SaveCatalogue returns false.
//
// `newPosters` are posters made earlier without the lock (the window's picture
// dialog and drop) that this save's films may name: they are noted (see
// NotePendingPosters) before the first file is written, so that a save cut off
// takes them away again. The commit takes every note away; after a failure the
// note stays for the caller (ForgetPendingPosters while its edits live on).
//
// A catalogue file that is a symbolic link whose chain ends outside the
// catalogue folder is written through only where `followLinkOut` answers true.
// It is asked once for each such file, with the link's path and the absolute
// path of the file its chain ends at, before the lock is taken and before
// anything is written; without it (the default), or on false, the save
// refuses with ELinkOutOfCatalogue and writes nothing. The window catches that
// refusal, asks the author naming the target, and on yes saves again with one
// that answers true for that target alone; the tool passes one that answers
// true where the user gave --follow-links. A link whose chain ends inside the
// catalogue folder is written through at its target as always.
using TReplaceQuestion = std::function<bool()>;
using TFollowLinkOut = std::function<bool(const QString& link, const QString& target)>;
bool SaveCatalogue(TCatalogue& catalogue, const QString& folder = QString(),
                   const TReplaceQuestion& replaceChanged = {},
                   const std::vector<TPendingPoster>& newPosters = {},
                   const TFollowLinkOut& followLinkOut = {});

// The save's check of links out of the catalogue folder alone, for a writer
// that would rather refuse before it makes anything (the tool's posters) or
// ask before it saves: raises ELinkOutOfCatalogue where the save would.
void RequireLinksInCatalogue(const QString& folder = QString(),
                             const TFollowLinkOut& followLinkOut = {});

// What the three catalogue files in `folder` hold now: each one's size and
// hash, or that it is missing. A caller that asked the author about changed
// files without holding the writer's lock compares two of them to tell
// whether another program saved while the question was open.
struct TCatalogueFingerprint {
    struct TFile {
        bool Present = false;
        std::uint64_t Size = 0;
        std::uint64_t Hash = 0;
        bool operator==(const TFile&) const = default;
    };
    TFile Files[3];
    bool operator==(const TCatalogueFingerprint&) const = default;
};
TCatalogueFingerprint CatalogueFingerprint(const QString& folder = QString());

// Whether a save's record is still in "base" after SaveCatalogue raised: the
// save could not be undone at once, or its commit stands and only a flush
// failed. Which catalogue stands is then the next writer's recovery to settle,
// so a caller keeps the posters it made for the save (and their note) for it.
bool SaveLeftUnsettled(const QString& folder = QString());

// Raises ECatalogueNotWhole where a save would, after a load that stopped
// part-way or found a file that holds more than its table.
void RequireCatalogueWhole(const TCatalogue& catalogue);

// The save refused after a load that stopped part-way, or that found a file
// holding more entries than its table (`overfull`), whose unread records it
// would lose.
class ECatalogueNotWhole : public Exception {
public:
    explicit ECatalogueNotWhole(const QString& overfull = QString());
    const QString& Overfull() const { return overfull_; }

private:
    QString overfull_;
};

// The save refused because a file of someone else's lies at a name it writes;
// the file goes along for messages in other words.
class EForeignFile : public Exception {
public:
    explicit EForeignFile(const QString& path);
    const QString& Path() const { return path_; }

private:
    QString path_;
};

// The save refused because a catalogue file is a symbolic link whose chain
// ends outside the catalogue folder and writing through it was not allowed;
// the link and the file it ends at go along for messages in other words.
class ELinkOutOfCatalogue : public Exception {
public:
    // `folder`: the link is "base" itself, and the target the folder it ends at.
    ELinkOutOfCatalogue(const QString& link, const QString& target, bool folder = false);
    const QString& Link() const { return link_; }
    const QString& Target() const { return target_; }
    bool Folder() const { return folder_; }

private:
    QString link_;
    QString target_;
    bool folder_ = false;
};

// Where "base" is a symbolic link whose chain ends outside the catalogue
// folder, the absolute path of the folder it ends at; empty otherwise (no
// link, a link inside the folder, a dangling one). Such a "base" is the
// catalogue's own only where the user says so: an opening reads it as a
// read-only load does (no lock file made, no record or note acted on), and a
// save or a writer's lock goes there only where `followLinkOut` answers true.
QString BaseLinkOutOfCatalogue(const QString& folder = QString());

// Raises ELinkOutOfCatalogue (Folder() true) for such a "base" unless
// `followLinkOut` answers true for it; a writer calls it before its lock,
// which would make the lock file there. SaveCatalogue and
// RequireLinksInCatalogue check it first.
void RequireBaseInCatalogue(const QString& folder, const TFollowLinkOut& followLinkOut);

// The same for "base/posters": where the poster folder is a symbolic link
// that leads out of the catalogue folder, a new poster is written there only
// where the user allows it (asked with the link and the folder it leads to).
QString PosterFolderLinkOutOfCatalogue(const QString& folder = QString());
void RequirePosterFolderInCatalogue(const QString& folder, const TFollowLinkOut& followLinkOut);

// The files of the catalogue's last load that hold more entries than their
// tables (see TOverfullFile).
const std::vector<TOverfullFile>& CatalogueOverfullFiles(const TCatalogue& catalogue);

// The notes of the last read-write load's recovery: the files it kept aside
// (see RecoverInterruptedSave), for the author to hear of; empty otherwise.
const TRecoveryNotes& CatalogueRecoveryNotes(const TCatalogue& catalogue);
