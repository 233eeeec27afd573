// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/toolkit/graphics/graphics_fixtures.h"
#include "tests/toolkit/graphics/handmadejpeg.h"

#include "tests/support/workfolder.h"
#include "toolkit/core/exception.h"
#include "toolkit/graphics/bitmap.h"
#include "toolkit/graphics/canvas.h"
#include "toolkit/graphics/jpegcodec.h"
#include "toolkit/graphics/jpegimage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>
#include <vector>

namespace {

// Exercises JPEG loading, decoding and drawing on streams built in memory, checking error numbers,
// sizes and exact pixels. Loaded turns bytes into a TJPEGImage after reading the header; the
// decode methods do the pixel work later, so a test can tell which step refuses a stream.
// JpegErrorOf turns the exception of either step into a number to compare with these constants.
// Full decodes are held against BareDecode, and then serve as the reference for corners, inner
// rectangles, scalings and canvas drawing.
constexpr int kNoSOI = 53;
// EJPEG::MessageCode gives these numbers, and ReadJPEGHeader and DecodeJPEG return them directly,
// with 0 for success.
constexpr int kInputEmpty = 42;
constexpr int kImageTooBig = 41;
constexpr int kInputEOF = 43;
constexpr int kNoBackingStore = 49;
constexpr int kBadProgression = 16;
constexpr int kConversionNotImplemented = 27;

// Raises EJPEG itself when the header is refused, so a test that expects this has to call it
// inside JpegErrorOf or a try block.
TJPEGImage Loaded(const QByteArray& bytes) {
    TJPEGImage picture;
    picture.LoadFromBytes(bytes);
    return picture;
}

// The JPEG error number that `run` raises, or -1 when it raises none.
template <typename F> int JpegErrorOf(F run) {
    try {
        run();
    } catch (const EJPEG& e) {
        // The text is checked along with the number, for example "JPEG error #42" for empty input.
        // Exceptions of other types pass through and fail the test.
        EXPECT_EQ(e.Message(), QStringLiteral("JPEG error #%1").arg(e.MessageCode()));
        return e.MessageCode();
    }
    return -1;
}

// Every pixel of a Format_RGB32 image must have its top byte set.
bool Opaque(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        // The raw words are read because QImage::pixel reports full alpha for this format whatever
        // the top byte holds, which would hide an unset one.
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] >> 24) != 0xFF)
                return false;
    }
    return true;
}

// The stream with its last scan repeated until it has `scans` scans in all.
QByteArray WithRepeatedLastScan(const QByteArray& jpeg, int scans) {
    const QList<TSegment> segments = Segments(jpeg);
    int sosCount = 0;
    // Points into `segments`, which therefore has to outlive it.
    const TSegment* last = nullptr;
    for (const TSegment& segment : segments) {
        if (segment.Marker == 0xDA) {
            ++sosCount;
            last = &segment;
        }
    }
    // The stream must hold at least one scan, or there is no last segment to copy.
    const QByteArray scan = jpeg.mid(last->Offset, last->End - last->Offset);
    // Cuts off whatever follows the last scan, so that the copies come directly after it and the
    // end marker can be put behind them.
    QByteArray result = jpeg.left(last->End);
    // Counts from the scans already there: a stream with 10 scans and `scans` at 400 gets 390
    // copies. One that has enough already gets none.
    for (int i = sosCount; i < scans; ++i)
        result += scan;
    return result + QByteArray("\xFF\xD9", 2);
}

TEST(GraphicsJpegLoad, FilesThatAreNoJpeg) {
    WorkFolder folder;
    // The length is given because the data holds zero bytes, at the first of which a plain string
    // conversion would stop.
    folder.WriteFile("picture.bmp", QByteArray("BM\x36\x00\x00\x00\x00\x00\x00\x00", 10));
    folder.WriteFile("empty.jpg", QByteArray());
    folder.WriteFile("soi.jpg", QByteArray("\xFF\xD8", 2));
    TJPEGImage picture;
    EXPECT_EQ(JpegErrorOf([&] { picture.LoadFromFile("picture.bmp"); }), kNoSOI);
    EXPECT_EQ(JpegErrorOf([&] { picture.LoadFromFile("empty.jpg"); }), kInputEmpty);
    // A lone start marker must be refused, but which error it gives is left open.
    EXPECT_GT(JpegErrorOf([&] { picture.LoadFromFile("soi.jpg"); }), 0);
    EXPECT_TRUE(picture.Empty());
}

TEST(GraphicsJpegLoad, MissingFileNamesItsFullPathAndReason) {
    WorkFolder folder;
    TJPEGImage picture;
    try {
        picture.LoadFromFile("base/posters/nothing.jpg");
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        // The picture was asked for by a relative name with forward slashes; the message has to
        // show the absolute path with the platform's separators.
        const QString full = QDir::toNativeSeparators(
            QDir(folder.Path()).absoluteFilePath("base/posters/nothing.jpg"));
        EXPECT_EQ(e.SystemError(), ENOENT);
        EXPECT_EQ(e.Message(), "Cannot open file \"" + full + "\". " + SystemErrorText(ENOENT));
        EXPECT_TRUE(QFileInfo(full).isAbsolute());
    }
}

