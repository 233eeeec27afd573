// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/controls/scrollbar.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <ostream>
#include <vector>

namespace {

// Exposes the style option so that a test can find the arrows, the trough and
// the thumb where the style draws them.
class ProbeBar : public TScrollBar {
public:
    // The rectangle is worked out from the bar's range, page and position at the moment of the
    // call, in the bar's own coordinates. Ask again after a change, since an earlier thumb
    // rectangle no longer fits.
    QRect Part(QStyle::SubControl part) const {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_ScrollBar, &option, part, this);
    }
};

// Gives each test a shown bar, 300 by 16 pixels, whose handler writes down the position it finds
// when it runs. Comparing that list with an exact vector checks the values, their order and the
// number of firings at once.
class ScrollBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A style with arrow buttons on every platform.
        style_.reset(QStyleFactory::create(QStringLiteral("Fusion")));
        bar_.setStyle(style_.get());
        bar_.setFixedSize(300, 16);
        bar_.show();
        // The window has to be on screen before mouse events are sent to it. A failure here ends
        // SetUp and the test body is skipped.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar_));
        bar_.OnChange = [this](QObject* sender) {
            EXPECT_EQ(sender, &bar_);
            seen_.push_back(bar_.Position());
        };
    }

    // A wall of 8000 pixels shown through a panel of 850, scrolled half way.
    void MakeWideWall() {
        // Max has to be raised first: under the default Max of 100, a position of 4000 would be
        // cut to 100. The list is cleared last because writing the position fires OnChange too.
        bar_.SetMax(8000);
        bar_.SetPageSize(850);
        bar_.SetPosition(4000);
        seen_.clear();
    }

    // The rectangle is looked up at each call, so repeated clicks follow a thumb that has moved.
    // The assertion leaves just this helper, so the calling test runs on after a failure.
    void Click(QStyle::SubControl part, Qt::MouseButton button = Qt::LeftButton) {
        const QRect rect = bar_.Part(part);
        ASSERT_FALSE(rect.isEmpty());
        QTest::mouseClick(&bar_, button, {}, rect.center());
    }

    // Takes the thumb by its middle and lets it go `dx` pixels further.
    void DragThumb(int dx) {
        // The start point is read once, before the press. Reading it again during the drag would
        // add the thumb's own movement to `dx`. The distance may exceed the bar's length, because
        // the events are sent to the bar wherever the point lies.
        const QPoint start = bar_.Part(QStyle::SC_ScrollBarSlider).center();
        QTest::mousePress(&bar_, Qt::LeftButton, {}, start);
        QTest::mouseMove(&bar_, start + QPoint(dx, 0));
        QTest::mouseRelease(&bar_, Qt::LeftButton, {}, start + QPoint(dx, 0));
    }

    // 120 films in 5 rows behind a panel of 850 pixels, on a bar as long as
    // the panel's inside.
    void MakeWallOf120Films() {
        // With these numbers the thumb's own range ends at 3125 - 850 + 1 = 2276, while Max stays
        // 3125. The tests that use this wall rely on that gap.
        bar_.setFixedSize(848, 16);
        bar_.SetMax(3125);
        bar_.SetPageSize(850);
        seen_.clear();
    }

    // setStyle does not take ownership, so the fixture keeps the style alive. It is declared
    // before the bar so that the bar is destroyed first and does not outlive the style it uses.
    std::unique_ptr<QStyle> style_;
    ProbeBar bar_;
    // Positions read inside OnChange, one entry per firing. Tests clear it after their own setup
    // writes.
    std::vector<int> seen_;
};

TEST_F(ScrollBarTest, StartsWithTheDefaultRange) {
    EXPECT_EQ(bar_.Max(), 100);
    EXPECT_EQ(bar_.PageSize(), 0);
    EXPECT_EQ(bar_.Position(), 0);
    EXPECT_EQ(bar_.orientation(), Qt::Horizontal);
}

// One click on a bar at 4000 of 8000, with the position it must lead to.
struct ClickCase {
    QStyle::SubControl part;
    int pageSize;
    int expected;
    Qt::MouseButton button = Qt::LeftButton;
};

// GoogleTest finds this overload by the argument's type and uses it to show the case in its
// messages. The last branch takes whatever is not one of the three parts named before it.
void PrintTo(const ClickCase& c, std::ostream* os) {
    const char* name = c.part == QStyle::SC_ScrollBarAddLine   ? "right arrow"
                       : c.part == QStyle::SC_ScrollBarSubLine ? "left arrow"
                       : c.part == QStyle::SC_ScrollBarAddPage ? "trough right"
                                                               : "trough left";
    *os << name << " with page " << c.pageSize
        << (c.button == Qt::MiddleButton ? ", middle button" : "");
}

class ScrollBarClickTest : public ScrollBarTest, public ::testing::WithParamInterface<ClickCase> {};

