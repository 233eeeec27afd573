// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindow/posterdecoding.h"

#include "toolkit/core/threadsafety.h"

#include <QtGlobal>

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

// The decoding pool of the poster wall. A drawing is one batch of posters,
// taken by one consumer (the user-interface thread) in order, 0, 1, 2...
//
// - Claim: a poster is claimed once, by taking the batch's next index under
//   its mutex: by a worker, or by the consumer while it waits for its own
//   poster. Nobody claims while the finished posters not yet taken hold
//   kPosterWindowBytes or more (held_); the consumer claims only while they
//   hold less than a quarter of that, so that it is soon back to consuming.
// - Store: whoever decoded a poster stores it under the mutex. The consumer may
//   decode a cheap poster a second time when the worker that claimed it is
//   held up; the first result stored is kept, the later one dropped.
// - Free: the consumer's take frees the poster's held bytes; each decoding's
//   share of the memory budget is given back as it ends, whatever the way out.
// - Wake: storing the consumer's next poster wakes the consumer; a take wakes
//   every worker waiting for room at once, when half the window is free; giving
//   budget back wakes every thread waiting for budget; stopping the batch wakes
//   every worker.
// - No deadlock: the consumer never waits for room, only for a poster that is
//   claimed (one that is not it claims itself: nothing is held then), and the
//   thread decoding it waits only for budget. A thread waits for budget only
//   while it holds none, and no share is larger than the whole budget, so the
//   holders always finish and give theirs back.
// - The pool serves one batch at a time: the consumer posts it, and stops it
//   and waits until no worker touches it before it goes.

// The memory that the finished posters not yet taken may hold together: enough
// that the workers seldom wait for the consumer (some 200 cells of a wall of
// ten rows), little beside the wall itself.
constexpr qint64 kPosterWindowBytes = 4LL * 1024 * 1024;

// The budget of one drawing, on all threads together.
class TMemoryBudget {
public:
    explicit TMemoryBudget(qint64 total) : total_(total), free_(total) {}

    qint64 Total() const { return total_; }

    // Waits until the bytes are free and takes them.
    void Take(qint64 bytes) EXCLUDES(mutex_);
    // Takes the bytes if they are free now; never waits.
    bool TryTake(qint64 bytes) EXCLUDES(mutex_);
    void Give(qint64 bytes) EXCLUDES(mutex_);

private:
    const qint64 total_;
    TMutex mutex_;
    TCondition freed_;
    qint64 free_ GUARDED_BY(mutex_);
};

// The share of the budget that one decoding holds, given back on every way
// out. It belongs to the one thread that decodes, so it needs no lock.
class TBudgetShare {
public:
    explicit TBudgetShare(TMemoryBudget& budget) : budget_(budget) {}
    TBudgetShare(const TBudgetShare&) = delete;
    TBudgetShare& operator=(const TBudgetShare&) = delete;
    ~TBudgetShare() { budget_.Give(held_); }

    // Holds at least `bytes` (at most the whole budget, which a picture then
    // has to itself): what is held is given back first, then the whole is
    // waited for.
    void WaitFor(qint64 bytes);
    // Holds at least `bytes` if that much is free now; never waits.
    bool GrowTo(qint64 bytes);

private:
    TMemoryBudget& budget_;
    qint64 held_ = 0;
};

// Decodes poster `index` within the budget; with cheapOnly, nullopt for a
// poster that is not cheap to decode again. Errors are thrown.
using TPosterDecoder = std::function<std::optional<TDecodedPoster>(
    std::size_t index, TMemoryBudget& budget, bool cheapOnly)>;

// A finished poster or its error, and the bytes it holds.
struct TPosterSlot {
    std::optional<TDecodedPoster> Poster;
    std::exception_ptr Error;
    qint64 Bytes = 0;
};

// What a finished poster holds: its cell, its part and the file kept for it.
qint64 HeldBytes(const TDecodedPoster& poster);

