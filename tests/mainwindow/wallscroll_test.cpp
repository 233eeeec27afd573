// SPDX-License-Identifier: GPL-3.0-or-later
#include "formtestsupport.h"

#include "store/tables.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/panel.h"
#include "toolkit/controls/scrollbar.h"
#include "toolkit/controls/stringgrid.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <functional>

namespace {

// A wall of 100 films in 5 rows on the design panel: cells of 125 x 167,
// WallWidth 21 columns = 2625, MaxScroll 2625 - 850 = 1775.
class WallScroll : public FormTest {
protected:
    std::unique_ptr<TForm1> OpenWall(int films = 100) {
        for (int k = 1; k <= films; ++k)
            PutFilm(k, {.Title = QString("Фильм %1").arg(k)});
        return OpenForm();
    }
    // Pointer positions are given in the panel, as a user sees them; the image
    // receives them relative to where it is at that moment.
    static QPoint OnImage(const TForm1& form, int panelX, int panelY) {
        return QPoint(panelX - form.Image1->Left(), panelY - form.Image1->y());
    }
    void Press(TForm1& form, int x, int y, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mousePress(form.Image1, b, {}, OnImage(form, x, y));
    }
    void Move(TForm1& form, int x, int y) { QTest::mouseMove(form.Image1, OnImage(form, x, y)); }
    void Release(TForm1& form, int x, int y, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mouseRelease(form.Image1, b, {}, OnImage(form, x, y));
    }
    static void SendAtOrigin(TForm1& form, QEvent::Type type) {
        const QPointF origin(0, 0);
        QMouseEvent event(type, origin, form.Image1->mapToGlobal(origin), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(form.Image1, &event);
    }
};

TEST_F(WallScroll, ClickShowsTheFilmOfItsCellAndSelectsItsRow) {
    const auto form = OpenWall();
    EXPECT_EQ(form->Image1->Left(), 1);
    // Image coordinates (130, 340): column 1, row 2, film 8.
    Press(*form, 131, 341);
    Release(*form, 131, 341);
    EXPECT_EQ(form->Edit1->Text(), "Фильм 8");
    EXPECT_EQ(form->StringGrid1->Selection().Top, 8);
    EXPECT_EQ(form->StringGrid1->TopRow(), 8);
    // The first click also moved the wall from its design place to offset 0.
    EXPECT_EQ(form->Image1->Left(), 0);
    // The margin of a poster belongs to its cell; the right button picks too.
    Press(*form, 126, 168, Qt::RightButton);
    Release(*form, 126, 168, Qt::RightButton);
    EXPECT_EQ(form->Edit1->Text(), "Фильм 7");
    // QTest takes the point (0, 0) for "the middle", so that one goes in by hand.
    SendAtOrigin(*form, QEvent::MouseButtonPress);
    SendAtOrigin(*form, QEvent::MouseButtonRelease);
    EXPECT_EQ(form->Edit1->Text(), "Фильм 1");
}

TEST_F(WallScroll, ClickDoesNotRaiseTheListsSelectEvent) {
    const auto form = OpenWall();
    int events = 0;
    form->StringGrid1->OnSelectCell = [&](QObject*, int, int, bool&) { ++events; };
    Press(*form, 300, 300);
    Release(*form, 300, 300);
    EXPECT_EQ(events, 0);
    EXPECT_FALSE(form->Edit1->Text().isEmpty());
}

TEST_F(WallScroll, DragFollowsThePointerInStepsOfFourFromThePress) {
    const auto form = OpenWall();
    form->ScrollBar1->SetPosition(100);
    EXPECT_EQ(form->Image1->Left(), -100);
    Press(*form, 400, 50);
    const struct {
        int pointer, offset, bar;
    } steps[] = {
        {396, 104, 104}, {395, 104, 104}, {392, 108, 108}, {387, 108, 108}, {372, 128, 128}};
    for (const auto& step : steps) {
        Move(*form, step.pointer, 50);
        EXPECT_EQ(form->Image1->Left(), -step.offset) << step.pointer;
        EXPECT_EQ(form->ScrollBar1->Position(), step.bar) << step.pointer;
    }
    Release(*form, 370, 50);
    EXPECT_EQ(form->Image1->Left(), -130);
    EXPECT_EQ(form->ScrollBar1->Position(), 128);
    // Not a click: no film was shown.
    EXPECT_EQ(form->Edit1->Text(), "");
}

TEST_F(WallScroll, DragStopsAtBothEnds) {
    const auto form = OpenWall();
    Press(*form, 800, 50);
    Move(*form, 0, 50);
    Move(*form, -4000, 50);
    EXPECT_EQ(form->Image1->Left(), -1775);
    EXPECT_EQ(form->ScrollBar1->Position(), 1775);
    Release(*form, -4000, 50);
    Press(*form, 10, 50);
    Move(*form, 3010, 50);
    EXPECT_EQ(form->Image1->Left(), 0);
    EXPECT_EQ(form->ScrollBar1->Position(), 0);
    Release(*form, 3010, 50);
}

TEST_F(WallScroll, NarrowWallJumpsToItsRightEnd) {
    const auto form = OpenWall(10);
    ASSERT_EQ(form->MaxScroll, -475);
    Press(*form, 200, 50);
    Release(*form, 200, 50);
    EXPECT_EQ(form->Image1->Left(), 475);
    EXPECT_EQ(form->ScrollBar1->Position(), 0);
}

TEST_F(WallScroll, BarMovesTheWallWhileIdleAndTheNextPressStartsThere) {
    const auto form = OpenWall();
    form->ScrollBar1->SetPosition(300);
    EXPECT_EQ(form->Image1->Left(), -300);
    // Beyond MaxScroll the bar still moves the wall; the next release brings it back.
    form->ScrollBar1->SetPosition(2000);
    EXPECT_EQ(form->Image1->Left(), -2000);
    Press(*form, 100, 50);
    Release(*form, 100, 50);
    EXPECT_EQ(form->Image1->Left(), -1775);
}

TEST_F(WallScroll, ThumbAtTheTroughsEndPutsTheWallsEndAtThePanelsEdge) {
    // 120 films: WallWidth 25 columns = 3125, MaxScroll 2275.
    const auto form = OpenWall(120);
    ASSERT_EQ(form->MaxScroll, 2275);
    ASSERT_EQ(form->Panel7->width(), 850);
    TScrollBar* bar = form->ScrollBar1;
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Horizontal;
    option.maximum = 3125 - 850 + 1;
    option.pageStep = 850;
    const QPoint grip =
        bar->style()
            ->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar)
            .center();
    QTest::mousePress(bar, Qt::LeftButton, {}, grip);
    QTest::mouseMove(bar, grip + QPoint(2000, 0));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, grip + QPoint(2000, 0));
    EXPECT_EQ(bar->Position(), 2276);
    EXPECT_EQ(form->Image1->Left(), -2276);
    // The wall's last pixel column is the one left of the panel's right bevel.
    EXPECT_EQ(form->Image1->Left() + 3125, form->Panel7->width() - 1);
    // The next release on the wall brings it back within the drag's range.
    Press(*form, 100, 50);
    Release(*form, 100, 50);
    EXPECT_EQ(form->Image1->Left(), -2275);
}

