// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/toolkit/graphics/graphics_fixtures.h"

#include "toolkit/core/exception.h"
#include "toolkit/graphics/bitmap.h"
#include "toolkit/graphics/canvas.h"
#include "toolkit/graphics/color.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Checks bitmaps and canvases by painting on small in-memory images and comparing the result pixel
// by pixel. Most expectations are rows of characters: ImageFromRows turns such rows into a picture
// and RowsFromImage turns the painted surface back into rows. Surface supplies the untouched
// background, and the parameterized suites add one rectangle, offset or stretch target per case. A
// TCanvas paints into the QImage it was built on, so the tests read that image afterwards.
bool AllPixels(const QImage& image, QRgb color) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != color)
                return false;
    // An image without pixels gets here as well, so true alone does not show that anything was
    // painted.
    return true;
}

TEST(GraphicsBitmap, NewBitmapIsWhiteAndRGB32) {
    TBitmap bitmap(5, 3);
    EXPECT_EQ(bitmap.Width(), 5);
    EXPECT_EQ(bitmap.Height(), 3);
    EXPECT_EQ(bitmap.Image().format(), QImage::Format_RGB32);
    EXPECT_TRUE(AllPixels(bitmap.Image(), clWhite));
    EXPECT_EQ(bitmap.Canvas().ClipRect(), (TRect{0, 0, 5, 3}));
}

TEST(GraphicsBitmap, EveryNewSizeIsWhiteAgain) {
    TBitmap bitmap(4, 4);
    // Pen and brush both have to be black, as Rectangle frames with one and fills with the other.
    // ClipRect is read at each call, so the paint covers the size the bitmap has by then.
    const auto paintBlack = [&] {
        bitmap.Canvas().Brush.Color = clBlack;
        bitmap.Canvas().Pen.Color = clBlack;
        bitmap.Canvas().Rectangle(bitmap.Canvas().ClipRect());
    };
    paintBlack();
    bitmap.SetSize(6, 2);
    EXPECT_TRUE(AllPixels(bitmap.Image(), clWhite));
    EXPECT_EQ(bitmap.Canvas().ClipRect(), (TRect{0, 0, 6, 2}));

    paintBlack();
    bitmap.SetWidth(3);
    EXPECT_EQ(bitmap.Width(), 3);
    EXPECT_TRUE(AllPixels(bitmap.Image(), clWhite));

    paintBlack();
    // The width stays 3 from the step before, so the bitmap becomes 3 x 7, the size that the last
    // step sets again.
    bitmap.SetHeight(7);
    EXPECT_EQ(bitmap.Height(), 7);
    EXPECT_TRUE(AllPixels(bitmap.Image(), clWhite));

    // Giving it the size it already has is no new size.
    paintBlack();
    bitmap.SetSize(3, 7);
    EXPECT_TRUE(AllPixels(bitmap.Image(), clBlack));
}

TEST(GraphicsBitmap, EmptyAndNegativeSizesHoldNoPixels) {
    TBitmap none;
    EXPECT_EQ(none.Width(), 0);
    EXPECT_TRUE(none.Image().isNull());
    none.Canvas().Rectangle(0, 0, 10, 10); // nothing to draw on, and no crash
    EXPECT_EQ(none.Canvas().ClipRect(), (TRect{0, 0, 0, 0}));

    // One side set at a time, as a new bitmap is usually sized.
    TBitmap bitmap(-3, 4);
    // A negative side counts as 0 while the other side is kept, so the bitmap remembers its height
    // of 4 although it has no image yet.
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 4);
    EXPECT_TRUE(bitmap.Image().isNull());
    bitmap.SetWidth(2);
    EXPECT_EQ(bitmap.Image().size(), QSize(2, 4));
    EXPECT_TRUE(AllPixels(bitmap.Image(), clWhite));

    TBitmap later;
    // The height is still 0 after this call, so the width has to be kept until the next one
    // completes the size.
    later.SetWidth(180);
    later.SetHeight(250);
    EXPECT_EQ(later.Image().size(), QSize(180, 250));
    EXPECT_EQ(later.Canvas().ClipRect(), (TRect{0, 0, 180, 250}));
}

TEST(GraphicsBitmap, UnallocatableSizeIsAnErrorAndKeepsThePixels) {
    TBitmap bitmap(2, 2);
    // A new bitmap is white, so one blue pixel tells kept pixels from a fresh 2 x 2 image.
    bitmap.Image().setPixel(1, 1, clBlue);
    EXPECT_THROW(bitmap.SetSize(INT_MAX, INT_MAX), Exception);
    EXPECT_EQ(bitmap.Width(), 2);
    EXPECT_EQ(bitmap.Image().pixel(1, 1), clBlue);
}

// Pixels as characters: '.' the surface before, 'B' the brush, 'P' the pen.
QImage Surface(int width, int height) {
    return ImageFromRows(QStringList(height, QString(width, '.')));
}

// Right and Bottom are exclusive: {1, 1, 5, 4} covers columns 1 to 4 and rows 1 to 3. Name becomes
// part of the test's name, so it must be unique and made of letters and digits.
struct TRectangleCase {
    const char* Name;
    TRect Rect;
    QStringList Expected;
};

