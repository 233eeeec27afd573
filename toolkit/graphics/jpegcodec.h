// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>

// The libjpeg layer. Every function here creates its libjpeg object, uses it
// and destroys it before returning, on every path, so calls on different
// threads never share one. libjpeg's errors come back as its message number
// (0 for success); the callers turn them into EJPEG. Warnings (corrupt data
// that libjpeg can step over, a stream cut short) are counted, never errors.
//
// Decoded pixels are QImage::Format_RGB32 words (0xFFRRGGBB in native order),
// written by libjpeg itself; grayscale pictures come out as colour.
//
// Decoding uses fancy upsampling, block smoothing and the floating-point DCT.
// A stream cut short decodes as far as its data go; libjpeg then supplies an
// end-of-image marker and fills the rest of the picture itself, and the result
// is a whole picture (with a warning), not an error, unless the stream is far
// too short for its picture (kJPEGFreeBlocks).

// Pictures of more pixels than this are refused after the header with
// JERR_IMAGE_TOO_BIG.
inline constexpr qint64 kJPEGMaxPixels = 100'000'000;
// libjpeg's max_memory_to_use. It bounds the whole-image coefficient buffers of
// progressive and multi-scan files (a 100-megapixel 4:2:0 picture needs 300 MB);
// a file needing more is refused with JERR_NO_BACKING_STORE.
inline constexpr long kJPEGMaxMemory = 512L * 1024 * 1024;
// A multi-scan file is stopped once libjpeg reaches a scan beyond this number,
// as libjpeg-turbo's own tools do: real encoders write about ten scans, and a
// hostile file can repeat scans without end, each one a pass over the image.
// Such a file is refused with JERR_BAD_PROGRESSION, as its progression goes
// beyond what any encoder writes.
inline constexpr int kJPEGMaxScans = 500;
// The work of a multi-scan file: every scan is a pass over the blocks of its
// components, so a file is refused once its scans, counted that way, come to
// more blocks than this, also with JERR_BAD_PROGRESSION ("JPEG error #16").
// That is some 20 passes over a 100-megapixel picture's luminance, about a
// second of one core; a 180 x 250 poster of 10 scans comes to 5000 blocks.
inline constexpr qint64 kJPEGMaxScanBlocks = 32'000'000;
// A picture costs what its bytes are worth. A Huffman code is at least one bit
// long, and a whole file codes the DC value of every block of every component
// at least once with one (a baseline block also ends with a code of its own),
// so a file of n bytes whose header declares more blocks than 8n plus this
// free allowance cannot hold its picture. It is refused after the header,
// before anything of the picture is allocated, with JERR_INPUT_EOF ("JPEG
// error #43"), the pixel limit being checked first. The allowance is 4 MiB of
// coefficients, a 1.4-megapixel 4:2:0 picture (a 180 x 250 poster has 1120
// blocks), so that a small file cut short still decodes as far as it goes.
// Arithmetic coding can spend far less than a bit on a flat block (a grey
// 100-megapixel picture fits in 208 bytes) and no camera or image editor
// writes it; the same rule holds for it.
inline constexpr qint64 kJPEGFreeBlocks = 32'768;
// The scans' work is bounded by the bytes too: a file is refused with
// JERR_BAD_PROGRESSION once its scans come to more than this many passes over
// the blocks that its bytes allow (as counted for kJPEGMaxScanBlocks, which
// bounds it as well). Encoders write about ten scans, each component in five
// or fewer.
inline constexpr qint64 kJPEGMaxPassesPerBlock = 64;
// Reported for a picture whose pixels could not be allocated: JERR_OUT_OF_MEMORY.
int JPEGOutOfMemoryError();

struct TJPEGHeader {
    int Width = 0;
    int Height = 0;
    // At least what libjpeg allocates to decode the picture: the whole-image
    // coefficient buffers of a multi-scan file (no more than kJPEGMaxMemory)
    // and the buffers of a few rows.
    qint64 DecoderBytes = 0;
};

// Reads the header of the stream (up to its first scan) and checks its size.
int ReadJPEGHeader(const uchar* data, qsizetype size, TJPEGHeader& header) noexcept;

// What a decoding needs of the picture: source columns [FirstColumn, EndColumn)
// of rows [0, EndRow). Rows above EndRow are never decoded. The decoder may
// deliver more columns than asked (it crops only with a safety margin).
struct TJPEGWindow {
    int FirstColumn = 0;
    int EndColumn = 0;
    int EndRow = 0;
};

// Receives the decoded rows in order, from row 0 to the window's EndRow - 1.
// Each row holds `columns` pixels starting at picture column `firstColumn`.
// Its functions run between libjpeg calls and must not throw.
class TJPEGRowSink {
public:
    // Where libjpeg may write row `row` directly, or nullptr: the row then goes
    // to the decoder's own buffer and is handed to RowDecoded.
    virtual quint32* RowTarget(int row, int firstColumn, int columns) noexcept = 0;
    // A row decoded into the decoder's own buffer.
    virtual void RowDecoded(int row, const quint32* pixels, int firstColumn,
                            int columns) noexcept = 0;

protected:
    ~TJPEGRowSink() = default;
};

// Decodes the window of the stream into the sink. `warnings`, when given,
// receives the number of libjpeg warnings.
int DecodeJPEG(const uchar* data, qsizetype size, const TJPEGWindow& window, TJPEGRowSink& sink,
               int* warnings = nullptr) noexcept;

// Encodes RGB32 pixels (rows of `bytesPerLine` bytes) as a baseline JFIF 1.01
// stream: density 1:1 without unit, Y Cb Cr sampled 2x2, 1x1, 1x1, libjpeg's
// standard Huffman tables, no restart markers, the floating-point DCT and
// libjpeg's quality scale (baseline quantisation tables forced). The stream is
// written to `encoded` by libjpeg and must be released with std::free, also
// after an error.
int EncodeJPEG(const uchar* pixels, qsizetype bytesPerLine, int width, int height, int quality,
               unsigned char*& encoded, unsigned long& encodedSize) noexcept;
