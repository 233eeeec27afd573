#include "posterdecoding.h"

#include "toolkit/graphics/canvas.h"
#include "toolkit/graphics/jpegcodec.h"
#include "toolkit/graphics/jpegimage.h"

#include <QFileInfo>
#include <QThread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace {

std::atomic<bool> poolEnabled{true};
std::atomic<std::chrono::microseconds> stallTimeout{std::chrono::milliseconds(1)};
std::atomic<std::chrono::microseconds> workerDelay{std::chrono::microseconds(0)};

// The memory that the decodings of one drawing hold at once, on all threads
// together: what a single picture may take when drawn one by one (a file of
// the largest size and libjpeg's whole limit) and a little for the posters
// decoded beside it.
constexpr qint64 kBudgetSlack = 64LL * 1024 * 1024;
constexpr qint64 kDrawingBudget = kJPEGMaxFileBytes + kJPEGMaxMemory + kBudgetSlack;

// The bytes of a decoded part of at most maxWidth x maxHeight pixels.
qint64 PartBytes(int maxWidth, int maxHeight) {
    return qint64(maxWidth) * maxHeight * 4;
}

// A poster's file kept for its part, rather than the part itself, is no
// larger than the part, and decoding it again on the user-interface thread,
// outside the budget, takes little memory (a single-scan poster's rows).
constexpr qint64 kKeptDecodingBytes = 4LL * 1024 * 1024;

// The budget of one drawing. A thread waits for its share only while it holds
// none, so the threads that hold shares always finish and give them back.
class TMemoryBudget {
public:
    explicit TMemoryBudget(qint64 total) : total_(total), free_(total) {}

    qint64 Total() const { return total_; }

    // Waits until the bytes are free and takes them.
    void Take(qint64 bytes) {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [&] { return bytes <= free_; });
        free_ -= bytes;
    }

    bool TryTake(qint64 bytes) {
        std::lock_guard lock(mutex_);
        if (bytes > free_)
            return false;
        free_ -= bytes;
        return true;
    }

    void Give(qint64 bytes) {
        if (bytes == 0)
            return;
        {
            std::lock_guard lock(mutex_);
            free_ += bytes;
        }
        freed_.notify_all();
    }

private:
    const qint64 total_;
    qint64 free_;
    std::mutex mutex_;
    std::condition_variable freed_;
};

// The share of the budget that one decoding holds, given back on every way out.
class TShare {
public:
    explicit TShare(TMemoryBudget& budget) : budget_(budget) {}
    TShare(const TShare&) = delete;
    TShare& operator=(const TShare&) = delete;
    ~TShare() { budget_.Give(held_); }

    // Holds at least `bytes` (at most the whole budget, which a picture then
    // has to itself): what is held is given back first, then the whole is
    // waited for.
    void WaitFor(qint64 bytes) {
        bytes = std::min(bytes, budget_.Total());
        if (bytes <= held_)
            return;
        budget_.Give(std::exchange(held_, 0));
        budget_.Take(bytes);
        held_ = bytes;
    }

    // Holds at least `bytes` if that much is free now; never waits.
    bool GrowTo(qint64 bytes) {
        bytes = std::min(bytes, budget_.Total());
        if (bytes <= held_)
            return true;
        if (!budget_.TryTake(bytes - held_))
            return false;
        held_ = bytes;
        return true;
    }

private:
    TMemoryBudget& budget_;
    qint64 held_ = 0;
};

// Loads the file within the share: first for the file's size as it stands,
// then for what its header says the decoding takes. A share that cannot grow
// at once is given back and the whole waited for, and the file read again.
void LoadWithin(TShare& share, const QString& path, qint64 fileSize, qint64 extra,
                TJPEGImage& picture) {
    // A larger file is refused before it is read.
    qint64 wanted = std::min(fileSize, kJPEGMaxFileBytes) + extra;
    for (;;) {
        share.WaitFor(wanted);
        picture.LoadFromFile(path);
        wanted = picture.DecodingBytes() + extra;
        if (share.GrowTo(wanted))
            return;
        picture = TJPEGImage();
    }
}

