// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/core/exception.h"

#include <QString>

#include <cstdint>
#include <functional>

// The lock file's bytes, text and life: docs/store.md, "catalogue.lock".

// One writer at a time on a catalogue folder, and readers that never see the
// files of two saves mixed. Both are advisory locks on one file in "base"
// ("base/catalogue.lock"), which the system drops when its holder ends however
// it ends, so a killed writer leaves nothing stale behind. While the writer's
// lock is held the file's text names its holder, for the one kept waiting; it
// is emptied at release, so that a catalogue sent elsewhere names no host.
//
// A catalogue may come from anyone: the lock file is opened without following
// a link and without blocking, and used only where it is a regular file with
// no other name. Anything else is ELockFileUnusable: a writer refuses, a
// reader reads without the lock. No wait for either lock lasts beyond its
// bound (5 s): a holder that is stopped keeps nobody for ever.

// The name this process gives as a writer ("zarvesta-catalogue import",
// "Зарвеста"); the process id and the host are added to it.
void SetCatalogueWriterName(const QString& name);

// Raised when a lock is still kept after the wait. Holder is what the lock
// file says of the writer (empty when it says nothing, and for a wait on
// readers, who write nothing).
class ECatalogueBusy : public Exception {
public:
    // What kept the waiter out: another writer (a writer's wait for the
    // writer's lock), a writer renaming the files (a reader's wait, or the
    // wait of a load that holds no writer's lock), or readers still reading
    // (a writer's wait to rename).
    enum class TBusy { Writing, Renaming, Reading };
    ECatalogueBusy(const QString& base, const QString& holder, TBusy busy = TBusy::Writing);
    const QString& Base() const { return base_; }
    const QString& Holder() const { return holder_; }
    TBusy Busy() const { return busy_; }

private:
    QString base_;
    QString holder_;
    TBusy busy_;
};

// Raised where "base/catalogue.lock" is there but is no regular file of its
// own. It is an EInOutError, so that what goes on without a lock file that
// cannot be opened (a load at opening) goes on without this one too; the
// writer's lock and a save raise it, and write nothing anywhere.
class ELockFileUnusable : public EInOutError {
public:
    enum class TKind { Link, Fifo, Folder, Device, Socket, HardLink, Other };
    ELockFileUnusable(const QString& path, TKind kind);
    TKind Kind() const { return kind_; }

private:
    TKind kind_;
};

// How long a wait for a lock lasts; Waiting is called once, with the holder,
// when a writer has to wait for another writer at all. A negative bound is
// the process's own (see SetCatalogueLockWait).
struct TLockWait {
    int Milliseconds = -1;
    std::function<void(const QString& holder)> Waiting;
};

// The bound of every wait of this process that names none, 5 s unless set;
// tests shorten it. A negative value gives the 5 s back.
void SetCatalogueLockWait(int milliseconds);

// The writer's lock on the catalogue in `folder` (the folder holding "base"),
// held while the object lives. It waits as `wait` says for another writer,
// then raises ECatalogueBusy; ELockFileUnusable as above, EInOutError where
// the lock file cannot be opened. The store's read-write load and its save
// take it themselves for their own duration unless this process already holds
// it; a change that loads, edits and saves holds it across all three.
class TCatalogueLock {
public:
    explicit TCatalogueLock(const QString& folder, const TLockWait& wait = {});
    ~TCatalogueLock();
    TCatalogueLock(const TCatalogueLock&) = delete;
    TCatalogueLock& operator=(const TCatalogueLock&) = delete;

private:
    int fd_ = -1;
    QString key_;
};

// Whether this process holds the writer's lock on the catalogue in `folder`.
bool HoldsCatalogueLock(const QString& folder);
// A number for this process's holding of that lock, new each time the lock is
// taken; 0 where it does not hold it. What a holder leaves is a leftover to
// the next one, even in the same process.
std::uint64_t CatalogueLockHolding(const QString& folder);

// The second lock, on the files themselves: a writer holds it exclusively
// while it renames files (a commit, a recovery), readers share it while they
// read. Either waits at most the process's bound, then raises ECatalogueBusy
// (Renaming for a reader, Reading for a writer). Without a lock file that can
// be opened (a read-only medium) or with one that is unusable it is a no-op,
// as no writer can take the writer's lock there either; it never makes the
// file for a reader, nor raises ELockFileUnusable.
class TCatalogueFilesLock {
public:
    enum TMode { Reading, Renaming };
    TCatalogueFilesLock(const QString& folder, TMode mode);
    ~TCatalogueFilesLock();
    TCatalogueFilesLock(const TCatalogueFilesLock&) = delete;
    TCatalogueFilesLock& operator=(const TCatalogueFilesLock&) = delete;

private:
    int fd_ = -1;
};