TEST_F(WallScroll, ThreePixelDragMovesOnlyAtTheRelease) {
    const auto form = OpenWall();
    form->ScrollBar1->SetPosition(100);
    Press(*form, 400, 50);
    Move(*form, 397, 50);
    EXPECT_EQ(form->Image1->Left(), -100);
    Release(*form, 397, 50);
    EXPECT_EQ(form->Image1->Left(), -103);
    EXPECT_EQ(form->ScrollBar1->Position(), 100);
}

// Through the window, as the platform delivers a user's input: the press
// decides which widget gets the moves and the release that follow.
class WallCapture : public WallScroll {
protected:
    static void At(TForm1& form, QWidget* control, int x, int y,
                   const std::function<void(QWindow*, QPoint)>& send) {
        send(form.windowHandle(), control->mapTo(&form, QPoint(x, y)));
    }
    void PressAt(TForm1& form, QWidget* control, int x, int y, Qt::MouseButton b) {
        MoveTo(form, control, x, y);
        At(form, control, x, y, [b](QWindow* w, QPoint p) { QTest::mousePress(w, b, {}, p); });
    }
    void MoveTo(TForm1& form, QWidget* control, int x, int y) {
        At(form, control, x, y, [](QWindow* w, QPoint p) { QTest::mouseMove(w, p); });
    }
    void ReleaseAt(TForm1& form, QWidget* control, int x, int y, Qt::MouseButton b) {
        MoveTo(form, control, x, y);
        At(form, control, x, y, [b](QWindow* w, QPoint p) { QTest::mouseRelease(w, b, {}, p); });
    }
};

