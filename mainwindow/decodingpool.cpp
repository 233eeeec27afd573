// SPDX-License-Identifier: GPL-3.0-or-later
#include "decodingpool.h"

#include <algorithm>
#include <utility>

void TMemoryBudget::Take(qint64 bytes) {
    TMutexLock lock(mutex_);
    while (bytes > free_)
        freed_.Wait(mutex_);
    free_ -= bytes;
}

bool TMemoryBudget::TryTake(qint64 bytes) {
    TMutexLock lock(mutex_);
    if (bytes > free_)
        return false;
    free_ -= bytes;
    return true;
}

void TMemoryBudget::Give(qint64 bytes) {
    if (bytes == 0)
        return;
    {
        TMutexLock lock(mutex_);
        free_ += bytes;
    }
    freed_.NotifyAll();
}

void TBudgetShare::WaitFor(qint64 bytes) {
    bytes = std::min(bytes, budget_.Total());
    if (bytes <= held_)
        return;
    budget_.Give(std::exchange(held_, 0));
    budget_.Take(bytes);
    held_ = bytes;
}

bool TBudgetShare::GrowTo(qint64 bytes) {
    bytes = std::min(bytes, budget_.Total());
    if (bytes <= held_)
        return true;
    if (!budget_.TryTake(bytes - held_))
        return false;
    held_ = bytes;
    return true;
}

qint64 HeldBytes(const TDecodedPoster& poster) {
    return poster.Part.sizeInBytes() + poster.Cell.sizeInBytes() + poster.Source.Bytes().size();
}

TPosterBatch::TPosterBatch(std::size_t count, qint64 budgetBytes, TPosterDecoder decode,
                           TBatchTimings timings)
    : count_(count), decode_(std::move(decode)), timings_(timings), budget_(budgetBytes),
      slots_(count) {}

void TPosterBatch::Work() {
    while (const std::optional<std::size_t> index = ClaimForWorker()) {
        if (timings_.WorkerDelay.count() > 0)
            std::this_thread::sleep_for(timings_.WorkerDelay);
        TPosterSlot result = *Compute(*index, false);
        bool next;
        {
            TMutexLock lock(mutex_);
            next = Store(*index, std::move(result));
        }
        // Only the consumer waits for posters, and only for its next one.
        if (next)
            partReady_.NotifyOne();
    }
}

// The next poster for a worker, once there is room for it; nullopt when none
// is left or the batch stops.
std::optional<std::size_t> TPosterBatch::ClaimForWorker() {
    TMutexLock lock(mutex_);
    while (!stop_ && next_ < count_ && !Claimable()) {
        ++waitingWorkers_;
        roomFreed_.Wait(mutex_);
        --waitingWorkers_;
    }
    if (stop_ || next_ >= count_)
        return std::nullopt;
    return next_++;
}

TPosterSlot TPosterBatch::Take(std::size_t index) {
    TMutexLock lock(mutex_);
    AwaitReady(index);
    TPosterSlot taken = TakeOut(index);
    // Workers waiting for room are woken together once half of it is free,
    // not one by one: waking a sleeping thread costs far more than handing it
    // a poster, on a virtual machine most of all.
    const bool wake = waitingWorkers_ > 0 && held_ <= kPosterWindowBytes / 2;
    lock.Unlock();
    if (wake)
        roomFreed_.NotifyAll();
    return taken;
}

void TPosterBatch::Stop() {
    {
        TMutexLock lock(mutex_);
        stop_ = true;
    }
    roomFreed_.NotifyAll();
}

// Decodes the next posters here while the workers are not far ahead, waits a
// little for the poster, decodes it here as well when it is cheap and its
// thread seems held up, and then waits for whichever result comes.
void TPosterBatch::AwaitReady(std::size_t index) {
    bool decodedAgain = false;
    while (!Ready(index)) {
        if (ConsumerMayClaim()) {
            DecodeAheadHere();
            continue;
        }
        if (decodedAgain || WaitBriefly(index)) {
            WaitUntilReady(index);
            return;
        }
        decodedAgain = true;
        DecodeStalledHere(index);
    }
}

// Decoding a poster takes the consumer away from consuming for a while: only
// when the workers are not far ahead, so that they do not run out of room
// meanwhile.
bool TPosterBatch::ConsumerMayClaim() const {
    return Claimable() && held_ < kPosterWindowBytes / 4;
}

void TPosterBatch::DecodeAheadHere() {
    const std::size_t claimed = next_++;
    mutex_.Unlock();
    TPosterSlot result = *Compute(claimed, false);
    mutex_.Lock();
    Store(claimed, std::move(result));
}

