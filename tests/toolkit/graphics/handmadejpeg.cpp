// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/toolkit/graphics/handmadejpeg.h"

#include "tests/toolkit/graphics/graphics_fixtures.h"

#include <initializer_list>
#include <stdexcept>
#include <utility>

namespace {

// Bits into entropy-coded bytes, a 0 stuffed after every 0xFF.
class TBitWriter {
public:
    void Put(unsigned bits, int count) {
        for (int i = count - 1; i >= 0; --i) {
            byte_ = (byte_ << 1) | ((bits >> i) & 1);
            if (++filled_ == 8)
                Flush();
        }
    }
    // `count` zero bits, a byte at a time where it can.
    void Zeros(qint64 count) {
        for (; count > 0 && filled_ != 0; --count)
            Put(0, 1);
        bytes_.append(qsizetype(count / 8), '\0');
        Put(0, int(count % 8));
    }
    QByteArray Finish() {
        while (filled_ != 0)
            Put(1, 1);
        return std::move(bytes_);
    }

private:
    void Flush() {
        bytes_ += char(byte_);
        if (byte_ == 0xFF)
            bytes_ += '\0';
        byte_ = 0;
        filled_ = 0;
    }
    QByteArray bytes_;
    unsigned byte_ = 0;
    int filled_ = 0;
};

QByteArray Segment(int marker, const QByteArray& payload) {
    QByteArray segment("\xFF", 1);
    segment += char(marker);
    segment += char((payload.size() + 2) >> 8);
    segment += char((payload.size() + 2) & 0xFF);
    return segment + payload;
}

QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray bytes;
    for (const int v : values)
        bytes += char(v);
    return bytes;
}

// Quantisation, frame and Huffman tables: table 0 of each class holds one
// code of one bit, for DC category 0 and for the AC symbol `acSymbol`.
QByteArray Headers(const TFlatPicture& picture, int acSymbol) {
    QByteArray dqt("\0", 1);
    dqt += QByteArray(64, '\1');
    const int s = (picture.Sampling << 4) | picture.Sampling;
    const QByteArray sof = Bytes({8, picture.Height >> 8, picture.Height & 0xFF, picture.Width >> 8,
                                  picture.Width & 0xFF, 3, 1, s, 0, 2, 0x11, 0, 3, 0x11, 0});
    QByteArray counts(16, '\0');
    counts[0] = 1;
    const QByteArray dht =
        Bytes({0x00}) + counts + Bytes({0x00}) + Bytes({0x10}) + counts + Bytes({acSymbol});
    return QByteArray("\xFF\xD8", 2) + Segment(0xDB, dqt) +
           Segment(picture.Progressive ? 0xC2 : 0xC0, sof) + Segment(0xC4, dht);
}

// One scan of all three components over every MCU, `bitsPerBlock` zero bits a block.
QByteArray InterleavedScan(const TFlatPicture& picture, int lastCoefficient, int bitsPerBlock) {
    const int mcuSize = 8 * picture.Sampling;
    const qint64 mcus = qint64((picture.Width + mcuSize - 1) / mcuSize) *
                        ((picture.Height + mcuSize - 1) / mcuSize);
    TBitWriter bits;
    bits.Zeros(mcus * (picture.Sampling * picture.Sampling + 2) * bitsPerBlock);
    return Segment(0xDA, Bytes({3, 1, 0x00, 2, 0x00, 3, 0x00, 0, lastCoefficient, 0})) +
           bits.Finish();
}

// An AC scan of one component: end-of-band runs of 32767 blocks, each the
// one-bit code and 14 bits; the last run may go past the scan's end.
QByteArray EndOfBandScan(int component, qint64 blocks) {
    TBitWriter bits;
    for (; blocks > 0; blocks -= 32767)
        bits.Put(32767 - 16384, 15);
    return Segment(0xDA, Bytes({1, component, 0x00, 1, 63, 0})) + bits.Finish();
}

} // namespace

QByteArray FlatJpeg(const TFlatPicture& picture) {
    const QByteArray end("\xFF\xD9", 2);
    if (!picture.Progressive)
        return Headers(picture, 0x00) + InterleavedScan(picture, 63, 2) + end;
    QByteArray jpeg = Headers(picture, 0xE0) + InterleavedScan(picture, 0, 1);
    const qint64 chromaWidth = (picture.Width + picture.Sampling - 1) / picture.Sampling;
    const qint64 chromaHeight = (picture.Height + picture.Sampling - 1) / picture.Sampling;
    const QByteArray luma =
        EndOfBandScan(1, ((picture.Width + 7) / 8) * qint64((picture.Height + 7) / 8));
    const qint64 chromaBlocks = ((chromaWidth + 7) / 8) * ((chromaHeight + 7) / 8);
    jpeg += luma + EndOfBandScan(2, chromaBlocks) + EndOfBandScan(3, chromaBlocks);
    for (int i = 0; i < picture.RepeatedScans; ++i)
        jpeg += luma;
    return jpeg + end;
}

QByteArray CutOffAfterHeader(const QByteArray& jpeg, int width, int height) {
    for (const TSegment& segment : Segments(jpeg)) {
        if (segment.Marker == 0xDA) // the marker, its length, its header, one byte of data
            return WithFrameSize(jpeg.left(segment.Offset + 4 + segment.Payload.size() + 1), width,
                                 height);
    }
    throw std::runtime_error("no scan");
}
