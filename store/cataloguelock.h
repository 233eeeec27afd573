// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/core/exception.h"

#include <QString>

#include <cstdint>
#include <functional>

// One writer at a time on a catalogue folder, and readers that never see the
// files of two saves mixed. Both are advisory locks on one file in "base"
// ("base/catalogue.lock"), which the system drops when its holder ends however
// it ends, so a killed writer leaves nothing stale behind. The file's text
// names the writer holding it, for the one that is kept waiting.

// The name this process gives as a writer ("zarvesta-catalogue import",
// "Зарвеста"); the process id and the host are added to it.
void SetCatalogueWriterName(const QString& name);

// Raised when another writer keeps the catalogue past the wait. Holder is what
// the lock file says of it (empty when it says nothing).
class ECatalogueBusy : public Exception {
public:
    ECatalogueBusy(const QString& base, const QString& holder);
    const QString& Base() const { return base_; }
    const QString& Holder() const { return holder_; }

private:
    QString base_;
    QString holder_;
};

// How long a writer waits for another one; Waiting is called once, with the
// holder, when it has to wait at all.
struct TLockWait {
    int Milliseconds = 5000;
    std::function<void(const QString& holder)> Waiting;
};

// The writer's lock on the catalogue in `folder` (the folder holding "base"),
// held while the object lives. It waits as `wait` says for another writer, then
// raises ECatalogueBusy; EInOutError where the lock file cannot be opened. The
// store's read-write load and its save take it themselves for their own
// duration unless this process already holds it; a change that loads, edits
// and saves holds it across all three.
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
// read. Without a lock file that can be opened (a read-only medium) it is a
// no-op, as no writer can work there either.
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
