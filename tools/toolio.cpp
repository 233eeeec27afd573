// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolio.h"

#include "toolfiles.h"

#include <QDateTime>

#include <algorithm>
#include <cerrno>
#include <utility>

#ifdef _WIN32
#include <windows.h>

#include <io.h>
#else
#include <unistd.h>
#endif

namespace {
// A terminal is redrawn at most this often, so that the progress costs nothing.
constexpr qint64 kRedrawMs = 100;
} // namespace

// Handing back the exit code lets a caller print and return in one statement. The flush sends the
// message on at once instead of leaving it in the stream's buffer.
int ToolFailure(TToolIo& io, const QString& message) {
    io.Err << "zarvesta-catalogue: " << message << '\n';
    io.Err.flush();
    return ToolFailed;
}

TProgress::TProgress(TToolIo& io, QString what, int total)
    : io_(io), what_(std::move(what)), total_(total) {}

// `lastShown_` stays -1 until a line has been drawn, so a redirected `Err` gets no control
// sequence. The carriage return goes to the start of the line, and `ESC[K` erases from there to
// its end.
TProgress::~TProgress() {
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
    // The first call draws because `lastShown_` is still -1, and a call that reaches the total
    // draws whatever the time. With a total of 10, steps at 0, 40 and 120 ms draw the first and
    // the third.
    if (lastShown_ >= 0 && now - lastShown_ < kRedrawMs && done_ < total_)
        return;
    lastShown_ = now;
    io_.Err << '\r' << what_ << ' ' << done_ << '/' << total_;
    io_.Err.flush();
}

TOutputDevice::TOutputDevice(int fd) : fd_(fd) {
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
#ifdef _WIN32
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    DWORD mode = 0;
    // `GetConsoleMode` succeeds only for a console. For a file or a pipe `console_` stays null,
    // the bytes go out through `_write`, and the destructor has no mode to restore.
    if (handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode)) {
        console_ = handle;
        consoleMode_ = mode;
        // The progress line is redrawn with the terminal's control sequences.
        ::SetConsoleMode(handle,
                         mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
#endif
}

#ifdef _WIN32
TOutputDevice::~TOutputDevice() {
    if (console_)
        ::SetConsoleMode(console_, consoleMode_);
}
#endif

qint64 TOutputDevice::readData(char*, qint64) {
    return -1;
}

// Returns the full size or -1, with no partial count in between: a write that fails midway is
// reported as failed even though some bytes went out.
qint64 TOutputDevice::writeData(const char* data, qint64 size) {
    // After a failure nothing more goes out: the output is cut already.
    if (error_ != 0)
        return -1;
#ifdef _WIN32
    if (console_) {
        const QString text = decoder_.decode(QByteArrayView(data, size));
        for (qsizetype done = 0; done < text.size();) {
            // Small pieces: older consoles refuse a write of 64 KB or more.
            const auto piece = DWORD(std::min<qsizetype>(text.size() - done, 8192));
            DWORD put = 0;
            if (!::WriteConsoleW(console_, text.utf16() + done, piece, &put, nullptr) || put == 0) {
                error_ = EIO;
                setErrorString(CauseInWords(error_));
                return -1;
            }
            done += put;
        }
        // The result counts the bytes taken, not the UTF-16 units written: "é" is two bytes but
        // one unit. Bytes the decoder holds back for the next write count as taken.
        return size;
    }
#endif
    qint64 written = 0;
    while (written < size) {
#ifdef _WIN32
        // `_write` returns an `int`, so a piece of at most 1 GiB keeps its count in range.
        const int chunk = int(std::min<qint64>(size - written, 1 << 30));
        const qint64 got = ::_write(fd_, data + written, unsigned(chunk));
#else
        const qint64 got = ::write(fd_, data + written, size_t(size - written));
#endif
        // A signal interrupted the call before it wrote anything, so the same bytes are tried
        // again.
        if (got < 0 && errno == EINTR)
            continue;
        // A result of 0 sets no `errno`, so EIO stands in for it. Without this exit the loop would
        // try the same bytes forever.
        if (got <= 0) {
            error_ = got < 0 ? errno : EIO;
            setErrorString(CauseInWords(error_));
            return -1;
        }
        written += got;
    }
    return written;
}

// The flush must come first, as it may cause the very write that fails. The device is asked before
// the stream because it knows the system's cause, while the stream's status only tells that
// something failed. Nothing can be written to standard output after the close.
QString FinishStandardOutput(QTextStream& out, TOutputDevice& device) {
    out.flush();
    if (device.WriteError() != 0)
        return CauseInWords(device.WriteError());
    if (out.status() != QTextStream::Ok)
        return CauseInWords(EIO);
#ifndef _WIN32
    if (::close(STDOUT_FILENO) != 0)
        return CauseInWords(errno);
#endif
    return {};
}
