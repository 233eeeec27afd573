// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QString>

#include <vector>

// What the benchmarks share: the bare libjpeg baseline B they measure against,
// the timer's reading and the median they report each case by.

// Bare libjpeg: each file read into memory and decoded whole, one after the
// other, with fancy upsampling, block smoothing and the float DCT. A file that
// does not open is passed over.
void BareDecode(const std::vector<QString>& paths);

// The median of the values, the mean of the middle two for an even count; 0
// for none.
double Median(std::vector<double> values);

// The time the timer has run, in milliseconds.
double Milliseconds(const QElapsedTimer& timer);
