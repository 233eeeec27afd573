// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

// The window's start-up measured in a process of its own, as the benchmarks
// run it: the program runs itself again with "--startup FOLDER".

// The start-up child: the window made and shown as main does, then its own
// time from the start of main (ms) and its resident peak (KiB) printed on one
// line. An error box is printed on the standard error, not shown.
int StartUpChild(const QElapsedTimer& sinceMain, const QString& catalogue);

// What a child printed: its time and its memory.
struct TChildRun {
    double Ms = 0;
    double MiB = 0;
};

// Runs this program again with the arguments and reads the two numbers it
// prints, the memory in KiB; none when it printed other than two.
TChildRun RunChild(const QStringList& args);