TEST_F(WallCapture, RightAndMiddleMovesAndReleaseReachTheWallOnlyOverIt) {
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        SCOPED_TRACE(button);
        const auto form = OpenWall();
        form->ScrollBar1->SetPosition(800);
        PressAt(*form, form->Panel7, 400, 50, button);
        MoveTo(*form, form->Panel7, 396, 50);
        EXPECT_EQ(form->Image1->Left(), -804);
        // Over the left column the wall hears nothing, the release included.
        MoveTo(*form, form->Panel9, 200, 50);
        EXPECT_EQ(form->Image1->Left(), -804);
        ReleaseAt(*form, form->Panel9, 200, 50, button);
        EXPECT_EQ(form->Image1->Left(), -804);
        EXPECT_TRUE(form->Drag.Dragging);
        // So the drag stays on: with no button held the wall follows the
        // pointer over it (x 380 is image x 1184, 16 pixels from the press).
        MoveTo(*form, form->Panel7, 380, 50);
        EXPECT_EQ(form->Image1->Left(), -820);
        // The next release over the wall ends it.
        PressAt(*form, form->Panel7, 380, 50, Qt::LeftButton);
        ReleaseAt(*form, form->Panel7, 380, 50, Qt::LeftButton);
        EXPECT_FALSE(form->Drag.Dragging);
        MoveTo(*form, form->Panel7, 200, 50);
        EXPECT_EQ(form->Image1->Left(), -820);
    }
}

TEST_F(WallCapture, LeftPressCapturesTheMouseUntilItsRelease) {
    const auto form = OpenWall();
    form->ScrollBar1->SetPosition(800);
    PressAt(*form, form->Panel7, 400, 50, Qt::LeftButton);
    // Over the left column, 600 pixels from the press.
    MoveTo(*form, form->Panel9, 193, 50);
    EXPECT_EQ(form->Image1->Left(), -1400);
    ReleaseAt(*form, form->Panel9, 189, 50, Qt::LeftButton);
    EXPECT_EQ(form->Image1->Left(), -1404);
    EXPECT_FALSE(form->Drag.Dragging);
    // A left press elsewhere keeps its own capture: its release over the wall
    // is not the wall's.
    PressAt(*form, form->Panel5, 40, 150, Qt::LeftButton);
    ReleaseAt(*form, form->Panel7, 300, 50, Qt::LeftButton);
    EXPECT_EQ(form->Image1->Left(), -1404);
}

TEST_F(WallCapture, ReleaseOverTheWallOfAPressElsewhereRunsTheReleaseSteps) {
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        SCOPED_TRACE(button);
        const auto form = OpenWall();
        form->ScrollBar1->SetPosition(600);
        // A click at image x 1000 is the last press point.
        PressAt(*form, form->Panel7, 400, 50, Qt::LeftButton);
        ReleaseAt(*form, form->Panel7, 400, 50, Qt::LeftButton);
        ASSERT_EQ(form->Image1->Left(), -600);
        PressAt(*form, form->Panel5, 40, 150, button);
        ReleaseAt(*form, form->Panel7, 300, 50, button);
        // Image x 900: the wall moves back by 100 pixels; the bar stays.
        EXPECT_EQ(form->Image1->Left(), -700);
        EXPECT_EQ(form->ScrollBar1->Position(), 600);
    }
}

TEST_F(WallScroll, ReleaseBeforeAnyPressUsesThePressPointZero) {
    const auto form = OpenWall();
    SendAtOrigin(*form, QEvent::MouseButtonRelease);
    EXPECT_EQ(form->Edit1->Text(), "Фильм 1");
}

} // namespace

