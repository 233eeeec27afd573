#include "posterdecoding.h"

#include "toolkit/core/files.h"
#include "toolkit/graphics/canvas.h"
#include "toolkit/graphics/jpegimage.h"

#include <QThread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace {

std::atomic<bool> poolEnabled{true};

TDecodedPoster DecodeOne(const TPosterJob& job, int maxWidth, int maxHeight) {
    TDecodedPoster poster;
    if (!FileExists(job.Path)) {
        poster.Missing = true;
        return poster;
    }
    TJPEGImage picture;
    picture.LoadFromFile(job.Path);
    poster.Part = picture.DecodeTopLeft(maxWidth, maxHeight);
    if (poster.Part.width() == maxWidth && poster.Part.height() == maxHeight && job.CellWidth > 0 &&
        job.CellHeight > 0) {
        poster.Cell = QImage(job.CellWidth, job.CellHeight, QImage::Format_RGB32);
        TCanvas(poster.Cell).StretchDraw(TRect{0, 0, job.CellWidth, job.CellHeight}, poster.Part);
    }
    return poster;
}

struct Slot {
    std::optional<TDecodedPoster> part;
    std::exception_ptr error;
};

// One drawing's posters: a window of them that the workers fill ahead of the
// consumer.
class Batch {
public:
    Batch(const std::vector<TPosterJob>& jobs, int maxWidth, int maxHeight, std::size_t window)
        : jobs_(jobs), maxWidth_(maxWidth), maxHeight_(maxHeight), window_(window),
          slots_(jobs.size()) {}

    // Decodes posters until none is left or the batch is stopped.
    void Work() {
        for (;;) {
            std::size_t index;
            {
                std::unique_lock lock(mutex_);
                spaceFreed_.wait(lock, [&] {
                    return stop_ || next_ >= jobs_.size() || next_ < consumed_ + window_;
                });
                if (stop_ || next_ >= jobs_.size())
                    return;
                index = next_++;
            }
            Slot result;
            try {
                result.part = DecodeOne(jobs_[index], maxWidth_, maxHeight_);
            } catch (...) {
                result.error = std::current_exception();
            }
            {
                std::lock_guard lock(mutex_);
                slots_[index] = std::move(result);
            }
            // Only the consumer waits for parts.
            partReady_.notify_one();
        }
    }

    // Waits for the poster at index and takes it out of the window.
    Slot Take(std::size_t index) {
        std::unique_lock lock(mutex_);
        partReady_.wait(lock, [&] { return slots_[index].part || slots_[index].error; });
        Slot taken = std::move(slots_[index]);
        slots_[index] = Slot{};
        consumed_ = index + 1;
        // One place came free in the window: one worker may go on.
        spaceFreed_.notify_one();
        return taken;
    }

    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        spaceFreed_.notify_all();
    }

private:
    const std::vector<TPosterJob>& jobs_;
    const int maxWidth_;
    const int maxHeight_;
    const std::size_t window_;
    std::vector<Slot> slots_;
    std::mutex mutex_;
    std::condition_variable partReady_;
    std::condition_variable spaceFreed_;
    std::size_t next_ = 0;
    std::size_t consumed_ = 0;
    bool stop_ = false;
};

// Threads kept for the life of the program, one per core, so that a drawing
// does not start and join them (and their allocation arenas) each time.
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

// One thread per core this process may run on (Qt counts the cores of the
// process's affinity, so a machine shared out by cores gets its own share).
std::size_t CoreCount() {
    return std::size_t(std::max(1, QThread::idealThreadCount()));
}

Pool& ThePool() {
    static Pool pool([] {
        // The threads start with the heap already tuned for them.
        KeepPictureBuffersInTheHeap();
        return CoreCount();
    }());
    return pool;
}

} // namespace

void SetPosterPoolEnabled(bool enabled) {
    poolEnabled = enabled;
}

void DecodePostersInOrder(const std::vector<TPosterJob>& jobs, int maxWidth, int maxHeight,
                          const std::function<void()>& prologue,
                          const std::function<void(std::size_t, TDecodedPoster&)>& consume) {
    if (!poolEnabled || CoreCount() <= 1 || jobs.size() < 2) {
        prologue();
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            TDecodedPoster poster = DecodeOne(jobs[i], maxWidth, maxHeight);
            consume(i, poster);
        }
        return;
    }
    Pool& pool = ThePool();
    // One finished poster a thread ahead keeps every thread busy and the
    // memory small.
    Batch batch(jobs, maxWidth, maxHeight, pool.Size());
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