// Whether the worker stretches the poster into its cell: when its part fills
// the work bitmap and the cell is no larger than it, so that a finished poster
// waiting for its turn holds little.
bool StretchedAhead(const TPosterJob& job, const TJPEGImage& picture, int maxWidth, int maxHeight) {
    return picture.Width() >= maxWidth && picture.Height() >= maxHeight && job.CellWidth > 0 &&
           job.CellHeight > 0 &&
           qint64(job.CellWidth) * job.CellHeight <= qint64(maxWidth) * maxHeight;
}

// A small file whose decoding takes little memory and time: a single-scan
// poster no larger than its part.
bool Cheap(const TJPEGImage& picture, int maxWidth, int maxHeight) {
    return picture.Bytes().size() <= PartBytes(maxWidth, maxHeight) &&
           picture.DecodingBytes() <= kKeptDecodingBytes;
}

// Decodes one poster as the one-by-one drawing does; with a budget, the file
// and the decoder's memory stay within a share of it. With cheapOnly, a
// poster that is not Cheap is left undecoded (nullopt).
std::optional<TDecodedPoster> DecodeOne(const TPosterJob& job, int maxWidth, int maxHeight,
                                        TMemoryBudget* budget, bool cheapOnly = false) {
    TDecodedPoster poster;
    // One look-up by name tells both whether the file is there and its size.
    const QFileInfo file(job.Path);
    if (!file.exists() || file.isDir()) {
        poster.Missing = true;
        return poster;
    }
    if (cheapOnly && file.size() > PartBytes(maxWidth, maxHeight))
        return std::nullopt;
    TJPEGImage picture;
    std::optional<TShare> share;
    if (budget != nullptr) {
        share.emplace(*budget);
        LoadWithin(*share, job.Path, file.size(), PartBytes(maxWidth, maxHeight), picture);
    } else {
        picture.LoadFromFile(job.Path);
    }
    const bool cheap = Cheap(picture, maxWidth, maxHeight);
    if (cheapOnly && !cheap)
        return std::nullopt;
    if (StretchedAhead(job, picture, maxWidth, maxHeight)) {
        // A cheap file is kept instead of its part: most parts are never
        // needed, and the stretch straight from the decoder's rows spares
        // writing and reading back the whole part. Any other is decoded only
        // once.
        if (cheap) {
            poster.Cell =
                picture.DecodeTopLeftStretched(maxWidth, maxHeight, job.CellWidth, job.CellHeight);
            poster.Source = std::move(picture);
            return poster;
        }
        poster.Part = picture.DecodeTopLeft(maxWidth, maxHeight);
        poster.Cell = QImage(job.CellWidth, job.CellHeight, QImage::Format_RGB32);
        TCanvas(poster.Cell).StretchDraw(TRect{0, 0, job.CellWidth, job.CellHeight}, poster.Part);
        return poster;
    }
    poster.Part = picture.DecodeTopLeft(maxWidth, maxHeight);
    return poster;
}

// The memory that finished posters waiting for their turn may hold together:
// enough that the workers seldom wait for the consumer (some 200 cells of a
// wall of ten rows), little beside the wall itself.
constexpr qint64 kWindowBytes = 4LL * 1024 * 1024;

struct Slot {
    std::optional<TDecodedPoster> part;
    std::exception_ptr error;
    qint64 bytes = 0; // what the finished poster holds
};

qint64 HeldBytes(const TDecodedPoster& poster) {
    return poster.Part.sizeInBytes() + poster.Cell.sizeInBytes() + poster.Source.Bytes().size();
}

// One drawing's posters: the workers, and the consumer while it waits, decode
// them in order ahead of the consumer, within the drawing's budget, as long as
// the finished ones hold less than kWindowBytes.
class Batch {
public:
    Batch(const std::vector<TPosterJob>& jobs, int maxWidth, int maxHeight)
        : jobs_(jobs), maxWidth_(maxWidth), maxHeight_(maxHeight), budget_(kDrawingBudget),
          slots_(jobs.size()) {}

    // Decodes posters until none is left or the batch is stopped.
    void Work() {
        for (;;) {
            std::size_t index;
            {
                std::unique_lock lock(mutex_);
                while (!stop_ && next_ < jobs_.size() && !Claimable()) {
                    ++waitingWorkers_;
                    roomFreed_.wait(lock);
                    --waitingWorkers_;
                }
                if (stop_ || next_ >= jobs_.size())
                    return;
                index = next_++;
            }
            if (const auto delay = workerDelay.load(); delay.count() > 0)
                std::this_thread::sleep_for(delay);
            Slot result = *Compute(index, false);
            bool next;
            {
                std::lock_guard lock(mutex_);
                next = Store(index, std::move(result));
            }
            // Only the consumer waits for parts, and only for the next one.
            if (next)
                partReady_.notify_one();
        }
    }

