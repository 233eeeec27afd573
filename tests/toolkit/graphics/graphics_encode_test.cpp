// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/toolkit/graphics/graphics_fixtures.h"

#include "tests/support/workfolder.h"
#include "toolkit/core/exception.h"
#include "toolkit/graphics/bitmap.h"
#include "toolkit/graphics/canvas.h"
#include "toolkit/graphics/jpegimage.h"

#include <QDir>

#include <gtest/gtest.h>

#include <jpeglib.h>

#include <cerrno>
#include <map>
#include <vector>

namespace {

// The example tables of the JPEG standard (Annex K), in natural order.
const int kLuminance[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                            14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                            18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                            49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
const int kChrominance[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                              24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                              99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                              99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
// Position in natural order of the k-th coefficient in zigzag order.
const int kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                         12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                         35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                         58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// libjpeg's quality scaling of a standard table, clamped for baseline.
std::vector<int> Scaled(const int (&table)[64], int quality) {
    // Integer division throughout, as in libjpeg: quality 70 gives scale 60, so the first
    // luminance entry 16 becomes (960 + 50) / 100 = 10. Quality 30 takes the other branch, gives
    // 5000 / 30 = 166 and turns 16 into 27.
    const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
    std::vector<int> zigzag(64);
    // A DQT segment stores its entries in zigzag order, so the result can be compared with the
    // payload directly: k = 2 reads natural position 8, the value 12. The lower clamp keeps a
    // divisor from being 0, the upper one keeps it within a byte.
    for (int k = 0; k < 64; ++k)
        zigzag[size_t(k)] = qBound(1, (table[kZigzag[k]] * scale + 50) / 100, 255);
    return zigzag;
}

// The standard Huffman tables' code counts per length (Annex K.3).
const QByteArray kDcLuminanceBits("\0\1\5\1\1\1\1\1\1\0\0\0\0\0\0\0", 16);
// The explicit length matters in these constants: without it the constructor would stop at the
// first zero byte.
const QByteArray kDcChrominanceBits("\0\3\1\1\1\1\1\1\1\1\1\0\0\0\0\0", 16);
const QByteArray kAcLuminanceBits("\0\2\1\3\3\2\4\3\5\5\4\4\0\0\1\x7d", 16);
const QByteArray kAcChrominanceBits("\0\2\1\2\4\4\3\4\7\5\4\4\0\1\2\x77", 16);
const QByteArray kDcValues("\0\1\2\3\4\5\6\7\x8\x9\xa\xb", 12);
// Only the first 12 AC values are compared; the counts and the total size cover the rest.
const QByteArray kAcLuminanceStart("\x01\x02\x03\x00\x04\x11\x05\x12\x21\x31\x41\x06", 12);
const QByteArray kAcChrominanceStart("\x00\x01\x02\x03\x11\x04\x05\x21\x31\x06\x12\x41", 12);

// Resizes and fills the caller's bitmap and hands back the same object, so that the call can be
// nested inside Assign.
TBitmap& Poster(TBitmap& bitmap, const QImage& pixels) {
    bitmap.SetSize(pixels.width(), pixels.height());
    bitmap.Canvas().Draw(0, 0, pixels);
    return bitmap;
}

// Runs the encoder's whole path: pixels onto a bitmap, bitmap into the image, then compression.
// The quality is set before Compress so that it applies to the stream being written.
QByteArray Compressed(const QImage& pixels, int quality = 70) {
    TBitmap bitmap;
    TJPEGImage jpeg;
    jpeg.Assign(Poster(bitmap, pixels));
    jpeg.CompressionQuality = quality;
    jpeg.Compress();
    return jpeg.Bytes();
}

// Keeps stream order and duplicates, so that callers can check positions as well as count
// occurrences.
QList<int> Markers(const QList<TSegment>& segments) {
    QList<int> markers;
    for (const TSegment& s : segments)
        markers.append(s.Marker);
    return markers;
}

// Goes through uchar because plain char may be signed: the height byte 250 would otherwise compare
// as -6.
std::vector<int> Bytes(const QByteArray& bytes) {
    return std::vector<int>(reinterpret_cast<const uchar*>(bytes.constData()),
                            reinterpret_cast<const uchar*>(bytes.constData()) + bytes.size());
}

TEST(GraphicsJpegEncode, PosterStreamLayout) {
    const QList<TSegment> segments = Segments(Compressed(TestPattern(180, 250)));
    const QList<int> markers = Markers(segments);
    // Fatal on failure, since first(), last() and markers[1] below need the elements to exist.
    ASSERT_GE(markers.size(), 3);
    EXPECT_EQ(markers.first(), 0xD8);
    EXPECT_EQ(markers[1], 0xE0);
    EXPECT_EQ(markers.last(), 0xD9);
    EXPECT_EQ(markers.count(0xC0), 1) << "one baseline frame";
    // The extended, progressive, lossless and arithmetic-coded frame types must all be absent.
    for (int sof : {0xC1, 0xC2, 0xC3, 0xC9, 0xCA})
        EXPECT_FALSE(markers.contains(sof));
    EXPECT_FALSE(markers.contains(0xDD)) << "no restart interval";
    EXPECT_EQ(markers.count(0xDA), 1) << "a single interleaved scan";

    for (const TSegment& s : segments) {
        const std::vector<int> p = Bytes(s.Payload);
        if (s.Marker == 0xE0) {
            // "JFIF\0", version 1.01, no unit, density 1:1, no thumbnail.
            EXPECT_EQ(p, (std::vector<int>{'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}));
        } else if (s.Marker == 0xC0) {
            // 8 bits, 250 rows, 180 columns, Y 2x2 table 0, Cb and Cr 1x1 table 1.
            EXPECT_EQ(p,
                      (std::vector<int>{8, 0, 250, 0, 180, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}));
        } else if (s.Marker == 0xDA) {
            // Three components, each an id and a byte with the DC table in the high half and the
            // AC table in the low half: Y uses pair 0, Cb and Cr pair 1. Then coefficients 0 to 63
            // in one pass, without successive approximation.
            EXPECT_EQ(p, (std::vector<int>{3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}));
        }
    }
}

TEST(GraphicsJpegEncode, StandardHuffmanTables) {
    // Two unlike pictures get the same tables: none is optimised for its data.
    const QByteArray noisy = Compressed(TestPattern(180, 250));
    const QByteArray smooth = Compressed(SmoothPattern(180, 250));
    std::map<int, QByteArray> tables; // class << 4 | id -> counts and values
    std::map<int, QByteArray> otherTables;
    // The pairs hold pointers, so that writing through `into` fills the two maps declared above.
    for (const auto& [stream, into] :
         {std::pair{&noisy, &tables}, std::pair{&smooth, &otherTables}}) {
        for (const TSegment& s : Segments(*stream)) {
            if (s.Marker != 0xC4)
                continue;
            qsizetype at = 0;
            // One DHT segment may carry several tables back to back, so the payload is read until
            // it is used up; the test accepts one segment or four.
            while (at < s.Payload.size()) {
                const int id = uchar(s.Payload[at]);
                int count = 0;
                for (int i = 0; i < 16; ++i)
                    count += uchar(s.Payload[at + 1 + i]);
                (*into)[id] = s.Payload.mid(at + 1, 16 + count);
                // One id byte, 16 counts and the values: a DC table with 12 values takes 29 bytes.
                at += 17 + count;
            }
        }
    }
    ASSERT_EQ(tables.size(), 4u);
    // Compared before the lookups below, because operator[] on a map adds an empty entry for a
    // missing key.
    EXPECT_EQ(tables, otherTables);
    EXPECT_EQ(tables[0x00], kDcLuminanceBits + kDcValues);
    EXPECT_EQ(tables[0x01], kDcChrominanceBits + kDcValues);
    EXPECT_EQ(tables[0x10].left(16), kAcLuminanceBits);
    // The 16 counts of the AC luminance table add up to 162, which is also the number of values
    // after them.
    EXPECT_EQ(tables[0x10].size(), 16 + 162);
    EXPECT_EQ(tables[0x10].mid(16, 12), kAcLuminanceStart);
    EXPECT_EQ(tables[0x11].left(16), kAcChrominanceBits);
    EXPECT_EQ(tables[0x11].size(), 16 + 162);
    EXPECT_EQ(tables[0x11].mid(16, 12), kAcChrominanceStart);
}

class GraphicsJpegQuality : public testing::TestWithParam<int> {};

TEST_P(GraphicsJpegQuality, QuantisationTablesFollowTheQuality) {
    const int quality = GetParam();
    std::map<int, std::vector<int>> tables;
    for (const TSegment& s : Segments(Compressed(TestPattern(32, 32), quality))) {
        if (s.Marker != 0xDB)
            continue;
        // Each table is one id byte and 64 entries. The id byte has the precision in its high
        // half, so keys 0 and 1 stand for 8-bit tables. Both tables may share a segment or have
        // one each.
        for (qsizetype at = 0; at + 65 <= s.Payload.size(); at += 65)
            tables[uchar(s.Payload[at])] = Bytes(s.Payload.mid(at + 1, 64)); // 8-bit tables
    }
    // Two tables serve three components, since Cb and Cr share table 1.
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0], Scaled(kLuminance, quality));
    EXPECT_EQ(tables[1], Scaled(kChrominance, quality));
}

// 30 exercises the branch of Scaled below 50; 70 and 95 use the linear one, with scales 60 and 10.
INSTANTIATE_TEST_SUITE_P(Qualities, GraphicsJpegQuality, testing::Values(70, 30, 95));

TEST(GraphicsJpegEncode, DefaultQualityIsSeventy) {
    TJPEGImage jpeg;
    EXPECT_EQ(jpeg.CompressionQuality, 70);
}

// The stream is what libjpeg writes with its defaults, quality 70 and the
// floating-point DCT; the integer DCT would give other bytes.
TEST(GraphicsJpegEncode, SameBytesAsLibjpegWithTheFloatDct) {
    const QImage pixels = TestPattern(180, 250, 7);
    const QByteArray ours = Compressed(pixels);
    EXPECT_EQ(ours, EncodeWithLibjpeg(pixels, 70, JDCT_FLOAT));
    // Shows that this picture can tell the two DCT methods apart; if both gave the same bytes, the
    // equality above would prove nothing about the method.
    EXPECT_NE(ours, EncodeWithLibjpeg(pixels, 70, JDCT_ISLOW));
}

// Uses the smooth picture because noise would lose much more to quantisation and chroma
// subsampling, and the limits below would have to be loose.
TEST(GraphicsJpegEncode, RoundTrip) {
    const QImage pixels = SmoothPattern(180, 250);
    TJPEGImage decoded;
    decoded.LoadFromBytes(Compressed(pixels));
    EXPECT_EQ(decoded.Width(), 180);
    EXPECT_EQ(decoded.Height(), 250);
    const QImage back = decoded.Decode();
    qint64 error = 0;
    int worst = 0;
    for (int y = 0; y < 250; ++y) {
        for (int x = 0; x < 180; ++x) {
            const QRgb a = pixels.pixel(x, y);
            const QRgb b = back.pixel(x, y);
            for (const int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b)}) {
                error += qAbs(d);
                worst = qMax(worst, qAbs(d));
            }
        }
    }
    // The mean over all 135000 samples catches a slight shift of the whole picture, while the
    // worst single difference catches local damage that the mean would hide.
    EXPECT_LT(double(error) / (180 * 250 * 3), 2.0);
    EXPECT_LT(worst, 24);
}

TEST(GraphicsJpegEncode, AssignedBitmapDrawsAndEncodesBeforeCompress) {
    const QImage pixels = TestPattern(20, 10);
    TBitmap bitmap;
    TJPEGImage jpeg;
    jpeg.Assign(Poster(bitmap, pixels));
    EXPECT_FALSE(jpeg.Empty());
    EXPECT_EQ(jpeg.Width(), 20);
    // Exact equality on a noisy picture: before Compress the assigned pixels come back without a
    // lossy round trip.
    EXPECT_EQ(jpeg.Decode(), pixels);
    // Doubles the width and halves the height, so that swapped or proportional scaling would show.
    TBitmap stretched(40, 5);
    stretched.Canvas().StretchDraw(stretched.Canvas().ClipRect(), pixels);
    EXPECT_EQ(jpeg.DecodeScaled(40, 5), stretched.Image());
    TBitmap drawn(10, 10);
    // The negative offset tests clipping: source columns 3 to 12 land in columns 0 to 9, source
    // rows 0 to 7 in rows 2 to 9, and rows 0 and 1 stay as they were.
    drawn.Canvas().Draw(-3, 2, jpeg);
    TBitmap expected(10, 10);
    expected.Canvas().Draw(-3, 2, pixels);
    EXPECT_EQ(drawn.Image(), expected.Image());
    // Asking for the bytes before Compress must already give the stream that Compress settles on.
    const QByteArray early = jpeg.Bytes();
    jpeg.Compress();
    EXPECT_EQ(jpeg.Bytes(), early);
    EXPECT_EQ(jpeg.Width(), 20);
    EXPECT_EQ(jpeg.Height(), 10);
    // Changing the bitmap later does not change the assigned pixels.
    bitmap.Canvas().Rectangle(bitmap.Canvas().ClipRect());
    EXPECT_EQ(jpeg.Bytes(), early);
}

TEST(GraphicsJpegSave, WritesTheStreamAndReplacesAFile) {
    WorkFolder folder;
    TBitmap bitmap;
    TJPEGImage jpeg;
    jpeg.Assign(Poster(bitmap, TestPattern(18, 25)));
    jpeg.Compress();
    // The old file is far longer than the new stream, so a save that failed to truncate it would
    // leave a tail of x.
    folder.WriteFile("poster.jpg", QByteArray(100000, 'x'));
    jpeg.SaveToFile("poster.jpg");
    EXPECT_EQ(folder.ReadFile("poster.jpg"), jpeg.Bytes());
}

TEST(GraphicsJpegSave, ExclusiveSaveNeverReplacesAFile) {
    WorkFolder folder;
    TBitmap bitmap;
    TJPEGImage jpeg;
    jpeg.Assign(Poster(bitmap, TestPattern(18, 25)));
    folder.WriteFile("taken.jpg", "another film's poster");
    try {
        jpeg.SaveToFile("taken.jpg", true);
        FAIL() << "no error";
    } catch (const EFCreateError& e) {
        // The exclusive save has to report the system's own reason, not just fail.
        EXPECT_EQ(e.SystemError(), EEXIST);
    }
    EXPECT_EQ(folder.ReadFile("taken.jpg"), QByteArray("another film's poster"));
    // The same image, after the refused save, can still be written exclusively under a name that
    // is free.
    jpeg.SaveToFile("free.jpg", true);
    EXPECT_EQ(folder.ReadFile("free.jpg"), jpeg.Bytes());
}

TEST(GraphicsJpegSave, MissingFolderNamesItsFullPathAndReason) {
    WorkFolder folder;
    TBitmap bitmap;
    TJPEGImage jpeg;
    jpeg.Assign(Poster(bitmap, TestPattern(18, 25)));
    try {
        jpeg.SaveToFile("base/posters/0123456789.jpg");
        FAIL() << "no error";
    } catch (const EFCreateError& e) {
        // The save was given a relative name, yet the message must show the absolute path in
        // native separators.
        const QString full = QDir::toNativeSeparators(
            QDir(folder.Path()).absoluteFilePath("base/posters/0123456789.jpg"));
        EXPECT_EQ(e.SystemError(), ENOENT);
        EXPECT_EQ(e.Message(), "Cannot create file \"" + full + "\". " + SystemErrorText(ENOENT));
    }
    // The failed save must not have created the missing parent folders on its way.
    EXPECT_FALSE(QDir(folder.FilePath("base")).exists());
}

} // namespace