TEST(GraphicsJpegLoad, FolderCannotBeReadAsAPicture) {
    WorkFolder folder;
    // The name exists, so the error cannot come from a missing file. It has to be an open error
    // and not a complaint about the JPEG data.
    folder.MakeFolder("posters.jpg");
    TJPEGImage picture;
    EXPECT_THROW(picture.LoadFromFile("posters.jpg"), EFOpenError);
}

TEST(GraphicsJpegLoad, HugeFileIsRefusedWithoutReadingIt) {
    WorkFolder folder;
    QFile file(folder.FilePath("huge.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(qint64(300) * 1024 * 1024)); // sparse: costs no disk
    file.close();
    TJPEGImage picture;
    try {
        picture.LoadFromFile("huge.jpg");
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        // The file holds no JPEG data, so reading it would end in EJPEG. EFBIG shows that its size
        // of 300 MiB was refused first.
        EXPECT_EQ(e.SystemError(), EFBIG);
    }
}

TEST(GraphicsJpegLoad, FailedLoadKeepsThePicture) {
    WorkFolder folder;
    const QByteArray good = MakeJpeg({.Width = 30, .Height = 20});
    folder.WriteFile("good.jpg", good);
    folder.WriteFile("bad.jpg", "not a picture");
    TJPEGImage picture;
    picture.LoadFromFile("good.jpg");
    const QImage before = picture.Decode();
    // The two failures come at different stages: this file opens but has no valid header, the next
    // does not open at all. Neither may touch the size or the bytes already held.
    EXPECT_THROW(picture.LoadFromFile("bad.jpg"), EJPEG);
    EXPECT_THROW(picture.LoadFromFile("missing.jpg"), EFOpenError);
    EXPECT_EQ(picture.Width(), 30);
    EXPECT_EQ(picture.Height(), 20);
    EXPECT_EQ(picture.Decode(), before);
}

TEST(GraphicsJpegLoad, LoadReadsTheHeaderOnly) {
    const QByteArray jpeg = MakeJpeg({.Width = 37, .Height = 23});
    TJPEGImage picture = Loaded(jpeg);
    EXPECT_FALSE(picture.Empty());
    EXPECT_EQ(picture.Width(), 37);
    EXPECT_EQ(picture.Height(), 23);
    // The whole stream is kept as it came, since each later decode starts from these bytes.
    EXPECT_EQ(picture.Bytes(), jpeg);
    EXPECT_TRUE(TJPEGImage().Empty());
    // Decoding an empty picture gives a null image and raises nothing.
    EXPECT_TRUE(TJPEGImage().Decode().isNull());
}

// Every cut of a stream either is refused with a JPEG error or decodes to a
// whole picture; none reads outside the bytes or hangs.
TEST(GraphicsJpegDecode, EveryTruncationIsAnErrorOrAWholePicture) {
    for (const bool progressive : {false, true}) {
        const QByteArray jpeg = MakeJpeg({.Width = 40, .Height = 24, .Progressive = progressive});
        int refused = 0;
        for (qsizetype length = 0; length < jpeg.size(); ++length) {
            const QByteArray cut = jpeg.left(length);
            QImage image;
            // Loading and decoding both run inside the call, so a cut counts as refused whether
            // the header or the scan data raises the error.
            const int code = JpegErrorOf([&] { image = Loaded(cut).Decode(); });
            if (code > 0) {
                ++refused;
                continue;
            }
            ASSERT_EQ(image.size(), QSize(40, 24)) << length;
            ASSERT_TRUE(Opaque(image)) << length;
        }
        // At least the shortest cuts lack a complete header, so a count of 0 would mean that
        // errors are not being raised.
        EXPECT_GT(refused, 0);
    }
}

TEST(GraphicsJpegDecode, TruncatedScanGivesAPartialPicture) {
    const QByteArray jpeg = MakeJpeg({.Width = 64, .Height = 64});
    const QImage full = Loaded(jpeg).Decode();
    const QImage partial = Loaded(jpeg.left(jpeg.size() * 2 / 3)).Decode();
    ASSERT_EQ(partial.size(), full.size());
    // The top eight rows come from data well before the cut and must be exact. The check after it
    // shows that the cut did cost part of the picture.
    EXPECT_EQ(partial.copy(0, 0, 64, 8), full.copy(0, 0, 64, 8));
    EXPECT_NE(partial, full);
}

// Keeps no pixels. Rows is the index of the last delivered row plus one and not a tally, so it
// equals the picture's height only when the final row arrives last.
class TRowCounter final : public TJPEGRowSink {
public:
    // Null offers the decoder no memory to write the row into; the row still arrives through
    // RowDecoded.
    quint32* RowTarget(int, int, int) noexcept override { return nullptr; }
    void RowDecoded(int row, const quint32*, int, int columns) noexcept override {
        Rows = row + 1;
        Columns = columns;
    }
    int Rows = 0;
    int Columns = 0;
};

TEST(GraphicsJpegCodec, CutStreamIsWarnedAboutNotRefused) {
    const QByteArray jpeg = MakeJpeg({.Width = 64, .Height = 64});
    for (const qsizetype length : {jpeg.size(), jpeg.size() * 2 / 3}) {
        TRowCounter sink;
        // Starts at -1 so that a count the decoder never wrote differs from a true count of 0,
        // both here and in the later test that expects no warnings.
        int warnings = -1;
        EXPECT_EQ(DecodeJPEG(reinterpret_cast<const uchar*>(jpeg.constData()), length, {0, 64, 64},
                             sink, &warnings),
                  0);
        // The whole stream must give no warning and the cut one at least one, yet both return 0
        // and deliver all 64 rows.
        EXPECT_EQ(warnings > 0, length < jpeg.size()) << length;
        EXPECT_EQ(sink.Rows, 64);
        EXPECT_EQ(sink.Columns, 64);
    }
}

struct THugeCase {
    int Width;
    int Height;
    int Expected; // -1: accepted
};

class GraphicsJpegHuge : public testing::TestWithParam<THugeCase> {};

TEST_P(GraphicsJpegHuge, SizeLimitIsCheckedAfterTheHeader) {
    const THugeCase& c = GetParam();
    // Only the declared size changes; the scan data stays that of a 16 x 16 picture. The header
    // thus promises far more than the bytes hold.
    const QByteArray jpeg = WithFrameSize(MakeJpeg({.Width = 16, .Height = 16}), c.Width, c.Height);
    TJPEGImage picture;
    EXPECT_EQ(JpegErrorOf([&] { picture.LoadFromBytes(jpeg); }), c.Expected);
    if (c.Expected < 0) {
        EXPECT_EQ(picture.Width(), c.Width);
        // The stream ends long before the picture, which its free allowance
        // of blocks still covers; only the wanted rows are decoded.
        const QImage corner = picture.DecodeTopLeft(180, 240);
        // For the accepted 65500 x 16 frame this comes to 180 x 16, as the height is cut to the
        // picture.
        EXPECT_EQ(corner.size(), QSize(qMin(180, c.Width), qMin(240, c.Height)));
        EXPECT_TRUE(Opaque(corner));
    }
}

// 10001 x 10000 is 100010000 pixels and too big, while 10000 x 10000 is exactly 100 million,
// passes that limit and is refused for its few bytes instead. 65500 x 16 shows that one very long
// side alone is no reason to refuse.
INSTANTIATE_TEST_SUITE_P(Sizes, GraphicsJpegHuge,
                         testing::Values(THugeCase{65500, 65500, kImageTooBig},
                                         THugeCase{10001, 10000, kImageTooBig},
                                         THugeCase{10000, 10001, kImageTooBig},
                                         // far more blocks than its thousand bytes hold
                                         THugeCase{10000, 10000, kInputEOF},
                                         THugeCase{65500, 16, -1}));

struct TBytesCase {
    const char* Name;
    // A function and not the bytes themselves, so that each large stream is built when its test
    // runs and not while the cases are registered.
    QByteArray (*Make)();
    int Expected; // -1: accepted, and decoded without a warning
    bool Grey;    // a picture of one grey, 0x808080
};

// GoogleTest calls this to print a parameter; without it the struct would be shown as raw bytes,
// function address included.
void PrintTo(const TBytesCase& c, std::ostream* out) {
    *out << c.Name;
}

class GraphicsJpegBytes : public testing::TestWithParam<TBytesCase> {};

// The least that the format lets a whole picture take passes; a header that
// declares more blocks than its bytes can hold is refused before anything of
// the picture is allocated, by the header read and by the decoder alike.
TEST_P(GraphicsJpegBytes, HeaderIsRefusedWhenItsBytesCannotHoldThePicture) {
    const TBytesCase& c = GetParam();
    const QByteArray jpeg = c.Make();
    const auto* data = reinterpret_cast<const uchar*>(jpeg.constData());
    TJPEGHeader header;
    // The case table uses -1 for accepted, which becomes the 0 that this function and DecodeJPEG
    // return on success.
    EXPECT_EQ(ReadJPEGHeader(data, jpeg.size(), header), std::max(c.Expected, 0));
    TJPEGImage picture;
    EXPECT_EQ(JpegErrorOf([&] { picture.LoadFromBytes(jpeg); }), c.Expected);
    TRowCounter sink;
    int warnings = -1;
    // The requested area, 65536 each way, is larger than any frame here, so an accepted picture is
    // decoded to its last row and the row count can be compared with the header's height.
    const int code = DecodeJPEG(data, jpeg.size(), {0, 1 << 16, 1 << 16}, sink, &warnings);
    EXPECT_EQ(code, std::max(c.Expected, 0));
    if (c.Expected >= 0)
        return;
    EXPECT_EQ(warnings, 0);
    EXPECT_EQ(sink.Rows, header.Height);
    if (c.Grey) {
        QImage grey(40, 40, QImage::Format_RGB32);
        grey.fill(0xFF808080);
        // Only the corner is turned into an image; the complete picture has already gone through
        // the row counter.
        EXPECT_TRUE(picture.DecodeTopLeft(40, 40) == grey);
    }
}

QByteArray FlatBaseline() {
    return FlatJpeg({.Width = 10000, .Height = 10000, .Progressive = false});
}
QByteArray FlatProgressive() {
    return FlatJpeg({.Width = 10000, .Height = 10000});
}
// The same, 8 KiB short: less than a bit a block.
QByteArray FlatProgressiveCutShort() {
    const QByteArray jpeg = FlatProgressive();
    // At one bit a block, the 8 KiB taken away stand for 65536 blocks.
    return jpeg.left(jpeg.size() - 8 * 1024);
}
// Arithmetic coding is not bound to a whole bit per symbol, so the least size that holds for
// Huffman codes does not apply. A picture coded this way must still be accepted.
QByteArray ArithmeticPicture() {
    return MakeJpeg({.Width = 1600, .Height = 1200, .Progressive = true, .Arithmetic = true});
}
// Gives the header of a 16 x 16 stream a size of 9400 x 9000. That is 84.6 million pixels, below
// the size limit, so the refusal has to come from the missing bytes. With both sampling factors at
// 1, three full-size components make 1175 * 1125 * 3 = 3965625 blocks.
QByteArray CutOffProgressive444() {
    return CutOffAfterHeader(
        MakeJpeg({.Width = 16, .Height = 16, .Progressive = true, .HSamp = 1, .VSamp = 1}), 9400,
        9000);
}
QByteArray CutOffArithmetic() {
    return CutOffAfterHeader(
        MakeJpeg({.Width = 16, .Height = 16, .Progressive = true, .Arithmetic = true}), 9400, 9000);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, GraphicsJpegBytes,
    testing::Values(
        // Two bits a block: a DC code and an end of block.
        TBytesCase{"FlatBaseline10000x10000", FlatBaseline, -1, true},
        // One bit a block, in the DC scan; the AC scans are end-of-band runs.
        TBytesCase{"FlatProgressive10000x10000", FlatProgressive, -1, true},
        TBytesCase{"FlatProgressiveCutShort", FlatProgressiveCutShort, kInputEOF, false},
        TBytesCase{"ArithmeticPicture", ArithmeticPicture, -1, false},
        TBytesCase{"CutOffProgressive9400x9000At444", CutOffProgressive444, kInputEOF, false},
        TBytesCase{"CutOffArithmetic9400x9000", CutOffArithmetic, kInputEOF, false}),
    [](const testing::TestParamInfo<TBytesCase>& param) { return std::string(param.param.Name); });

TEST(GraphicsJpegDecode, HugeProgressivePictureIsBoundedInMemory) {
    // 100 megapixels in three full-size components need 600 MB of coefficients.
    const QByteArray jpeg = FlatJpeg({.Width = 10000, .Height = 10000, .Sampling = 1});
    const TJPEGImage picture = Loaded(jpeg);
    // Loading passed, and even a small corner needs the coefficients of the whole progressive
    // frame: 1250 * 1250 blocks in 3 components at 128 bytes each are 600000000 bytes.
    EXPECT_EQ(JpegErrorOf([&] { picture.DecodeTopLeft(180, 240); }), kNoBackingStore);
    EXPECT_EQ(JpegErrorOf([&] { picture.DecodeTopLeftStretched(180, 240, 83, 62); }),
              kNoBackingStore);
}

TEST(GraphicsJpegDecode, EndlessScansAreStopped) {
    const QByteArray jpeg = MakeJpeg({.Width = 48, .Height = 32, .Progressive = true});
    const TJPEGImage many = Loaded(WithRepeatedLastScan(jpeg, 3000));
    // Loading does not look at the scans, so the error comes from decoding. Each way to decode is
    // tried, since a small area or size must not get round the limit.
    EXPECT_EQ(JpegErrorOf([&] { many.Decode(); }), kBadProgression);
    EXPECT_EQ(JpegErrorOf([&] { many.DecodeTopLeft(10, 10); }), kBadProgression);
    EXPECT_EQ(JpegErrorOf([&] { many.DecodeScaled(10, 10); }), kBadProgression);
    EXPECT_EQ(JpegErrorOf([&] { many.DecodeTopLeftStretched(10, 10, 5, 5); }), kBadProgression);

    // Below the limit the same repetition is only warned about.
    const TJPEGImage some = Loaded(WithRepeatedLastScan(jpeg, 400));
    EXPECT_EQ(some.Decode().size(), QSize(48, 32));
}

TEST(GraphicsJpegDecode, ScansOverTooManyBlocksAreStopped) {
    // 300 scans are allowed as such, but each one here is a pass over the
    // 250000 luminance blocks of a 4000 x 4000 frame.
    const TJPEGImage large =
        Loaded(FlatJpeg({.Width = 4000, .Height = 4000, .RepeatedScans = 300}));
    // The corner is small, but every scan of a progressive frame runs over the whole frame: 300
    // passes over 250000 blocks are 75 million block visits.
    EXPECT_EQ(JpegErrorOf([&] { large.DecodeTopLeft(180, 240); }), kBadProgression);
    EXPECT_EQ(JpegErrorOf([&] { large.DecodeTopLeftStretched(180, 240, 83, 62); }),
              kBadProgression);
    // The frame's own four scans come to far fewer blocks.
    const TJPEGImage plain = Loaded(FlatJpeg({.Width = 4000, .Height = 4000}));
    EXPECT_EQ(plain.DecodeTopLeft(180, 240).size(), QSize(180, 240));
}

TEST(GraphicsJpegDecode, ScansAreBoundedByWhatTheBytesHold) {
    // A 2000 x 2000 frame in 12 KB and 18 bytes a repeated scan: its bytes
    // allow 64 passes over some 130000 blocks and 144 more a scan, which 300
    // passes over its 62500 luminance blocks go beyond (19 million blocks),
    // within the scans' own limits; 100 passes stay within.
    for (const int repeats : {100, 300}) {
        const TJPEGImage picture =
            Loaded(FlatJpeg({.Width = 2000, .Height = 2000, .RepeatedScans = repeats}));
        // 100 repeats visit 6.25 million blocks, under the 8.3 million that 64 passes over 130000
        // give. 300 repeats visit 18.75 million.
        EXPECT_EQ(JpegErrorOf([&] { picture.DecodeTopLeft(180, 240); }),
                  repeats == 300 ? kBadProgression : -1)
            << repeats;
    }
}

TEST(GraphicsJpegDecode, HeaderTellsTheDecodersMemory) {
    // A progressive 4:2:0 picture keeps 1.5 blocks of 128 bytes per 64 pixels.
    TJPEGHeader header;
    const QByteArray large = FlatJpeg({.Width = 4000, .Height = 4000});
    ASSERT_EQ(
        ReadJPEGHeader(reinterpret_cast<const uchar*>(large.constData()), large.size(), header), 0);
    // 1.5 blocks of 128 bytes per 64 pixels are 3 bytes a pixel, so 48000000 bytes here. The upper
    // bound leaves 8 MiB for everything else the decoder keeps.
    EXPECT_GE(header.DecoderBytes, 4000LL * 4000 * 3);
    EXPECT_LT(header.DecoderBytes, 4000LL * 4000 * 3 + 8 * 1024 * 1024);
    // A baseline picture keeps rows only.
    const QByteArray baseline = FlatJpeg({.Width = 4000, .Height = 4000, .Progressive = false});
    ASSERT_EQ(ReadJPEGHeader(reinterpret_cast<const uchar*>(baseline.constData()), baseline.size(),
                             header),
              0);
    EXPECT_LT(header.DecoderBytes, 8 * 1024 * 1024);
}

TEST(GraphicsJpegDecode, ColoursArriveInTheirChannels) {
    QImage stripes(48, 16, QImage::Format_RGB32);
    for (int x = 0; x < 48; ++x)
        for (int y = 0; y < 16; ++y)
            stripes.setPixel(x, y,
                             x < 16   ? qRgb(255, 0, 0)
                             : x < 32 ? qRgb(0, 255, 0)
                                      : qRgb(0, 0, 255));
    const QImage decoded = Loaded(EncodeWithLibjpeg(stripes, 95, 0)).Decode();
    // JPEG is lossy, so the colours are compared with some tolerance. Swapped channels would still
    // be off by about 255. The sampled columns 4, 24 and 44 lie well inside their 16-pixel
    // stripes, away from edges where neighbouring colours may blend.
    const auto near = [](QRgb a, QRgb b) {
        return qAbs(qRed(a) - qRed(b)) < 24 && qAbs(qGreen(a) - qGreen(b)) < 24 &&
               qAbs(qBlue(a) - qBlue(b)) < 24;
    };
    EXPECT_TRUE(near(decoded.pixel(4, 8), qRgb(255, 0, 0)));
    EXPECT_TRUE(near(decoded.pixel(24, 8), qRgb(0, 255, 0)));
    EXPECT_TRUE(near(decoded.pixel(44, 8), qRgb(0, 0, 255)));
    EXPECT_TRUE(Opaque(decoded));
}

TEST(GraphicsJpegDecode, GrayscaleComesOutAsColour) {
    const QByteArray jpeg = MakeJpeg({.Width = 50, .Height = 30, .Grayscale = true});
    const QImage decoded = Loaded(jpeg).Decode();
    EXPECT_EQ(decoded.format(), QImage::Format_RGB32);
    EXPECT_EQ(decoded, BareDecode(jpeg));
    EXPECT_TRUE(Opaque(decoded));
    // A picture of one flat grey would pass the channel check as well, so at least one pixel has
    // to differ from the first.
    bool shades = false;
    for (int y = 0; y < decoded.height(); ++y) {
        for (int x = 0; x < decoded.width(); ++x) {
            const QRgb p = decoded.pixel(x, y);
            ASSERT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
            shades = shades || qRed(p) != qRed(decoded.pixel(0, 0));
        }
    }
    EXPECT_TRUE(shades);
}

TEST(GraphicsJpegDecode, UnsupportedColourSpaceIsAJpegError) {
    const TJPEGImage picture = Loaded(MakeCmykJpeg(16, 16));
    // The header of a CMYK picture reads normally and gives its size; the colour conversion is
    // refused only when pixels are wanted.
    EXPECT_EQ(picture.Width(), 16);
    EXPECT_EQ(JpegErrorOf([&] { picture.Decode(); }), kConversionNotImplemented);
}

// The pictures the equivalence tests run on: odd sizes, every sampling,
// progressive (block smoothing), grayscale, and wide ones that get cropped.
const std::vector<TJpegSpec>& Pictures() {
    // Built once and shared. A kind added here is run through the full, corner, stretched, inner
    // rectangle and scaled decode tests alike.
    static const std::vector<TJpegSpec> pictures = {
        {.Width = 180, .Height = 250},
        {.Width = 360, .Height = 480, .Progressive = true},
        {.Width = 100, .Height = 100, .HSamp = 1, .VSamp = 1},
        {.Width = 181, .Height = 241, .HSamp = 2, .VSamp = 1},
        {.Width = 1000, .Height = 300},
        {.Width = 1000, .Height = 300, .Progressive = true},
        {.Width = 700, .Height = 260, .Progressive = true, .HSamp = 2, .VSamp = 1},
        {.Width = 633, .Height = 250, .Progressive = true, .HSamp = 1, .VSamp = 2},
        {.Width = 90, .Height = 125, .Grayscale = true},
        {.Width = 500, .Height = 90, .Progressive = true, .Grayscale = true},
        {.Width = 7, .Height = 5},
        {.Width = 900, .Height = 270, .Progressive = true, .Scans = 2},
        {.Width = 640, .Height = 250, .Progressive = true, .HSamp = 1, .VSamp = 1, .Scans = 6},
        {.Width = 700, .Height = 260, .Progressive = true, .HSamp = 2, .VSamp = 1, .Scans = 1},
    };
    return pictures;
}

// Labels a failure with its picture, for example "633x250 progressive h1v2". The number of scans
// is added only when the spec sets one.
std::string Describe(const TJpegSpec& s) {
    return std::to_string(s.Width) + "x" + std::to_string(s.Height) +
           (s.Progressive ? " progressive" : " baseline") + (s.Grayscale ? " gray" : "") + " h" +
           std::to_string(s.HSamp) + "v" + std::to_string(s.VSamp) +
           (s.Scans > 0 ? " scans " + std::to_string(s.Scans) : "");
}

TEST(GraphicsJpegDecode, FullDecodeIsLibjpegsOwn) {
    for (const TJpegSpec& kind : Pictures()) {
        const QByteArray jpeg = MakeJpeg(kind);
        const QImage decoded = Loaded(jpeg).Decode();
        EXPECT_EQ(decoded.format(), QImage::Format_RGB32) << Describe(kind);
        // Equality is exact, with no tolerance, because the tests below use the full decode as
        // their reference.
        EXPECT_TRUE(decoded == BareDecode(jpeg)) << Describe(kind);
        EXPECT_TRUE(Opaque(decoded)) << Describe(kind);
    }
}

TEST(GraphicsJpegDecode, TopLeftIsTheCornerOfTheFullDecode) {
    const QSize sizes[] = {{180, 240}, {1, 1}, {17, 9}, {5000, 5000}, {333, 241}, {0, 10}};
    for (const TJpegSpec& kind : Pictures()) {
        const TJPEGImage picture = Loaded(MakeJpeg(kind));
        const QImage full = picture.Decode();
        for (const QSize& size : sizes) {
            const QImage corner = picture.DecodeTopLeft(size.width(), size.height());
            // The corner is cut to the picture: asking the 633 x 250 one for 5000 x 5000 gives all
            // of it, and asking for 180 x 240 gives just that.
            const int w = qMin(kind.Width, size.width());
            const int h = qMin(kind.Height, size.height());
            if (w == 0 || h == 0) {
                EXPECT_TRUE(corner.isNull());
                continue;
            }
            EXPECT_EQ(corner.size(), QSize(w, h)) << Describe(kind);
            EXPECT_TRUE(corner == full.copy(0, 0, w, h))
                << Describe(kind) << " corner " << size.width() << "x" << size.height();
        }
    }
}

// The corner stretched straight from the decoder's rows is the corner's own
// stretch, for every kind of picture, corner and size.
TEST(GraphicsJpegDecode, TopLeftStretchedIsTheStretchedCorner) {
    const QSize corners[] = {{180, 240}, {17, 9}, {5000, 5000}, {0, 10}};
    const QSize sizes[] = {{83, 62}, {180, 240}, {1, 1}, {400, 7}, {0, 5}};
    for (const TJpegSpec& kind : Pictures()) {
        const TJPEGImage picture = Loaded(MakeJpeg(kind));
        for (const QSize& corner : corners) {
            const QImage part = picture.DecodeTopLeft(corner.width(), corner.height());
            for (const QSize& size : sizes) {
                // The stretch starts from the corner as cut to the picture. For the 7 x 5 picture
                // a corner of 180 x 240 is only 7 x 5, and those pixels alone fill the new size.
                const QImage stretched = picture.DecodeTopLeftStretched(
                    corner.width(), corner.height(), size.width(), size.height());
                if (part.isNull() || size.isEmpty()) {
                    EXPECT_TRUE(stretched.isNull()) << Describe(kind);
                    continue;
                }
                // The canvas gives the expected image, so both paths must pick the same source
                // pixel for every target pixel.
                TBitmap expected(size.width(), size.height());
                expected.Canvas().StretchDraw(expected.Canvas().ClipRect(), part);
                EXPECT_TRUE(stretched == expected.Image())
                    << Describe(kind) << " corner " << corner.width() << "x" << corner.height()
                    << " to " << size.width() << "x" << size.height();
            }
        }
    }
}

TEST(GraphicsJpegDecode, InnerRectanglesAreThoseOfTheFullDecode) {
    const TRect rects[] = {{300, 20, 340, 60}, {1, 1, 2, 2},       {16, 0, 48, 50},
                           {470, 10, 700, 90}, {-50, -50, 30, 30}, {900, 200, 2000, 2000}};
    for (const TJpegSpec& kind : Pictures()) {
        const TJPEGImage picture = Loaded(MakeJpeg(kind));
        const QImage full = picture.Decode();
        for (const TRect& r : rects) {
            // What is wanted is the part inside the picture. {900, 200, 2000, 2000} leaves 100 x
            // 100 pixels of a 1000 x 300 picture and nothing of a 180 x 250 one, where a null
            // image is expected.
            const QRect wanted = QRect(r.Left, r.Top, r.Width(), r.Height()) & full.rect();
            const QImage part = picture.DecodeRect(r);
            if (wanted.isEmpty()) {
                EXPECT_TRUE(part.isNull());
                continue;
            }
            EXPECT_TRUE(part == full.copy(wanted)) << Describe(kind) << " rect " << r.Left << ","
                                                   << r.Top << "," << r.Right << "," << r.Bottom;
        }
    }
}

// Destination pixel (x, y) of a width x height scaling shows full-decode pixel
// (x * w / width, y * h / height).
QImage Sampled(const QImage& full, int width, int height) {
    // Positions round down: with 180 columns scaled to 37, column 10 shows 10 * 180 / 37 = 48. The
    // products are taken in 64 bits before dividing.
    QImage out(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.setPixel(x, y,
                         full.pixel(int(qint64(x) * full.width() / width),
                                    int(qint64(y) * full.height() / height)));
    return out;
}

TEST(GraphicsJpegDecode, ScaledIsTheStretchedFullDecode) {
    const QSize sizes[] = {{180, 250}, {1, 1}, {37, 500}, {1200, 3}, {181, 251}};
    for (const TJpegSpec& kind : Pictures()) {
        const TJPEGImage picture = Loaded(MakeJpeg(kind));
        const QImage full = picture.Decode();
        for (const QSize& size : sizes) {
            const QImage scaled = picture.DecodeScaled(size.width(), size.height());
            // The result is held against two references: the formula written out in Sampled, and
            // the canvas stretching the full decode.
            EXPECT_TRUE(scaled == Sampled(full, size.width(), size.height()))
                << Describe(kind) << " to " << size.width() << "x" << size.height();
            TBitmap bitmap(size.width(), size.height());
            bitmap.Canvas().StretchDraw(bitmap.Canvas().ClipRect(), full);
            EXPECT_TRUE(scaled == bitmap.Image()) << Describe(kind);
        }
    }
    EXPECT_TRUE(Loaded(MakeJpeg({})).DecodeScaled(0, 5).isNull());
}

TEST(GraphicsJpegCanvas, DrawDecodesWhatLandsOnTheSurface) {
    const TJPEGImage picture = Loaded(MakeJpeg({.Width = 700, .Height = 260, .Progressive = true}));
    const QImage full = picture.Decode();
    const QPoint offsets[] = {{0, 0}, {-300, -100}, {50, 30}, {-650, 200}, {-700, 0}, {180, 0}};
    for (const QPoint& at : offsets) {
        TBitmap expected(180, 240);
        // A navy background makes pixels that the picture must leave alone differ from those of a
        // new white bitmap.
        expected.Canvas().Brush.Color = clNavy;
        expected.Canvas().Rectangle(expected.Canvas().ClipRect());
        TBitmap actual(180, 240);
        // Copies the background while `expected` holds nothing else. After the next line it would
        // carry the picture too, and the comparison would prove nothing.
        actual.Canvas().Draw(0, 0, expected);
        expected.Canvas().Draw(at.x(), at.y(), full);
        actual.Canvas().Draw(at.x(), at.y(), picture);
        EXPECT_TRUE(actual.Image() == expected.Image()) << at.x() << "," << at.y();
    }
}

TEST(GraphicsJpegCanvas, StretchDrawSamplesWhatLandsOnTheSurface) {
    const TJPEGImage picture = Loaded(MakeJpeg({.Width = 360, .Height = 500}));
    const QImage full = picture.Decode();
    // The target from -5000 to 5000 is 10000 wide with only 180 columns on the surface; surface
    // column 0 is its column 5000 and shows picture column 5000 * 360 / 10000 = 180. The last
    // target lies wholly off the surface and changes nothing.
    const TRect targets[] = {{0, 0, 180, 250}, {-100, -40, 150, 200}, {30, 20, 400, 900},
                             {10, 10, 11, 12}, {-5000, 0, 5000, 250}, {180, 0, 300, 250}};
    for (const TRect& target : targets) {
        TBitmap expected(180, 250);
        TBitmap actual(180, 250);
        expected.Canvas().StretchDraw(target, full);
        actual.Canvas().StretchDraw(target, picture);
        EXPECT_TRUE(actual.Image() == expected.Image()) << target.Left << "," << target.Top;
    }
}

TEST(GraphicsJpegCanvas, DecodingErrorLeavesTheSurfaceUnchanged) {
    const QByteArray jpeg = MakeJpeg({.Width = 48, .Height = 32, .Progressive = true});
    const TJPEGImage broken = Loaded(WithRepeatedLastScan(jpeg, 3000));
    TBitmap bitmap(40, 40);
    // A deep copy shares no memory with the bitmap, so painting cannot alter it.
    const QImage before = bitmap.Image().copy();
    // The picture loads but fails while decoding, so the canvas may write to its surface only once
    // decoding has succeeded.
    EXPECT_THROW(bitmap.Canvas().Draw(0, 0, broken), EJPEG);
    EXPECT_THROW(bitmap.Canvas().StretchDraw(bitmap.Canvas().ClipRect(), broken), EJPEG);
    EXPECT_EQ(bitmap.Image(), before);
}

TEST(GraphicsJpegDecode, ThreadsDecodeTheSameAndDifferentPictures) {
    // The reference images are made on this thread before any other starts. The threads then call
    // const methods on one shared picture at the same time.
    const TJPEGImage shared = Loaded(MakeJpeg({.Width = 360, .Height = 480, .Progressive = true}));
    const QImage sharedScaled = shared.DecodeScaled(180, 250);
    const QImage sharedCorner = shared.DecodeTopLeft(180, 240);
    std::vector<TJPEGImage> own;
    std::vector<QImage> ownFull;
    for (int i = 0; i < 8; ++i) {
        own.push_back(Loaded(MakeJpeg({.Width = 100 + i * 13, .Height = 90 + i})));
        ownFull.push_back(own.back().Decode());
    }
    // One counter per thread, so that no two threads write to the same element and no lock is
    // needed.
    std::vector<int> failures(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // `t` is captured by value because the loop changes it while the threads run. The rest is
        // captured by reference and has to live until they are joined.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 10; ++round) {
                if (shared.DecodeScaled(180, 250) != sharedScaled ||
                    shared.DecodeTopLeft(180, 240) != sharedCorner ||
                    own[size_t(t)].Decode() != ownFull[size_t(t)])
                    ++failures[size_t(t)];
                try {
                    // Raising and catching an error between good decodes shows that one thread's
                    // failure does not disturb the others. Getting past this line without an
                    // exception counts as a failure.
                    Loaded("broken").Decode();
                    ++failures[size_t(t)];
                } catch (const EJPEG&) {
                }
            }
        });
    }
    // The counters may be read only after every thread has ended.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(8, 0));
}

} // namespace
