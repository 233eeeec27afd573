// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/decodingpool.h"

#include "tests/toolkit/graphics/graphics_fixtures.h"
#include "toolkit/core/exception.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

// The decoding pool on its own, with decoders that make posters out of
// nothing: what it hands the consumer, in which order, how much it decodes
// ahead, and what a held-up worker's poster becomes.

namespace {

constexpr qint64 kBudget = 1024;
constexpr auto kLong = std::chrono::seconds(30);

// A poster whose part is one pixel of colour `mark`; a stretched one comes with
// a cell of cellSide x cellSide pixels of that colour as well.
TDecodedPoster Marked(int mark, int cellSide = 0) {
    TDecodedPoster poster;
    poster.Part = QImage(1, 1, QImage::Format_RGB32);
    poster.Part.fill(QColor::fromRgb(QRgb(mark)));
    if (cellSide > 0) {
        poster.Cell = QImage(cellSide, cellSide, QImage::Format_RGB32);
        poster.Cell.fill(QColor::fromRgb(QRgb(mark)));
    }
    return poster;
}

int MarkOf(const TPosterSlot& slot) {
    if (!slot.Poster)
        return -1;
    const QImage& image = slot.Poster->Part.isNull() ? slot.Poster->Cell : slot.Poster->Part;
    return int(image.pixel(0, 0) & 0xFFFFFF);
}

// A count that one thread raises and another takes, waiting for it. Not
// std::latch or std::binary_semaphore: mingw-w64's libstdc++ 12, without
// futexes, can lose their wake-up (its wait reads the value outside the lock
// that the notifier never takes) and then waits for ever.
class TSignal {
public:
    void Raise() {
        {
            const std::lock_guard lock(mutex_);
            ++count_;
        }
        changed_.notify_all();
    }
    void Take() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return count_ > 0; });
        --count_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

// The batch posted to the pool for the scope: no worker touches it after,
// whichever way the test leaves.
class TPosted {
public:
    TPosted(TDecoderPool& pool, TPosterBatch& batch) : pool_(pool), batch_(batch) {
        pool_.Post(batch_);
    }
    ~TPosted() { pool_.Finish(batch_); }
    TPosted(const TPosted&) = delete;
    TPosted& operator=(const TPosted&) = delete;

private:
    TDecoderPool& pool_;
    TPosterBatch& batch_;
};

// Each poster decoded once, counted; none is cheap to decode again.
struct TCountingDecoder {
    explicit TCountingDecoder(std::size_t count) : Calls(count) {}
    std::vector<std::atomic<int>> Calls;

    TPosterDecoder Decoder() {
        return [this](std::size_t index, TMemoryBudget& budget,
                      bool cheapOnly) -> std::optional<TDecodedPoster> {
            if (cheapOnly)
                return std::nullopt;
            TBudgetShare share(budget);
            share.WaitFor(100);
            ++Calls[index];
            return Marked(int(index) + 1);
        };
    }
};

TEST(DecodingPool, HandsEveryPosterOverInOrderDecodedOnce) {
    for (const std::size_t workers : {0, 1, 3}) {
        TDecoderPool pool(workers);
        // The same pool serves one batch after another.
        for (int round = 0; round < 2; ++round) {
            constexpr std::size_t kCount = 300;
            TCountingDecoder counting(kCount);
            TPosterBatch batch(kCount, kBudget, counting.Decoder(), {.StallTimeout = kLong});
            {
                const TPosted posted(pool, batch);
                for (std::size_t i = 0; i < kCount; ++i)
                    ASSERT_EQ(MarkOf(batch.Take(i)), int(i) + 1) << workers << " " << i;
            }
            for (std::size_t i = 0; i < kCount; ++i)
                EXPECT_EQ(counting.Calls[i].load(), 1) << workers << " " << i;
        }
    }
}

TEST(DecodingPool, ErrorComesInItsTurnAndTheWorkersLeaveTheBatch) {
    constexpr std::size_t kCount = 200;
    constexpr std::size_t kBroken = 7;
    const auto decode = [](std::size_t index, TMemoryBudget&,
                           bool) -> std::optional<TDecodedPoster> {
        if (index == kBroken)
            throw std::runtime_error("broken");
        return Marked(int(index) + 1);
    };
    TDecoderPool pool(3);
    TPosterBatch batch(kCount, kBudget, decode, {.StallTimeout = kLong});
    pool.Post(batch);
    for (std::size_t i = 0; i < kBroken; ++i)
        EXPECT_EQ(MarkOf(batch.Take(i)), int(i) + 1);
    const TPosterSlot broken = batch.Take(kBroken);
    // Returns although most posters were never taken.
    pool.Finish(batch);
    EXPECT_FALSE(broken.Poster);
    EXPECT_THROW(std::rethrow_exception(broken.Error), std::runtime_error);
}