// A Qt scroll bar left to itself moves by its page step in the trough, which would give 4850 from
// 4000 with a page of 850. Here the trough has to give 4001, and the one-element list rules out a
// second firing or a stop on the way.
TEST_P(ScrollBarClickTest, MovesByOnePixelAndFiresOnce) {
    const ClickCase c = GetParam();
    bar_.SetMax(8000);
    bar_.SetPageSize(c.pageSize);
    bar_.SetPosition(4000);
    seen_.clear();
    Click(c.part, c.button);
    EXPECT_EQ(bar_.Position(), c.expected);
    EXPECT_EQ(seen_, std::vector<int>{c.expected});
}

INSTANTIATE_TEST_SUITE_P(
    ArrowsAndTrough, ScrollBarClickTest,
    ::testing::Values(ClickCase{QStyle::SC_ScrollBarAddLine, 850, 4001},
                      ClickCase{QStyle::SC_ScrollBarSubLine, 850, 3999},
                      ClickCase{QStyle::SC_ScrollBarAddPage, 850, 4001},
                      ClickCase{QStyle::SC_ScrollBarSubPage, 850, 3999},
                      // The design page of 0 still steps by one.
                      ClickCase{QStyle::SC_ScrollBarAddPage, 0, 4001},
                      ClickCase{QStyle::SC_ScrollBarSubPage, 0, 3999},
                      // The middle button steps in the trough too,
                      // where the style would jump to the pointer.
                      ClickCase{QStyle::SC_ScrollBarAddPage, 850, 4001, Qt::MiddleButton},
                      ClickCase{QStyle::SC_ScrollBarSubPage, 850, 3999, Qt::MiddleButton}));

// Writing position 0 fires by itself, so the list is cleared again before the click on the left
// arrow.
TEST_F(ScrollBarTest, ArrowsStopAtTheEnds) {
    bar_.SetMax(10);
    bar_.SetPosition(10);
    seen_.clear();
    Click(QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(bar_.Position(), 10);
    bar_.SetPosition(0);
    seen_.clear();
    Click(QStyle::SC_ScrollBarSubLine);
    EXPECT_EQ(bar_.Position(), 0);
    EXPECT_TRUE(seen_.empty());
}

// The flag is true just while SetPosition runs, so a notification put off to the event loop would
// fail the test. The handler must also find the new position already in place. It replaces the
// fixture's handler, so nothing goes to `seen_`.
TEST_F(ScrollBarTest, PositionWriteFiresInsideTheWrite) {
    MakeWideWall();
    bool inWrite = false;
    int calls = 0;
    bar_.OnChange = [&](QObject*) {
        ++calls;
        EXPECT_TRUE(inWrite);
        EXPECT_EQ(bar_.Position(), 300);
    };
    inWrite = true;
    bar_.SetPosition(300);
    inWrite = false;
    EXPECT_EQ(calls, 1);
}

TEST_F(ScrollBarTest, WritingTheSamePositionFiresNothing) {
    MakeWideWall();
    bar_.SetPosition(4000);
    EXPECT_TRUE(seen_.empty());
}

// The comparison is made after clamping. 9000 becomes 8000 and fires, 9500 becomes 8000 again and
// stays silent, -20 becomes 0 and fires, and -1 becomes 0 again and stays silent.
TEST_F(ScrollBarTest, PositionWritesAreClampedToTheRange) {
    MakeWideWall();
    bar_.SetPosition(9000);
    bar_.SetPosition(9500);
    bar_.SetPosition(-20);
    bar_.SetPosition(-1);
    EXPECT_EQ(seen_, (std::vector<int>{8000, 0}));
}

// Position 500 lies above the new Max of 375, so SetMax has to move it and report that once,
// before it returns. The handler already reads 375.
TEST_F(ScrollBarTest, LowerMaxPullsThePositionDownAndFiresInsideTheWrite) {
    bar_.SetMax(8000);
    bar_.SetPosition(500);
    bool inWrite = false;
    std::vector<int> seen;
    bar_.OnChange = [&](QObject*) {
        EXPECT_TRUE(inWrite);
        seen.push_back(bar_.Position());
    };
    inWrite = true;
    bar_.SetMax(375);
    inWrite = false;
    EXPECT_EQ(bar_.Max(), 375);
    EXPECT_EQ(bar_.Position(), 375);
    EXPECT_EQ(seen, std::vector<int>{375});
}

TEST_F(ScrollBarTest, MaxAbovePositionKeepsItAndFiresNothing) {
    bar_.SetMax(8000);
    bar_.SetPosition(500);
    seen_.clear();
    bar_.SetMax(600);
    bar_.SetMax(20000);
    EXPECT_EQ(bar_.Position(), 500);
    EXPECT_TRUE(seen_.empty());
}

TEST_F(ScrollBarTest, PageLargerThanTheRangeShowsAThumbOverTheWholeBar) {
    // A wall of 375 pixels in a panel of 850.
    bar_.SetMax(375);
    // The page's share is 850 / 376, more than one, so the thumb is held to the groove's length.
    // Neither value is altered to fit the other.
    bar_.SetPageSize(850);
    EXPECT_EQ(bar_.Max(), 375);
    EXPECT_EQ(bar_.PageSize(), 850);
    const QRect groove = bar_.Part(QStyle::SC_ScrollBarGroove);
    const QRect thumb = bar_.Part(QStyle::SC_ScrollBarSlider);
    EXPECT_GE(thumb.width(), groove.width() - 1);
    // The arrows still reach the whole range.
    Click(QStyle::SC_ScrollBarAddLine);
    // The range and page writes left the position at 0 and fired nothing, which is why the list
    // holds just the click.
    EXPECT_EQ(bar_.Position(), 1);
    EXPECT_EQ(seen_, std::vector<int>{1});
}

// A thumb as long as the groove has no way to travel, so pixels cannot be turned into positions.
// The drag must leave 200 alone rather than send it to either end.
TEST_F(ScrollBarTest, ThumbOverTheWholeBarStaysPutWhenDragged) {
    bar_.SetMax(375);
    bar_.SetPageSize(850);
    bar_.SetPosition(200);
    seen_.clear();
    const QPoint start = bar_.Part(QStyle::SC_ScrollBarSlider).center();
    QTest::mousePress(&bar_, Qt::LeftButton, {}, start);
    QTest::mouseMove(&bar_, start + QPoint(40, 0));
    QTest::mouseRelease(&bar_, Qt::LeftButton, {}, start + QPoint(40, 0));
    EXPECT_EQ(bar_.Position(), 200);
    EXPECT_TRUE(seen_.empty());
}

// A Max and a page to write, followed by the values that must be read back. Negative input reads
// back as 0.
struct RangeCase {
    int max;
    int pageSize;
    int expectedMax;
    int expectedPage;
};

void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << "Max " << c.max << ", page " << c.pageSize;
}