class GraphicsRectangle : public testing::TestWithParam<TRectangleCase> {};

TEST_P(GraphicsRectangle, FillsWithBrushAndFramesWithPen) {
    const TRectangleCase& c = GetParam();
    // Each Expected list is written for this 7 x 5 surface and has to change with it.
    QImage surface = Surface(7, 5);
    TCanvas canvas(surface);
    canvas.Brush.Color = CharColor('B');
    canvas.Pen.Color = CharColor('P');
    canvas.Rectangle(c.Rect);
    EXPECT_EQ(RowsFromImage(surface), c.Expected);
}

// CutAtTopLeft spans columns -2 to 2 and rows -1 to 1. Its left and top frame fall off the
// surface, which leaves the right frame in column 2 and the bottom frame in row 1. The height of
// WhollyOff, from INT_MIN to INT_MAX, does not fit in an int.
INSTANTIATE_TEST_SUITE_P(
    Cases, GraphicsRectangle,
    testing::Values(
        TRectangleCase{
            "WholeSurface", {0, 0, 7, 5}, {"PPPPPPP", "PBBBBBP", "PBBBBBP", "PBBBBBP", "PPPPPPP"}},
        TRectangleCase{
            "Inner", {1, 1, 5, 4}, {".......", ".PPPP..", ".PBBP..", ".PPPP..", "......."}},
        // The frame is on the rectangle's own outermost pixels, even where
        // those are off the surface.
        TRectangleCase{"CutAtTopLeft",
                       {-2, -1, 3, 2},
                       {"BBP....", "PPP....", ".......", ".......", "......."}},
        TRectangleCase{"CutAtBottomRight",
                       {4, 2, 100, 100},
                       {".......", ".......", "....PPP", "....PBB", "....PBB"}},
        TRectangleCase{
            "OnePixelWide", {2, 1, 3, 4}, {".......", "..P....", "..P....", "..P....", "......."}},
        TRectangleCase{
            "TwoByTwo", {5, 3, 7, 5}, {".......", ".......", ".......", ".....PP", ".....PP"}},
        TRectangleCase{
            "NoWidth", {3, 1, 3, 4}, {".......", ".......", ".......", ".......", "......."}},
        TRectangleCase{
            "Inverted", {5, 4, 1, 1}, {".......", ".......", ".......", ".......", "......."}},
        TRectangleCase{"WhollyOff",
                       {INT_MIN, INT_MIN, -1, INT_MAX},
                       {".......", ".......", ".......", ".......", "......."}}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

struct TDrawCase {
    int X;
    int Y;
};

class GraphicsDraw : public testing::TestWithParam<TDrawCase> {};

// Draw puts picture pixel (px, py) on surface pixel (X + px, Y + py) where that
// is on the surface, and changes nothing else.
TEST_P(GraphicsDraw, DrawsAtOwnSizeCutToTheSurface) {
    const TDrawCase& c = GetParam();
    const QImage picture = ImageFromRows({"abcd", "efgh", "ijkl"});
    const QImage before = Surface(6, 4);
    QImage surface = before;
    TCanvas canvas(surface);
    canvas.Draw(c.X, c.Y, picture);
    for (int y = 0; y < surface.height(); ++y) {
        for (int x = 0; x < surface.width(); ++x) {
            // Subtracting in 64 bits matters for the extreme offsets: 0 - INT_MIN is 2147483648,
            // one more than an int holds.
            const qint64 px = qint64(x) - c.X;
            const qint64 py = qint64(y) - c.Y;
            const bool inside = px >= 0 && py >= 0 && px < 4 && py < 3;
            const QRgb expected = inside ? picture.pixel(int(px), int(py)) : before.pixel(x, y);
            ASSERT_EQ(surface.pixel(x, y), expected) << "at " << x << "," << y;
        }
    }
}

// With a 4 x 3 picture on a 6 x 4 surface, {5, 3} and {-3, -2} leave a single pixel visible, while
// {6, 0}, {0, 4}, {-4, 0} and {0, -3} are the nearest offsets that leave none.
INSTANTIATE_TEST_SUITE_P(Offsets, GraphicsDraw,
                         testing::Values(TDrawCase{0, 0}, TDrawCase{1, 1}, TDrawCase{3, 2},
                                         TDrawCase{5, 3}, TDrawCase{-1, 0}, TDrawCase{0, -2},
                                         TDrawCase{-3, -2}, TDrawCase{6, 0}, TDrawCase{0, 4},
                                         TDrawCase{-4, 0}, TDrawCase{0, -3},
                                         TDrawCase{INT_MIN, INT_MIN}, TDrawCase{INT_MAX, INT_MAX}));

TEST(GraphicsDraw, HandWrittenClipAtTwoCorners) {
    const QImage picture = ImageFromRows({"abc", "def"});
    QImage surface = Surface(4, 3);
    TCanvas canvas(surface);
    // Only picture columns 1 and 2 of row 1 land on the surface, giving "ef" in its top left
    // corner. The second draw leaves columns 0 and 1 of row 0, giving "ab" at the bottom right.
    canvas.Draw(-1, -1, picture);
    canvas.Draw(2, 2, picture);
    EXPECT_EQ(RowsFromImage(surface), (QStringList{"ef..", "....", "..ab"}));
}

TEST(GraphicsDraw, BitmapOntoItsOwnCanvas) {
    TBitmap bitmap(4, 2);
    bitmap.Image() = ImageFromRows({"abcd", "efgh"});
    // Source and target overlap. Copying a row in place from left to right would read pixels
    // already overwritten and turn "abcd" into "aaaa" instead of "aabc".
    bitmap.Canvas().Draw(1, 0, bitmap);
    EXPECT_EQ(RowsFromImage(bitmap.Image()), (QStringList{"aabc", "eefg"}));
}

TEST(GraphicsCanvas, SurfaceOfAnotherFormatIsConverted) {
    // The canvas converts the caller's own image, so `surface` itself has another format
    // afterwards while its background pixels keep their colour.
    QImage surface(3, 2, QImage::Format_ARGB32);
    surface.fill(CharColor('.'));
    TCanvas canvas(surface);
    canvas.Draw(1, 1, ImageFromRows({"ab"}));
    EXPECT_EQ(surface.format(), QImage::Format_RGB32);
    EXPECT_EQ(RowsFromImage(surface), (QStringList{"...", ".ab"}));
}

struct TStretchCase {
    const char* Name;
    QStringList Source;
    TRect Target;
    int SurfaceWidth;
    int SurfaceHeight;
    QStringList Expected;
};

class GraphicsStretchDraw : public testing::TestWithParam<TStretchCase> {};

// A target column x shows source column x * source width / target width, rounded down, and rows
// work alike. In Enlarge, column 5 shows 5 * 3 / 7 = 2, which is 'c'.
TEST_P(GraphicsStretchDraw, RepeatsOrDropsWholePixels) {
    const TStretchCase& c = GetParam();
    QImage surface = Surface(c.SurfaceWidth, c.SurfaceHeight);
    TCanvas canvas(surface);
    canvas.StretchDraw(c.Target, ImageFromRows(c.Source));
    EXPECT_EQ(RowsFromImage(surface), c.Expected);
}

// In CutAtTopLeft, surface column 0 is column 3 of a target 7 wide, so it shows source column 3 *
// 3 / 7 = 1, a 'b'. HugeTarget runs from -2^30 to 2^30, a width of 2^31 that overflows an int;
// surface column 0 is target column 2^30 and shows source column 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, GraphicsStretchDraw,
    testing::Values(
        // Columns 0..6 show 0,0,0,1,1,2,2; rows 0..4 show 0,0,0,1,1.
        TStretchCase{"Enlarge",
                     {"abc", "def"},
                     {0, 0, 7, 5},
                     7,
                     5,
                     {"aaabbcc", "aaabbcc", "aaabbcc", "dddeeff", "dddeeff"}},
        // Columns show 0 and 2, rows 0, 1 and 2.
        TStretchCase{
            "Shrink", {"abcde", "fghij", "klmno", "pqrst"}, {0, 0, 2, 3}, 2, 3, {"ac", "fh", "km"}},
        TStretchCase{"Identity", {"abc", "def"}, {1, 0, 4, 2}, 5, 2, {".abc.", ".def."}},
        // Each direction on its own: wider and lower at once.
        TStretchCase{
            "WiderAndLower", {"ab", "cd", "ef", "gh"}, {0, 0, 4, 2}, 4, 2, {"aabb", "eeff"}},
        // A target partly off the surface keeps the mapping of the whole target.
        TStretchCase{
            "CutAtTopLeft", {"abc", "def"}, {-3, -2, 4, 3}, 5, 3, {"bbcc.", "eeff.", "eeff."}},
        TStretchCase{
            "CutAtBottomRight", {"abc", "def"}, {2, 1, 9, 6}, 5, 3, {".....", "..aaa", "..aaa"}},
        TStretchCase{"NoArea", {"abc"}, {1, 1, 1, 3}, 3, 3, {"...", "...", "..."}},
        TStretchCase{"Inverted", {"abc"}, {3, 3, 0, 0}, 3, 3, {"...", "...", "..."}},
        // A huge target costs only its visible part: source column x * 2 / 2^31.
        TStretchCase{"HugeTarget",
                     {"ab", "cd"},
                     {-(INT_MAX / 2) - 1, 0, INT_MAX / 2 + 1, 2},
                     3,
                     2,
                     {"bbb", "ddd"}}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST(GraphicsStretchDraw, BitmapIntoBitmap) {
    TBitmap source(2, 1);
    source.Image() = ImageFromRows({"ab"});
    TBitmap target(4, 1);
    // Columns 0 to 3 take source columns x * 2 / 4, that is 0, 0, 1 and 1.
    target.Canvas().StretchDraw(target.Canvas().ClipRect(), source);
    EXPECT_EQ(RowsFromImage(target.Image()), (QStringList{"aabb"}));
}

} // namespace
