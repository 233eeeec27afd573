#include "posterdecoding.h"

#include "toolkit/canvas.h"
#include "toolkit/jpegimage.h"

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
    TJPEGImage picture;
    picture.LoadFromFile(job.Path);
    TDecodedPoster poster;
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

// A window of decoded posters that the workers fill ahead of the consumer.
class Pipeline {
public:
    Pipeline(const std::vector<TPosterJob>& paths, int maxWidth, int maxHeight, std::size_t window)
        : paths_(paths), maxWidth_(maxWidth), maxHeight_(maxHeight), window_(window),
          slots_(paths.size()) {}

    void Work() {
        for (;;) {
            std::size_t index;
            {
                std::unique_lock lock(mutex_);
                spaceFreed_.wait(lock, [&] {
                    return stop_ || next_ >= paths_.size() || next_ < consumed_ + window_;
                });
                if (stop_ || next_ >= paths_.size())
                    return;
                index = next_++;
            }
            Slot result;
            try {
                result.part = DecodeOne(paths_[index], maxWidth_, maxHeight_);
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
    const std::vector<TPosterJob>& paths_;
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

} // namespace

void SetPosterPoolEnabled(bool enabled) {
    poolEnabled = enabled;
}

namespace {
// Every poster takes a few allocations of some hundred kilobytes (the decoded
// part, libjpeg's buffers). glibc would map and unmap each of them on its own,
// and the page faults and unmappings of many threads at once queue up in the
// kernel; keeping such blocks in the heap lets the threads run side by side.
void KeepPictureBuffersInTheHeap() {
#ifdef __GLIBC__
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 8 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    });
#endif
}
} // namespace

void DecodePostersInOrder(const std::vector<TPosterJob>& jobs, int maxWidth, int maxHeight,
                          const std::function<void(std::size_t, TDecodedPoster&)>& consume) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    if (!poolEnabled || cores == 1 || jobs.size() < 2) {
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            TDecodedPoster poster = DecodeOne(jobs[i], maxWidth, maxHeight);
            consume(i, poster);
        }
        return;
    }
    KeepPictureBuffersInTheHeap();
    const std::size_t threads = std::min(cores, jobs.size());
    Pipeline pipeline(jobs, maxWidth, maxHeight, 4 * threads);
    std::vector<std::jthread> workers;
    workers.reserve(threads);
    for (std::size_t t = 0; t < threads; ++t)
        workers.emplace_back([&pipeline] { pipeline.Work(); });
    // The workers are stopped and joined on every path out, the error path too.
    struct StopOnExit {
        Pipeline& pipeline;
        ~StopOnExit() { pipeline.Stop(); }
    } stopOnExit{pipeline};
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        Slot slot = pipeline.Take(i);
        if (slot.error)
            std::rethrow_exception(slot.error);
        consume(i, *slot.part);
    }
}