namespace {

// A wheel turn of (dx, dy) eighths of a degree at a point of the control.
void Wheel(QWidget* control, int dx, int dy, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    const QPointF at(control->width() / 2.0, control->height() / 2.0);
    QWheelEvent event(at, control->mapToGlobal(at), QPoint(), QPoint(dx, dy), Qt::NoButton, keys,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(control, &event);
}

TEST_F(WallScroll, AWheelNotchMovesTheWallAColumnThroughItsBar) {
    const auto form = OpenWall();
    struct Step {
        QWidget* over;
        int dx, dy;
        Qt::KeyboardModifiers keys;
        int position;
    } steps[] = {
        // From the design place (Left 1) one column on: the wall's own offset counts.
        {form->Image1, 0, -120, Qt::NoModifier, 125},
        {form->Image1, 0, -120, Qt::ShiftModifier, 250},
        {form->Image1, -120, 0, Qt::NoModifier, 375},
        {form->Image1, 120, 0, Qt::NoModifier, 250},
        {form->Image1, 0, 240, Qt::NoModifier, 0},
        {form->Image1, 0, 120, Qt::NoModifier, 0}, // held at the start
        // A touchpad's parts of a notch move nothing until they make one.
        {form->Image1, 0, -60, Qt::NoModifier, 0},
        {form->Image1, 0, -60, Qt::NoModifier, 125},
        // Over the bar a notch is a column too, not the bar's few pixels.
        {form->ScrollBar1, 0, -120, Qt::NoModifier, 250},
        // Far on, the bar's end holds it: the wall's width, 2625.
        {form->Image1, 0, -120 * 30, Qt::NoModifier, 2625},
    };
    for (const Step& step : steps) {
        Wheel(step.over, step.dx, step.dy, step.keys);
        EXPECT_EQ(form->ScrollBar1->Position(), step.position) << step.dx << " " << step.dy;
        EXPECT_EQ(form->Image1->Left(), -step.position) << step.dx << " " << step.dy;
    }
    // After a drag has moved the wall off the bar's position, a notch goes on
    // from where the wall is.
    Wheel(form->Image1, 0, 120 * 30);
    Press(*form, 400, 300);
    Release(*form, 397, 300);
    ASSERT_EQ(form->Image1->Left(), -3);
    Wheel(form->Image1, 0, -120);
    EXPECT_EQ(form->ScrollBar1->Position(), 128);
    EXPECT_EQ(form->Image1->Left(), -128);
}

} // namespace

namespace {

TEST_F(WallScroll, ThePostersOnViewAreTheWallsPartsAndPressingOnePicksItsFilm) {
    for (int k = 1; k <= 30; ++k) {
        const QString name = QString("p%1").arg(k);
        PutFilm(
            k,
            {.Title = QString("Фильм %1").arg(k), .Poster = name, .Hash = QString("h%1").arg(k)});
        WritePoster(name, 18, 24, qRgb(10 * k, 100, 100));
    }
    // Film 13's poster file is missing: its cell is black, but it is a film
    // a click picks all the same.
    QFile::remove("base/posters/p13.jpg");
    const auto form = OpenForm();
    // Cells of 125 x 167: on the 850 pixels of the panel, columns 0 to 6.
    QList<TImagePart> parts = form->WallPartsOnView();
    ASSERT_EQ(parts.size(), 30);
    EXPECT_EQ(parts[0].Key, 1);
    EXPECT_EQ(parts[0].Name, "Фильм 1");
    EXPECT_EQ(parts[0].Place, QRect(4, 4, 121, 163));
    EXPECT_EQ(parts[0].Description, "Фильм 1: столбец 1, ряд 1");
    EXPECT_EQ(parts[12].Key, 13);
    EXPECT_EQ(parts[12].Description, "Фильм 13: столбец 3, ряд 3");
    // Row 1 is selected at start, though no film is shown.
    EXPECT_TRUE(parts[0].Selected);

    // Two columns on, the first five films are out of view.
    form->ScrollBar1->SetPosition(250);
    parts = form->WallPartsOnView();
    ASSERT_FALSE(parts.isEmpty());
    EXPECT_EQ(parts[0].Key, 11);

    form->Image1->OnPartPress(form->Image1, 12);
    EXPECT_EQ(form->Edit1->Text(), "Фильм 12");
    EXPECT_EQ(form->StringGrid1->Selection().Top, 12);
    EXPECT_EQ(form->StringGrid1->TopRow(), 12);
    // A press moves no wall, unlike the first click's release.
    EXPECT_EQ(form->Image1->Left(), -250);
    parts = form->WallPartsOnView();
    for (const TImagePart& part : parts)
        EXPECT_EQ(part.Selected, part.Key == 12) << part.Key;
    // The magnet bar describes itself by the link it opens.
    EXPECT_EQ(form->Panel1->accessibleDescription(), "magnet:?xt=urn:btih:h12");
}

} // namespace
