// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/cataloguefolder.h"
#include "store/cataloguelock.h"

#include <memory>

// Who takes the writer's lock when, and what a lock that cannot be had means
// to each. Every taker but a save gets none where the folder has no "base"
// (nothing to recover: the load then says what is wrong), and every taker
// ECatalogueBusy where another writer keeps the lock beyond the wait. Beyond
// that:
enum class TLockFor {
    // The window's load of a catalogue it opens: no lock file is made beyond a
    // "base" that links out of the folder (the load then reads as a reader
    // does), and a lock file that cannot be opened (a read-only medium, a full
    // disk) or is unusable gives none: no writer can hold it then, and the
    // recovery's renames fail on their own where they may not be made.
    Opening,
    // The store's own read-write load for a writer: as an opening, but it
    // takes the lock beyond a "base" that links out (the writer was allowed to).
    Loading,
    // A writer that loads, changes and saves under one lock (the tool's
    // writing commands): none where the lock file cannot be opened (the load
    // then names the file that stops it), but an unusable one (a link, a FIFO,
    // a folder) raises ELockFileUnusable: nothing is changed under it.
    Changing,
    // A save: every failure raises, before anything is written or asked; a
    // missing "base" is "Invalid filename", as no save makes one.
    Saving,
};

// The writer's lock on the catalogue in `folder` as `purpose` takes it, held
// while the result lives; null where it goes on without one.
std::unique_ptr<TCatalogueLock> TakeWriterLock(const TCatalogueFolder& folder, TLockFor purpose,
                                               const TLockWait& wait = {});