// One drawing's posters, decoded ahead of the consumer within the drawing's
// budget.
class TPosterBatch {
public:
    TPosterBatch(std::size_t count, qint64 budgetBytes, TPosterDecoder decode,
                 TBatchTimings timings);

    // A worker's part: decodes posters until none is left or the batch stops.
    void Work() EXCLUDES(mutex_);
    // The consumer's part: waits for the poster at index, decoding the next
    // ones meanwhile, and takes it out of the batch.
    TPosterSlot Take(std::size_t index) EXCLUDES(mutex_);
    void Stop() EXCLUDES(mutex_);

private:
    std::optional<std::size_t> ClaimForWorker() EXCLUDES(mutex_);
    void AwaitReady(std::size_t index) REQUIRES(mutex_);
    bool ConsumerMayClaim() const REQUIRES(mutex_);
    void DecodeAheadHere() REQUIRES(mutex_);
    bool WaitBriefly(std::size_t index) REQUIRES(mutex_);
    void WaitUntilReady(std::size_t index) REQUIRES(mutex_);
    void DecodeStalledHere(std::size_t index) REQUIRES(mutex_);
    TPosterSlot TakeOut(std::size_t index) REQUIRES(mutex_);
    bool Ready(std::size_t index) const REQUIRES(mutex_);
    bool Claimable() const REQUIRES(mutex_);
    std::optional<TPosterSlot> Compute(std::size_t index, bool cheapOnly);
    bool Store(std::size_t index, TPosterSlot result) REQUIRES(mutex_);
    bool Covers(std::size_t index) const REQUIRES(mutex_);
    void DropPartIfCovered(std::size_t index) REQUIRES(mutex_);

    const std::size_t count_;
    const TPosterDecoder decode_;
    const TBatchTimings timings_;
    TMemoryBudget budget_;

    TMutex mutex_;
    // The consumer waits on it for its next poster.
    TCondition partReady_;
    // Workers wait on it for room in the window, or for the stop.
    TCondition roomFreed_;
    std::vector<TPosterSlot> slots_ GUARDED_BY(mutex_);
    // The next poster to claim, and the next one the consumer takes.
    std::size_t next_ GUARDED_BY(mutex_) = 0;
    std::size_t consumed_ GUARDED_BY(mutex_) = 0;
    // The bytes of the stored posters not yet taken (their Bytes summed).
    qint64 held_ GUARDED_BY(mutex_) = 0;
    std::size_t waitingWorkers_ GUARDED_BY(mutex_) = 0;
    bool stop_ GUARDED_BY(mutex_) = false;
};

// Threads kept for the life of the program, so that a drawing does not start
// and join them (and their allocation arenas) each time. They serve one batch
// at a time.
class TDecoderPool {
public:
    explicit TDecoderPool(std::size_t threads);
    ~TDecoderPool();
    TDecoderPool(const TDecoderPool&) = delete;
    TDecoderPool& operator=(const TDecoderPool&) = delete;

    std::size_t Size() const { return workers_.size(); }

    // Hands the batch to every worker.
    void Post(TPosterBatch& batch) EXCLUDES(mutex_);
    // Stops the batch and waits until no worker touches it any more.
    void Finish(TPosterBatch& batch) EXCLUDES(mutex_);

private:
    void Serve() EXCLUDES(mutex_);
    TPosterBatch* AwaitBatch(std::size_t& seen) EXCLUDES(mutex_);

    TMutex mutex_;
    TCondition posted_;
    TCondition idle_;
    TPosterBatch* batch_ GUARDED_BY(mutex_) = nullptr;
    // Counts the posted batches, so that each worker serves each one once.
    std::size_t generation_ GUARDED_BY(mutex_) = 0;
    // The workers still in the posted batch.
    std::size_t busy_ GUARDED_BY(mutex_) = 0;
    bool closing_ GUARDED_BY(mutex_) = false;
    // Last, so that the threads are joined before the rest goes.
    std::vector<std::jthread> workers_;
};
