// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolio.h"

#include <QDateTime>

#include <utility>

namespace {
// A terminal is redrawn at most this often, so that the progress costs nothing.
constexpr qint64 kRedrawMs = 100;
} // namespace

int ToolFailure(TToolIo& io, const QString& message) {
    io.Err << "zarvesta-catalogue: " << message << '\n';
    io.Err.flush();
    return ToolFailed;
}

TProgress::TProgress(TToolIo& io, QString what, int total)
    : io_(io), what_(std::move(what)), total_(total) {}

TProgress::~TProgress() {
    // lastShown_ stays -1 until a count is drawn, so a redirected Err gets no escape codes here
    // either.
    if (lastShown_ >= 0) {
        io_.Err << "\r\x1b[K";
        io_.Err.flush();
    }
}

void TProgress::Step() {
    Reach(done_ + 1);
}

void TProgress::Reach(int done) {
    done_ = done;
    if (!io_.ErrIsTerminal)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The first count and the final one skip the wait. Steps at 0, 40 and 100 ms draw the first
    // and third, and the last step is drawn even 5 ms after another.
    if (lastShown_ >= 0 && now - lastShown_ < kRedrawMs && done_ < total_)
        return;
    lastShown_ = now;
    io_.Err << '\r' << what_ << ' ' << done_ << '/' << total_;
    io_.Err.flush();
}
