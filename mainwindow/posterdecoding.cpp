// SPDX-License-Identifier: GPL-3.0-or-later
#include "posterdecoding.h"

#include "decodingpool.h"

#include "toolkit/graphics/canvas.h"
#include "toolkit/graphics/jpegcodec.h"
#include "toolkit/graphics/jpegimage.h"

#include <QFileInfo>
#include <QThread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <optional>
#include <utility>

namespace {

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

// Loads the file within the share: first for the file's size as it stands,
// then for what its header says the decoding takes. A share that cannot grow
// at once is given back and the whole waited for, and the file read again.
void LoadWithin(TBudgetShare& share, const QString& path, qint64 fileSize, qint64 extra,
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
    std::optional<TBudgetShare> share;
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

TDecoderPool& ThePool() {
    static TDecoderPool pool(WorkerCount());
    return pool;
}

} // namespace

QImage PartOf(const TDecodedPoster& poster, int maxWidth, int maxHeight) {
    if (!poster.Part.isNull() || poster.Source.Empty())
        return poster.Part;
    return poster.Source.DecodeTopLeft(maxWidth, maxHeight);
}

void DecodePostersInOrder(const std::vector<TPosterJob>& jobs, int maxWidth, int maxHeight,
                          const std::function<void()>& prologue,
                          const std::function<void(std::size_t, TDecodedPoster&)>& consume,
                          const TPosterDecoding& decoding) {
    // Before the pool's threads start, and for the one-by-one drawing too.
    [[maybe_unused]] static const bool tuned = (KeepPictureBuffersInTheHeap(), true);
    if (!decoding.Pool || WorkerCount() == 0 || jobs.size() < 2) {
        prologue();
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            TDecodedPoster poster = *DecodeOne(jobs[i], maxWidth, maxHeight, nullptr);
            consume(i, poster);
        }
        return;
    }
    TDecoderPool& pool = ThePool();
    const auto decode = [&](std::size_t index, TMemoryBudget& budget, bool cheapOnly) {
        return DecodeOne(jobs[index], maxWidth, maxHeight, &budget, cheapOnly);
    };
    TPosterBatch batch(jobs.size(), kDrawingBudget, decode, decoding.Timings);
    pool.Post(batch);
    // The workers leave the batch on every path out, the error path too.
    struct FinishOnExit {
        TDecoderPool& pool;
        TPosterBatch& batch;
        ~FinishOnExit() { pool.Finish(batch); }
    } finishOnExit{pool, batch};
    prologue();
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        TPosterSlot slot = batch.Take(i);
        if (slot.Error)
            std::rethrow_exception(slot.Error);
        consume(i, *slot.Poster);
    }
}