class ScrollBarRangeTest : public ScrollBarTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(ScrollBarRangeTest, AnyRangeAndPageAreAccepted) {
    const RangeCase c = GetParam();
    // Max is still 100 here, so this lands on 100. That leaves a position which the cases with a
    // Max of 0, -10 or 1 have to pull down.
    bar_.SetPosition(700);
    EXPECT_NO_THROW(bar_.SetMax(c.max));
    EXPECT_NO_THROW(bar_.SetPageSize(c.pageSize));
    EXPECT_EQ(bar_.Max(), c.expectedMax);
    EXPECT_EQ(bar_.PageSize(), c.expectedPage);
    EXPECT_GE(bar_.Position(), 0);
    EXPECT_LE(bar_.Position(), bar_.Max());
    // It still paints and its thumb lies within the groove.
    EXPECT_FALSE(bar_.grab().isNull());
    EXPECT_TRUE(
        bar_.Part(QStyle::SC_ScrollBarGroove).contains(bar_.Part(QStyle::SC_ScrollBarSlider)));
}

// With INT_MAX a sum such as Max + 1 does not fit in an int, so these cases reach the thumb's
// arithmetic at its limits. The pair 375 and 376 is the point where the page just covers the whole
// range.
INSTANTIATE_TEST_SUITE_P(Extremes, ScrollBarRangeTest,
                         ::testing::Values(RangeCase{0, 0, 0, 0}, RangeCase{0, 850, 0, 850},
                                           RangeCase{-10, -5, 0, 0}, RangeCase{375, 376, 375, 376},
                                           RangeCase{1, INT_MAX, 1, INT_MAX},
                                           RangeCase{INT_MAX, INT_MAX, INT_MAX, INT_MAX},
                                           RangeCase{INT_MAX, 850, INT_MAX, 850}));

// How many positions 30 pixels are worth depends on the style's layout, so the test fixes the
// direction and the last reported value, not the distance or the number of firings.
TEST_F(ScrollBarTest, ThumbDragFiresAfterEachChange) {
    MakeWideWall();
    const QPoint start = bar_.Part(QStyle::SC_ScrollBarSlider).center();
    QTest::mousePress(&bar_, Qt::LeftButton, {}, start);
    QTest::mouseMove(&bar_, start + QPoint(30, 0));
    QTest::mouseRelease(&bar_, Qt::LeftButton, {}, start + QPoint(30, 0));
    EXPECT_GT(bar_.Position(), 4000);
    ASSERT_FALSE(seen_.empty());
    // Each OnChange saw the position already moved.
    EXPECT_EQ(seen_.back(), bar_.Position());
}