    // Waits for the poster at index, decoding the next ones meanwhile, and
    // takes it out of the batch.
    Slot Take(std::size_t index) {
        std::unique_lock lock(mutex_);
        bool again = false;
        while (!Ready(index)) {
            // Decoding a poster takes this thread away from consuming for a
            // while: only when the workers are not far ahead, so that they
            // do not run out of room meanwhile.
            if (Claimable() && held_ < kWindowBytes / 4) {
                const std::size_t claimed = next_++;
                lock.unlock();
                Slot result = *Compute(claimed, false);
                lock.lock();
                Store(claimed, std::move(result));
                continue;
            }
            if (again ||
                partReady_.wait_for(lock, stallTimeout.load(), [&] { return Ready(index); })) {
                partReady_.wait(lock, [&] { return Ready(index); });
                break;
            }
            // A poster much later than a decoding takes is held up with its
            // thread (a virtual machine's core taken away for a while): a
            // cheap one is decoded here as well, and the first result kept.
            again = true;
            lock.unlock();
            std::optional<Slot> result = Compute(index, true);
            lock.lock();
            if (result)
                Store(index, std::move(*result));
        }
        Slot taken = std::move(slots_[index]);
        slots_[index] = Slot{};
        held_ -= taken.bytes;
        consumed_ = index + 1;
        // Workers waiting for room are woken together once half of it is
        // free, not one by one: waking a sleeping thread costs far more than
        // handing it a poster, on a virtual machine most of all.
        const bool wake = waitingWorkers_ > 0 && held_ <= kWindowBytes / 2;
        lock.unlock();
        if (wake)
            roomFreed_.notify_all();
        return taken;
    }

    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        roomFreed_.notify_all();
    }

private:
    bool Ready(std::size_t index) const { return slots_[index].part || slots_[index].error; }
    bool Claimable() const { return next_ < jobs_.size() && held_ < kWindowBytes; }

    // Decodes the poster (with cheapOnly, nullopt for one that is not cheap).
    std::optional<Slot> Compute(std::size_t index, bool cheapOnly) {
        Slot result;
        try {
            result.part = DecodeOne(jobs_[index], maxWidth_, maxHeight_, &budget_, cheapOnly);
            if (!result.part)
                return std::nullopt;
            result.bytes = HeldBytes(*result.part);
        } catch (...) {
            result.error = std::current_exception();
        }
        return result;
    }

    // Puts a decoded poster into its slot, unless it was decoded twice and
    // the other result came first (and may have been taken already). True
    // when it is stored and is the one the consumer takes next. Called with
    // the mutex held.
    bool Store(std::size_t index, Slot result) {
        if (index < consumed_ || Ready(index))
            return false;
        held_ += result.bytes;
        slots_[index] = std::move(result);
        if (index > 0)
            DropPartIfCovered(index - 1);
        DropPartIfCovered(index);
        return index == consumed_;
    }

    // Whether the poster at index, once finished, leaves nothing of the work
    // bitmap that an earlier poster drew: it covers it, or it ends the walk.
    bool Covers(std::size_t index) const {
        const Slot& slot = slots_[index];
        return slot.error || (slot.part && !slot.part->Missing && !slot.part->Cell.isNull());
    }

    // A poster that comes stretched keeps its part (or its file) only for the
    // work bitmap, which the next poster's part replaces when that one covers
    // it: a finished poster waiting for its turn then holds its cell alone.
    void DropPartIfCovered(std::size_t index) {
        Slot& slot = slots_[index];
        if (slot.part && !slot.part->Cell.isNull() && index + 1 < slots_.size() &&
            Covers(index + 1)) {
            slot.part->Part = QImage();
            slot.part->Source = TJPEGImage();
            held_ -= slot.bytes - slot.part->Cell.sizeInBytes();
            slot.bytes = slot.part->Cell.sizeInBytes();
        }
    }

    const std::vector<TPosterJob>& jobs_;
    const int maxWidth_;
    const int maxHeight_;
    TMemoryBudget budget_;
    std::vector<Slot> slots_;
    std::mutex mutex_;
    std::condition_variable partReady_;
    std::condition_variable roomFreed_;
    std::size_t next_ = 0;
    std::size_t consumed_ = 0;
    qint64 held_ = 0;
    std::size_t waitingWorkers_ = 0;
    bool stop_ = false;
};

