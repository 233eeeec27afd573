// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// JPEG streams written by hand, bit by bit, for what no encoder writes: the
// fewest bytes that the format lets a whole picture take, and headers that
// declare far more picture than their bytes hold.

struct TFlatPicture {
    int Width = 64;
    int Height = 48;
    bool Progressive = true;
    int Sampling = 2; // the luminance's factors, both ways; chroma 1 x 1
    // More passes of the luminance's AC scan after the picture's own scans.
    int RepeatedScans = 0;
};

// A complete picture of one grey, Y Cb Cr, coded in Huffman codes of one bit:
// baseline, each block a DC code and an end of block (2 bits a block);
// progressive, a DC scan of one code a block (1 bit) and for each component
// an AC scan of nothing but end-of-band runs of 32767 blocks.
QByteArray FlatJpeg(const TFlatPicture& picture);

// The stream up to the first byte of its first scan's data, its frame header
// declaring width x height.
QByteArray CutOffAfterHeader(const QByteArray& jpeg, int width, int height);