TEST_F(ScrollBarTest, WheelFiresAfterTheChange) {
    MakeWideWall();
    const QPointF centre = QRectF(bar_.rect()).center();
    // A turn of -120 is one notch of a common wheel. It is a vertical turn, and the horizontal bar
    // has to move forward on it, firing once for the whole notch.
    QWheelEvent wheel(centre, bar_.mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&bar_, &wheel);
    EXPECT_GT(bar_.Position(), 4000);
    EXPECT_EQ(seen_, std::vector<int>{bar_.Position()});
}

// A drag of 2000 pixels goes far past the 848 of the bar, so the thumb is stopped by the groove's
// end. There the position is 2276, not the Max of 3125.
TEST_F(ScrollBarTest, ThumbStopsWhereItsEndMeetsTheTroughsEnd) {
    MakeWallOf120Films();
    DragThumb(2000);
    EXPECT_EQ(bar_.Position(), 3125 - 850 + 1);
    ASSERT_FALSE(seen_.empty());
    EXPECT_EQ(seen_.back(), 2276);
    const QRect groove = bar_.Part(QStyle::SC_ScrollBarGroove);
    EXPECT_EQ(bar_.Part(QStyle::SC_ScrollBarSlider).right(), groove.right());
    DragThumb(-2000);
    EXPECT_EQ(bar_.Position(), 0);
    EXPECT_EQ(bar_.Part(QStyle::SC_ScrollBarSlider).left(), groove.left());
}

TEST_F(ScrollBarTest, ThumbWayMapsOntoTheThumbsRange) {
    MakeWallOf120Films();
    const QRect groove = bar_.Part(QStyle::SC_ScrollBarGroove);
    // The way is the groove less the thumb, the pixels the thumb can really travel. If it were
    // 600, one pixel would be worth about 3.8 positions and the tolerance below would be 4.8.
    const int way = groove.width() - bar_.Part(QStyle::SC_ScrollBarSlider).width();
    DragThumb(way / 2);
    // Half the way is half of 0 .. 2276, within one pixel's worth of positions.
    EXPECT_NEAR(bar_.Position(), 2276 / 2, 2276.0 / way + 1);
}

// Positions from 2276 to 3125 share one thumb place at the right end, but the arrows still pass
// through them one by one. The second click at 3125 changes nothing and so adds nothing to the
// list.
TEST_F(ScrollBarTest, ArrowsGoOnToMaxWhileTheThumbStaysAtTheEnd) {
    MakeWallOf120Films();
    bar_.SetPosition(2276);
    seen_.clear();
    Click(QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(bar_.Position(), 2277);
    bar_.SetPosition(3124);
    Click(QStyle::SC_ScrollBarAddLine);
    Click(QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(bar_.Position(), 3125);
    EXPECT_EQ(seen_, (std::vector<int>{2277, 3124, 3125}));
    EXPECT_EQ(bar_.Part(QStyle::SC_ScrollBarSlider).right(),
              bar_.Part(QStyle::SC_ScrollBarGroove).right());
    // The trough steps up to Max as well.
    bar_.SetPosition(3124);
    // With the thumb at the right end, the free trough lies to its left. A click there must step
    // from the real position, 3124 to 3123, and not from the 2276 at which the thumb stands.
    Click(QStyle::SC_ScrollBarSubPage);
    EXPECT_EQ(bar_.Position(), 3123);
}

struct ThumbCase {
    int max;
    int pageSize;
};

void PrintTo(const ThumbCase& c, std::ostream* os) {
    *os << "Max " << c.max << ", page " << c.pageSize;
}

class ScrollBarThumbTest : public ScrollBarTest, public ::testing::WithParamInterface<ThumbCase> {};

// The range 0 .. Max holds Max + 1 positions. For Max 3125 and page 850 the thumb takes 850 / 3126
// of the groove, about 27 percent. One pixel is allowed for rounding.
TEST_P(ScrollBarThumbTest, ThumbIsThePagesShareOfTheRangeAndOne) {
    const ThumbCase c = GetParam();
    bar_.setFixedSize(848, 16);
    bar_.SetMax(c.max);
    bar_.SetPageSize(c.pageSize);
    const double trough = bar_.Part(QStyle::SC_ScrollBarGroove).width();
    const double expected = trough * c.pageSize / (c.max + 1);
    EXPECT_NEAR(bar_.Part(QStyle::SC_ScrollBarSlider).width(), expected, 1.0);
}

// The last case is the limit: 850 / (849 + 1) is exactly one, so the thumb fills the groove.
INSTANTIATE_TEST_SUITE_P(Walls, ScrollBarThumbTest,
                         ::testing::Values(ThumbCase{3125, 850}, ThumbCase{2625, 850},
                                           ThumbCase{1700, 850}, ThumbCase{849, 850}));

} // namespace