// Posters of 1 MiB each: four fill the window of the finished posters.
TEST(DecodingPool, WorkersWaitWhileTheFinishedPostersFillTheWindow) {
    constexpr std::size_t kCount = 40;
    constexpr std::size_t kWorkers = 3;
    constexpr int kMiBSide = 512; // 512 x 512 x 4 bytes
    constexpr std::size_t kFill = kPosterWindowBytes / (1024 * 1024);
    std::atomic<std::size_t> calls{0};
    const auto decode = [&](std::size_t index, TMemoryBudget&,
                            bool cheapOnly) -> std::optional<TDecodedPoster> {
        if (cheapOnly)
            return std::nullopt;
        ++calls;
        return Marked(int(index) + 1, kMiBSide);
    };
    TDecoderPool pool(kWorkers);
    TPosterBatch batch(kCount, kBudget, decode, {.StallTimeout = kLong});
    {
        const TPosted posted(pool, batch);
        while (calls.load() < kFill)
            std::this_thread::yield();
        // Once the window is full nobody claims more; those claimed before
        // may still finish.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_LE(calls.load(), kFill + kWorkers - 1);
        // Taking them frees room, and the workers go on to the end.
        for (std::size_t i = 0; i < kCount; ++i)
            ASSERT_EQ(MarkOf(batch.Take(i)), int(i) + 1) << i;
    }
    EXPECT_EQ(calls.load(), kCount);
}

// A worker held up in poster 0: a cheap poster is decoded again by the
// consumer, whose result is taken; one that is not cheap is waited for.
TEST(DecodingPool, HeldUpWorkersPosterIsDecodedAgainWhenCheap) {
    constexpr int kWorkers = 100;
    constexpr int kConsumers = 200;
    for (const bool cheap : {true, false}) {
        TSignal workerStarted;
        TSignal release;
        std::atomic<int> finished{0};
        const auto decode = [&](std::size_t index, TMemoryBudget&,
                                bool cheapOnly) -> std::optional<TDecodedPoster> {
            if (index != 0)
                return Marked(int(index) + 1);
            if (cheapOnly) {
                if (cheap)
                    return Marked(kConsumers);
                release.Raise();
                return std::nullopt;
            }
            workerStarted.Raise();
            release.Take();
            ++finished;
            return Marked(kWorkers);
        };
        TDecoderPool pool(1);
        TPosterBatch batch(3, kBudget, decode, {.StallTimeout = std::chrono::microseconds(0)});
        pool.Post(batch);
        workerStarted.Take();
        const int first = MarkOf(batch.Take(0));
        if (cheap)
            release.Raise();
        // The later result of poster 0 is dropped, and the walk goes on.
        const int second = MarkOf(batch.Take(1));
        const int third = MarkOf(batch.Take(2));
        pool.Finish(batch);
        EXPECT_EQ(first, cheap ? kConsumers : kWorkers) << cheap;
        EXPECT_EQ(second, 2) << cheap;
        EXPECT_EQ(third, 3) << cheap;
        EXPECT_EQ(finished.load(), 1) << cheap;
    }
}

// A stretched poster keeps its part only while the next one may need it:
// Work() on this thread decodes both before the first is taken.
TEST(DecodingPool, StretchedPosterDropsItsPartWhenTheNextCoversTheWorkBitmap) {
    enum class TNext { Stretched, Plain, Missing, Broken };
    const struct {
        TNext Next;
        bool PartKept;
    } cases[] = {
        {TNext::Stretched, false},
        {TNext::Plain, true},
        {TNext::Missing, true},
        {TNext::Broken, false},
    };
    for (const auto& c : cases) {
        const auto decode = [&](std::size_t index, TMemoryBudget&,
                                bool) -> std::optional<TDecodedPoster> {
            if (index == 0)
                return Marked(1, 2);
            switch (c.Next) {
            case TNext::Stretched:
                return Marked(2, 2);
            case TNext::Plain:
                return Marked(2);
            case TNext::Missing: {
                TDecodedPoster missing;
                missing.Missing = true;
                return missing;
            }
            case TNext::Broken:
                break;
            }
            throw std::runtime_error("broken");
        };
        TPosterBatch batch(2, kBudget, decode, {.StallTimeout = kLong});
        batch.Work();
        const TPosterSlot first = batch.Take(0);
        ASSERT_TRUE(first.Poster);
        EXPECT_EQ(!first.Poster->Part.isNull(), c.PartKept) << int(c.Next);
        EXPECT_FALSE(first.Poster->Cell.isNull()) << int(c.Next);
        EXPECT_EQ(first.Bytes, HeldBytes(*first.Poster)) << int(c.Next);
    }
}

