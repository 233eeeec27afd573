#include "posterdecoding.h"

#include "toolkit/jpegimage.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace {

std::atomic<bool> poolEnabled{true};

QImage DecodeOne(const QString& path, int maxWidth, int maxHeight) {
    TJPEGImage picture;
    picture.LoadFromFile(path);
    return picture.DecodeTopLeft(maxWidth, maxHeight);
}

struct Slot {
    std::optional<QImage> part;
    std::exception_ptr error;
};

// A window of decoded posters that the workers fill ahead of the consumer.
class Pipeline {
public:
    Pipeline(const std::vector<QString>& paths, int maxWidth, int maxHeight, std::size_t window)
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
            partReady_.notify_all();
        }
    }

    // Waits for the poster at index and takes it out of the window.
    Slot Take(std::size_t index) {
        std::unique_lock lock(mutex_);
        partReady_.wait(lock, [&] { return slots_[index].part || slots_[index].error; });
        Slot taken = std::move(slots_[index]);
        slots_[index] = Slot{};
        consumed_ = index + 1;
        spaceFreed_.notify_all();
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
    const std::vector<QString>& paths_;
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

void SetPosterPoolEnabled(bool enabled) { poolEnabled = enabled; }

void DecodePostersInOrder(const std::vector<QString>& paths, int maxWidth, int maxHeight,
                          const std::function<void(std::size_t, const QImage&)>& consume) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    if (!poolEnabled || cores == 1 || paths.size() < 2) {
        for (std::size_t i = 0; i < paths.size(); ++i)
            consume(i, DecodeOne(paths[i], maxWidth, maxHeight));
        return;
    }
    const std::size_t threads = std::min(cores, paths.size());
    Pipeline pipeline(paths, maxWidth, maxHeight, 4 * threads);
    std::vector<std::jthread> workers;
    workers.reserve(threads);
    for (std::size_t t = 0; t < threads; ++t)
        workers.emplace_back([&pipeline] { pipeline.Work(); });
    // The workers are stopped and joined on every path out, the error path too.
    struct StopOnExit {
        Pipeline& pipeline;
        ~StopOnExit() { pipeline.Stop(); }
    } stopOnExit{pipeline};
    for (std::size_t i = 0; i < paths.size(); ++i) {
        Slot slot = pipeline.Take(i);
        if (slot.error)
            std::rethrow_exception(slot.error);
        consume(i, *slot.part);
    }
}
