// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTextStream>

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
