// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIODevice>
#include <QString>
#include <QTextStream>
#ifdef _WIN32
#include <QStringDecoder>
#endif

// Where a subcommand writes: its results to Out, messages to Err, and progress
// to Err only when Err is a terminal (a redirected Err gets nothing extra).

inline constexpr int ToolDone = 0;
inline constexpr int ToolFailed = 1;  // problems found, or the work failed
inline constexpr int ToolRefused = 2; // bad usage, or a catalogue already in the folder

struct TToolIo {
    QTextStream& Out;
    QTextStream& Err;
    bool ErrIsTerminal = false;
};

// "zarvesta-catalogue: <message>" on Err; returns ToolFailed.
int ToolFailure(TToolIo& io, const QString& message);

// "what done/total" on one line of a terminal, rewritten in place, and wiped
// when the work ends; nothing at all when Err is not a terminal.
class TProgress {
public:
    TProgress(TToolIo& io, QString what, int total);
    ~TProgress();
    TProgress(const TProgress&) = delete;
    TProgress& operator=(const TProgress&) = delete;

    void Step();
    // Shows that `done` of the total are done.
    void Reach(int done);

private:
    TToolIo& io_;
    QString what_;
    int total_;
    int done_ = 0;
    qint64 lastShown_ = -1;
};

// Standard output (or another open file descriptor) as the tool writes its
// results: every byte handed straight to the system, and the system's error
// of the first write that failed kept. Qt's own file device forgets it when a
// write got part of the way, as one into a pipe its reader closes midway does.
class TOutputDevice final : public QIODevice {
public:
    // Opens the device for writing; the descriptor stays open afterwards.
    explicit TOutputDevice(int fd);
#ifdef _WIN32
    // Gives a console back the mode it had.
    ~TOutputDevice() override;
#endif

    // The errno value of the first write that failed; 0 while none did.
    int WriteError() const {
        return error_;
    }
    bool isSequential() const override {
        return true;
    }

protected:
    qint64 readData(char* data, qint64 size) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    int fd_;
    int error_ = 0;
#ifdef _WIN32
    // A console is written in UTF-16: it would read the bytes in its own code
    // page. The decoder keeps a character cut between two writes.
    void* console_ = nullptr;
    unsigned long consoleMode_ = 0;
    QStringDecoder decoder_{QStringDecoder::Utf8};
#endif
};

// Flushes what `out` still holds into `device` and closes standard output (a
// close may report a failed write too). The failure in words ("broken pipe",
// "the disk is full"); empty when every byte went out.
QString FinishStandardOutput(QTextStream& out, TOutputDevice& device);