// Every poster as the drawing consumes it, or the error that ended the walk.
struct TConsumed {
    std::vector<TDecodedPoster> Posters;
    QString Error;
};

TConsumed DecodeAll(const std::vector<TPosterJob>& jobs, bool pool) {
    TConsumed consumed;
    try {
        DecodePostersInOrder(
            jobs, 180, 240, [] {},
            [&](std::size_t, TDecodedPoster& poster) { consumed.Posters.push_back(poster); },
            {.Pool = pool});
    } catch (const Exception& error) {
        consumed.Error = error.Message();
    }
    return consumed;
}

// Real files of every kind on all cores: the same posters, pixel for pixel,
// and the same error at the same place, as the one-by-one decoding.
TEST(PosterDecoding, PoolGivesWhatTheOneByOneDecodingGives) {
    QTemporaryDir folder;
    std::vector<TPosterJob> jobs;
    for (int k = 0; k < 60; ++k) {
        const QString path = folder.filePath(QString("p%1.jpg").arg(k));
        const TJpegSpec kind{.Width = k % 3 == 0 ? 120 : 200 + k,
                             .Height = k % 4 == 0 ? 150 : 260,
                             .Progressive = k % 5 == 1,
                             .Grayscale = k % 7 == 2};
        QFile file(path);
        if (k % 9 != 4) {
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(k == 50 ? QByteArray("\xFF\xD8\xFF\xC0 cut") : MakeJpeg(kind));
        }
        jobs.push_back({path, 90 + k % 4 * 30, 120 + k % 3 * 40});
    }
    for (const std::size_t count : {std::size_t(49), jobs.size()}) {
        const std::vector<TPosterJob> some(jobs.begin(), jobs.begin() + qsizetype(count));
        const TConsumed pooled = DecodeAll(some, true);
        const TConsumed plain = DecodeAll(some, false);
        EXPECT_EQ(pooled.Error, plain.Error) << count;
        EXPECT_EQ(pooled.Error.isEmpty(), count < 50) << count;
        ASSERT_EQ(pooled.Posters.size(), plain.Posters.size()) << count;
        for (std::size_t i = 0; i < plain.Posters.size(); ++i) {
            const TDecodedPoster& a = pooled.Posters[i];
            const TDecodedPoster& b = plain.Posters[i];
            EXPECT_EQ(a.Missing, b.Missing) << i;
            EXPECT_TRUE(a.Cell == b.Cell) << i;
            // A stretched poster's part may be dropped when the next poster
            // covers the work bitmap; any other comes whole.
            const QImage part = PartOf(a, 180, 240);
            if (a.Cell.isNull() || !part.isNull()) {
                EXPECT_TRUE(part == PartOf(b, 180, 240)) << i;
            }
        }
    }
}

TEST(MemoryBudget, ShareGrowsOnlyIntoWhatIsFree) {
    TMemoryBudget budget(100);
    TBudgetShare first(budget);
    first.WaitFor(60);
    {
        TBudgetShare second(budget);
        EXPECT_TRUE(second.GrowTo(40));
        EXPECT_FALSE(second.GrowTo(41));
        // What it held stays held.
        EXPECT_FALSE(budget.TryTake(1));
    }
    EXPECT_TRUE(budget.TryTake(40));
}

TEST(MemoryBudget, ShareAskingForMoreThanTheWholeGetsTheWhole) {
    TMemoryBudget budget(100);
    {
        TBudgetShare share(budget);
        share.WaitFor(1000);
        EXPECT_FALSE(budget.TryTake(1));
    }
    EXPECT_TRUE(budget.TryTake(100));
}

// A share that waits for more gives back what it holds first, so two shares
// that each want more than half never hold each other up.
TEST(MemoryBudget, ShareWaitsForMoreHoldingNothing) {
    TMemoryBudget budget(100);
    auto first = std::make_unique<TBudgetShare>(budget);
    first->WaitFor(60);
    std::atomic<bool> got{false};
    std::thread other([&] {
        TBudgetShare second(budget);
        second.WaitFor(30);
        second.WaitFor(70);
        got = true;
    });
    // The 30 the other share held come back while it waits.
    while (!budget.TryTake(40))
        std::this_thread::yield();
    EXPECT_FALSE(got.load());
    budget.Give(40);
    first.reset();
    other.join();
    EXPECT_TRUE(got.load());
    EXPECT_TRUE(budget.TryTake(100));
}

} // namespace
