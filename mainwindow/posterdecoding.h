// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/graphics/jpegimage.h"

#include <QImage>
#include <QString>

#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

// One poster of a wall drawing: its file and the size of its poster rectangle.
struct TPosterJob {
    QString Path;
    int CellWidth = 0;
    int CellHeight = 0;
};

// A decoded poster: the top-left maxWidth x maxHeight pixels of the file and,
// when they fill that whole size, the same pixels already stretched to the
// job's cell (so the user-interface thread only copies them). Missing is set,
// and nothing decoded, when no file of that name exists. A stretched poster of
// a small file comes without its part but with the file's picture, Source, to
// decode the part from should a later poster need it (PartOf); one whose next
// poster is stretched too (or fails) may come with neither: nothing would show
// of its part.
struct TDecodedPoster {
    bool Missing = false;
    QImage Part;
    QImage Cell;
    TJPEGImage Source;
};

// The poster's part: the one it came with, or else decoded from its Source,
// exactly as it would have come (a null image when it has neither).
QImage PartOf(const TDecodedPoster& poster, int maxWidth, int maxHeight);

// The pool's timings.
struct TBatchTimings {
    // How long the consumer waits for a claimed poster that a worker has
    // started (a small single-scan file) before it decodes that poster as well
    // and takes whichever result comes first: far more than such a poster
    // takes unless its thread is held up.
    std::chrono::microseconds StallTimeout{1000};
    // How long each worker waits before each poster, as a thread that is held
    // up does (the tests hold them up so).
    std::chrono::microseconds WorkerDelay{0};
};

// How a drawing decodes its posters.
struct TPosterDecoding {
    // On the pool, or one by one on the calling thread (the benchmark compares both).
    bool Pool = true;
    TBatchTimings Timings{};
};

// Decodes each job's poster and hands the results to consume in the order of
// jobs, on the calling thread. The decoding runs ahead on a pool of one thread
// per core but one, and on the calling thread while it waits, as long as the
// finished posters waiting for their turn hold less than 4 MiB. The posters
// being decoded hold together no more file bytes and decoder memory than one
// picture may take when drawn one by one (a file of kJPEGMaxFileBytes and
// kJPEGMaxMemory) and 64 MiB, the finished ones at most those 4 MiB more
// (cells, parts and the small files kept for them): a poster whose header
// asks for more than is free waits until it is, alone if need be, so the
// pixels and the errors are those of the one-by-one drawing. prologue runs on
// the calling thread once the pool has started, before the first poster is
// consumed. The first poster that fails ends the walk: its error (EFOpenError,
// EJPEG) is raised here after every earlier poster was consumed, and nothing
// after it is. The first call also keeps large blocks in the heap for the rest
// of the process (glibc's mmap and trim thresholds), so that no thread maps,
// faults in and unmaps each poster's pixels.
void DecodePostersInOrder(
    const std::vector<TPosterJob>& jobs, int maxWidth, int maxHeight,
    const std::function<void()>& prologue,
    const std::function<void(std::size_t index, TDecodedPoster& poster)>& consume,
    const TPosterDecoding& decoding = {});