// Whether the poster is ready within the stall timeout.
bool TPosterBatch::WaitBriefly(std::size_t index) {
    const auto deadline = std::chrono::steady_clock::now() + timings_.StallTimeout;
    while (!Ready(index))
        if (!partReady_.WaitUntil(mutex_, deadline))
            return Ready(index);
    return true;
}

void TPosterBatch::WaitUntilReady(std::size_t index) {
    while (!Ready(index))
        partReady_.Wait(mutex_);
}

// A poster much later than a decoding takes is held up with its thread (a
// virtual machine's core taken away for a while): a cheap one is decoded here
// as well, and the first result kept.
void TPosterBatch::DecodeStalledHere(std::size_t index) {
    mutex_.Unlock();
    std::optional<TPosterSlot> result = Compute(index, true);
    mutex_.Lock();
    if (result)
        Store(index, std::move(*result));
}

TPosterSlot TPosterBatch::TakeOut(std::size_t index) {
    TPosterSlot taken = std::move(slots_[index]);
    slots_[index] = TPosterSlot{};
    held_ -= taken.Bytes;
    consumed_ = index + 1;
    return taken;
}

bool TPosterBatch::Ready(std::size_t index) const {
    return slots_[index].Poster || slots_[index].Error;
}

bool TPosterBatch::Claimable() const {
    return next_ < count_ && held_ < kPosterWindowBytes;
}

// Decodes the poster (with cheapOnly, nullopt for one that is not cheap); an
// error is kept in the slot. Runs without the mutex.
std::optional<TPosterSlot> TPosterBatch::Compute(std::size_t index, bool cheapOnly) {
    TPosterSlot result;
    try {
        result.Poster = decode_(index, budget_, cheapOnly);
        if (!result.Poster)
            return std::nullopt;
        result.Bytes = HeldBytes(*result.Poster);
    } catch (...) {
        result.Error = std::current_exception();
    }
    return result;
}

// Puts a decoded poster into its slot, unless it was decoded twice and the
// other result came first (and may have been taken already). True when it is
// stored and is the one the consumer takes next.
bool TPosterBatch::Store(std::size_t index, TPosterSlot result) {
    if (index < consumed_ || Ready(index))
        return false;
    held_ += result.Bytes;
    slots_[index] = std::move(result);
    if (index > 0)
        DropPartIfCovered(index - 1);
    DropPartIfCovered(index);
    return index == consumed_;
}

// Whether the poster at index, once finished, leaves nothing of the work
// bitmap that an earlier poster drew: it covers it, or it ends the walk.
bool TPosterBatch::Covers(std::size_t index) const {
    const TPosterSlot& slot = slots_[index];
    return slot.Error || (slot.Poster && !slot.Poster->Missing && !slot.Poster->Cell.isNull());
}

// A poster that comes stretched keeps its part (or its file) only for the
// work bitmap, which the next poster's part replaces when that one covers it:
// a finished poster waiting for its turn then holds its cell alone.
void TPosterBatch::DropPartIfCovered(std::size_t index) {
    TPosterSlot& slot = slots_[index];
    if (slot.Poster && !slot.Poster->Cell.isNull() && index + 1 < slots_.size() &&
        Covers(index + 1)) {
        slot.Poster->Part = QImage();
        slot.Poster->Source = TJPEGImage();
        held_ -= slot.Bytes - slot.Poster->Cell.sizeInBytes();
        slot.Bytes = slot.Poster->Cell.sizeInBytes();
    }
}

TDecoderPool::TDecoderPool(std::size_t threads) {
    for (std::size_t t = 0; t < threads; ++t)
        workers_.emplace_back([this] { Serve(); });
}

TDecoderPool::~TDecoderPool() {
    {
        TMutexLock lock(mutex_);
        closing_ = true;
    }
    posted_.NotifyAll();
}

void TDecoderPool::Post(TPosterBatch& batch) {
    {
        TMutexLock lock(mutex_);
        batch_ = &batch;
        ++generation_;
        busy_ = workers_.size();
    }
    posted_.NotifyAll();
}

void TDecoderPool::Finish(TPosterBatch& batch) {
    batch.Stop();
    TMutexLock lock(mutex_);
    while (busy_ != 0)
        idle_.Wait(mutex_);
    batch_ = nullptr;
}

void TDecoderPool::Serve() {
    std::size_t seen = 0;
    while (TPosterBatch* batch = AwaitBatch(seen)) {
        batch->Work();
        {
            TMutexLock lock(mutex_);
            --busy_;
        }
        idle_.NotifyAll();
    }
}

// The batch posted after the one seen last; null once the pool closes.
TPosterBatch* TDecoderPool::AwaitBatch(std::size_t& seen) {
    TMutexLock lock(mutex_);
    while (!closing_ && generation_ == seen)
        posted_.Wait(mutex_);
    if (closing_)
        return nullptr;
    seen = generation_;
    return batch_;
}