// Threads kept for the life of the program, one per core but the consumer's,
// so that a drawing does not start and join them (and their allocation
// arenas) each time.
class Pool {
public:
    explicit Pool(std::size_t threads) {
        for (std::size_t t = 0; t < threads; ++t)
            workers_.emplace_back([this] { Serve(); });
    }

    ~Pool() {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        posted_.notify_all();
    }

    std::size_t Size() const { return workers_.size(); }

    // Hands the batch to every worker.
    void Post(Batch& batch) {
        {
            std::lock_guard lock(mutex_);
            batch_ = &batch;
            ++generation_;
            busy_ = workers_.size();
        }
        posted_.notify_all();
    }

    // Stops the batch and waits until no worker touches it any more.
    void Finish(Batch& batch) {
        batch.Stop();
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [&] { return busy_ == 0; });
        batch_ = nullptr;
    }

private:
    void Serve() {
        std::size_t seen = 0;
        for (;;) {
            Batch* batch;
            {
                std::unique_lock lock(mutex_);
                posted_.wait(lock, [&] { return closing_ || generation_ != seen; });
                if (closing_)
                    return;
                seen = generation_;
                batch = batch_;
            }
            batch->Work();
            {
                std::lock_guard lock(mutex_);
                --busy_;
            }
            idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable posted_;
    std::condition_variable idle_;
    Batch* batch_ = nullptr;
    std::size_t generation_ = 0;
    std::size_t busy_ = 0;
    bool closing_ = false;
    std::vector<std::jthread> workers_;
};

// Every poster takes a few allocations of some hundred kilobytes (the decoded
// part, libjpeg's buffers). glibc would map and unmap each of them on its own,
// and the page faults and unmappings of many threads at once queue up in the
// kernel; keeping such blocks in the heap lets the threads run side by side.
void KeepPictureBuffersInTheHeap() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 8 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

// The cores this process may run on (Qt counts the cores of the process's
// affinity, so a machine shared out by cores gets its own share).
std::size_t CoreCount() {
    return std::size_t(std::max(1, QThread::idealThreadCount()));
}

// The consumer decodes while it waits, so it is one of the threads: the pool
// leaves it its core.
std::size_t WorkerCount() {
    return CoreCount() - 1;
}

Pool& ThePool() {
    static Pool pool(WorkerCount());
    return pool;
}

} // namespace

QImage PartOf(const TDecodedPoster& poster, int maxWidth, int maxHeight) {
    if (!poster.Part.isNull() || poster.Source.Empty())
        return poster.Part;
    return poster.Source.DecodeTopLeft(maxWidth, maxHeight);
}

void SetPosterPoolEnabled(bool enabled) {
    poolEnabled = enabled;
}

void SetPosterStallTimeout(std::chrono::microseconds timeout) {
    stallTimeout = timeout;
}

void SetPosterWorkerDelay(std::chrono::microseconds delay) {
    workerDelay = delay;
}

void DecodePostersInOrder(const std::vector<TPosterJob>& jobs, int maxWidth, int maxHeight,
                          const std::function<void()>& prologue,
                          const std::function<void(std::size_t, TDecodedPoster&)>& consume) {
    // Before the pool's threads start, and for the one-by-one drawing too.
    [[maybe_unused]] static const bool tuned = (KeepPictureBuffersInTheHeap(), true);
    if (!poolEnabled || WorkerCount() == 0 || jobs.size() < 2) {
        prologue();
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            TDecodedPoster poster = *DecodeOne(jobs[i], maxWidth, maxHeight, nullptr);
            consume(i, poster);
        }
        return;
    }
    Pool& pool = ThePool();
    Batch batch(jobs, maxWidth, maxHeight);
    pool.Post(batch);
    // The workers leave the batch on every path out, the error path too.
    struct FinishOnExit {
        Pool& pool;
        Batch& batch;
        ~FinishOnExit() { pool.Finish(batch); }
    } finishOnExit{pool, batch};
    prologue();
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        Slot slot = batch.Take(i);
        if (slot.error)
            std::rethrow_exception(slot.error);
        consume(i, *slot.part);
    }
}
