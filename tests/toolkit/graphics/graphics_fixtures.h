// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Test pictures made with libjpeg itself, independently of the code under test.

// A deterministic RGB32 picture with gradients and per-pixel noise, so that
// colour upsampling, smoothing and cropping errors all show in its pixels.
QImage TestPattern(int width, int height, unsigned seed = 1);
// A smooth RGB32 picture (gradients only) that survives JPEG nearly unchanged.
QImage SmoothPattern(int width, int height);

struct TJpegSpec {
    int Width = 64;
    int Height = 48;
    bool Progressive = false;
    bool Grayscale = false;
    int HSamp = 2; // luminance sampling factors
    int VSamp = 2;
    int Quality = 90;
    // When above 0, a progressive stream keeps only its first Scans scans, as
    // a partly loaded file does; libjpeg's block smoothing then comes into play.
    int Scans = 0;
    bool Arithmetic = false; // arithmetic coding instead of Huffman codes
};

// A JPEG of TestPattern(Width, Height) encoded as the kind says.
QByteArray MakeJpeg(const TJpegSpec& kind);
// A small four-component (CMYK) JPEG.
QByteArray MakeCmykJpeg(int width, int height);
// Encodes an RGB32 picture with libjpeg's defaults, the given quality (baseline
// forced) and DCT method (a J_DCT_METHOD value).
QByteArray EncodeWithLibjpeg(const QImage& picture, int quality, int dctMethod);
// A full decode with bare libjpeg (fancy upsampling, block smoothing, float
// DCT), each row of RGB samples handed on as it is read, with its number and
// the picture's size. A broken stream ends the process.
using TBareRow = std::function<void(int y, int width, int height, const unsigned char* rgb)>;
void BareDecodeRows(const QByteArray& jpeg, const TBareRow& row);
// The same into a picture.
QImage BareDecode(const QByteArray& jpeg);

// One marker segment of a JPEG stream: the marker byte (after 0xFF), the offset
// of its 0xFF, and its payload (after the length field). For SOS, End is the
// offset after its entropy-coded data.
struct TSegment {
    int Marker = 0;
    qsizetype Offset = 0;
    qsizetype End = 0;
    QByteArray Payload;
};
QList<TSegment> Segments(const QByteArray& jpeg);
// Writes 16-bit height and width into the stream's frame header (SOFn).
QByteArray WithFrameSize(QByteArray jpeg, int width, int height);

// Pictures as rows of characters: each character a colour of its own.
QImage ImageFromRows(const QStringList& rows);
QStringList RowsFromImage(const QImage& image);
// The colour of one character of those rows.
unsigned CharColor(QChar c);
