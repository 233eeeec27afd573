// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/checkbox.h"
#include "toolkit/controls/form.h"
#include "toolkit/controls/groupbox.h"
#include "toolkit/controls/image.h"
#include "toolkit/controls/memo.h"
#include "toolkit/controls/panel.h"
#include "toolkit/graphics/bitmap.h"
#include "toolkit/graphics/color.h"
#include "toolkit/graphics/jpegimage.h"

#include <gtest/gtest.h>

#include <QTest>

#include <vector>

namespace {

// Exercises the toolkit's forms, panels, memos, buttons and images through their own calls and
// through simulated mouse and key input. Child makes a plain widget, owned by its parent, with
// bounds and an alignment; the first Align tests lay such widgets out in a form and compare exact
// rectangles. The event tests put a counting or recording lambda on a control, act on it and look
// at what was recorded, which tells writes by the program from input by the user. Several tests
// first wait until the window is exposed, because window state and focus arrive through events.
QWidget* Child(QWidget* parent, int left, int top, int width, int height, TAlign align) {
    auto* child = new QWidget(parent);
    SetBounds(child, left, top, width, height);
    SetAlign(child, align);
    return child;
}

TEST(Align, EdgesThenClientInCreationOrder) {
    TForm form;
    form.SetClientSize(400, 300);
    QWidget* top1 = Child(&form, 50, 50, 10, 20, TAlign::alTop);
    QWidget* bottom = Child(&form, 0, 0, 10, 30, TAlign::alBottom);
    QWidget* top2 = Child(&form, 0, 0, 10, 25, TAlign::alTop);
    QWidget* left = Child(&form, 0, 0, 40, 10, TAlign::alLeft);
    QWidget* right = Child(&form, 0, 0, 60, 10, TAlign::alRight);
    QWidget* client = Child(&form, 0, 0, 1, 1, TAlign::alClient);
    QWidget* free = Child(&form, 7, 9, 11, 13, TAlign::alNone);
    form.Realign();
    // Top and bottom controls take the full width and keep their own height. The two top ones
    // stack in creation order, 20 + 25 = 45 high, although bottom was created between them.
    EXPECT_EQ(top1->geometry(), QRect(0, 0, 400, 20));
    EXPECT_EQ(top2->geometry(), QRect(0, 20, 400, 25));
    // The bottom control starts at 300 - 30 = 270.
    EXPECT_EQ(bottom->geometry(), QRect(0, 270, 400, 30));
    // Side controls keep their width and fill the height that the top and bottom ones leave: 300 -
    // 45 - 30 = 225.
    EXPECT_EQ(left->geometry(), QRect(0, 45, 40, 225));
    EXPECT_EQ(right->geometry(), QRect(340, 45, 60, 225));
    // The client control gets what remains: it starts at x 40 and is 400 - 40 - 60 = 300 wide.
    EXPECT_EQ(client->geometry(), QRect(40, 45, 300, 225));
    // With alNone the bounds stay as given and take no place from the others.
    EXPECT_EQ(free->geometry(), QRect(7, 9, 11, 13));
}

TEST(Align, HiddenControlsTakeNoPlaceAndShowingOneRestacks) {
    TForm form;
    form.SetClientSize(200, 200);
    QWidget* a = Child(&form, 0, 0, 10, 30, TAlign::alTop);
    QWidget* hidden = Child(&form, 0, 0, 10, 40, TAlign::alTop);
    hidden->setVisible(false);
    QWidget* rest = Child(&form, 0, 0, 10, 10, TAlign::alClient);
    form.Realign();
    // Only a's 30 pixels are taken, so rest gets 200 - 30 = 170.
    EXPECT_EQ(rest->geometry(), QRect(0, 30, 200, 170));
    // Showing the control this way lays the parent out again without a call of Realign. It goes
    // below a, its elder, and rest shrinks to 200 - 30 - 40 = 130.
    SetControlVisible(hidden, true);
    EXPECT_EQ(hidden->geometry(), QRect(0, 30, 200, 40));
    EXPECT_EQ(rest->geometry(), QRect(0, 70, 200, 130));
    EXPECT_EQ(a->geometry(), QRect(0, 0, 200, 30));
}

TEST(Align, PanelsPlaceChildrenInsideTheirBevelsBeforeTheWindowIsShown) {
    TForm form;
    form.SetClientSize(300, 200);
    auto* outer = new TPanel(&form); // one raised bevel
    SetAlign(outer, TAlign::alClient);
    auto* inner = new TPanel(outer);
    inner->SetBevelOuter(TBevelCut::bvLowered);
    inner->SetBevelInner(TBevelCut::bvRaised);
    SetAlign(inner, TAlign::alClient);
    auto* filler = new QWidget(inner);
    SetAlign(filler, TAlign::alClient);
    // The size changes after the nesting is built, so the new one must pass down through both
    // panels although the form was never shown.
    form.SetClientSize(320, 240);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(outer->geometry(), QRect(0, 0, 320, 240));
    // One bevel takes a pixel from each side: 320 - 2 = 318 and 240 - 2 = 238.
    EXPECT_EQ(inner->geometry(), QRect(1, 1, 318, 238));
    // The inner panel has two bevels, so its child starts at 2, in the panel's own coordinates,
    // and is 318 - 4 = 314 wide.
    EXPECT_EQ(filler->geometry(), QRect(2, 2, 314, 234));
}

TEST(Form, ResizeIsRaisedOncePerNewSize) {
    TForm form;
    int resizes = 0;
    form.OnResize = [&](QObject*) { ++resizes; };
    form.SetClientSize(300, 200);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // How many resizes showing the form raises is left open beyond the first, so the later checks
    // count from here.
    const int afterShow = resizes;
    EXPECT_GE(afterShow, 1);
    form.resize(310, 200);
    EXPECT_EQ(resizes, afterShow + 1);
    form.resize(310, 200);
    EXPECT_EQ(resizes, afterShow + 1);
}

// A close asks OnCloseQuery; only its "no" keeps the window open.
TEST(Form, CloseGoesAheadUnlessTheCloseQuerySaysNo) {
    struct Case {
        const char* name;
        bool handled;
        bool answer;
    };
    for (const Case& c :
         {Case{"no handler", false, true}, Case{"yes", true, true}, Case{"no", true, false}}) {
        SCOPED_TRACE(c.name);
        TForm form;
        int asked = 0;
        if (c.handled)
            form.OnCloseQuery = [&](QObject* sender, bool& canClose) {
                EXPECT_EQ(sender, &form);
                // The answer starts as true, so a handler that leaves it alone lets the window
                // close.
                EXPECT_TRUE(canClose);
                ++asked;
                canClose = c.answer;
            };
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_EQ(form.CloseQuery(), c.answer);
        EXPECT_EQ(form.close(), c.answer);
        EXPECT_EQ(form.isVisible(), !c.answer);
        // The direct CloseQuery asks once and close asks once more.
        EXPECT_EQ(asked, c.handled ? 2 : 0);
    }
}

TEST(Memo, LinesAsAddedWithEmptyLinesKept) {
    TMemo memo(nullptr);
    memo.resize(377, 49);
    EXPECT_EQ(memo.LineCount(), 0);
    for (const char* line : {"Анна", "", "Игорь", ""})
        memo.LinesAdd(QString::fromUtf8(line));
    // Empty lines count wherever they stand: four calls give four lines, the last of them empty.
    EXPECT_EQ(memo.Lines(), (QStringList{"Анна", "", "Игорь", ""}));
    EXPECT_EQ(memo.Line(2), "Игорь");
    // An index outside the lines, past the end or negative, gives an empty text.
    EXPECT_EQ(memo.Line(4), "");
    EXPECT_EQ(memo.Line(-1), "");
    memo.Clear();
    EXPECT_EQ(memo.LineCount(), 0);
    // One added empty line is a line, whereas a cleared memo has none.
    memo.LinesAdd("");
    EXPECT_EQ(memo.Lines(), QStringList{""});
}

TEST(Memo, TypedTextWithoutFinalBreakIsItsLastLine) {
    TMemo memo(nullptr);
    // Without wrapping, only the breaks in the text divide it, whatever the memo's width.
    memo.SetWordWrap(false);
    memo.SetText("one\ntwo");
    EXPECT_EQ(memo.Lines(), (QStringList{"one", "two"}));
    // A final break ends its line and starts no further one: this text is "one" and one empty
    // line, not three lines.
    memo.SetText("one\n\n");
    EXPECT_EQ(memo.Lines(), (QStringList{"one", ""}));
}

TEST(Memo, WordWrapSplitsWideTextIntoDisplayedLines) {
    TMemo memo(nullptr);
    // The memo is made too narrow for the long text, so that it must wrap.
    memo.resize(120, 100);
    const QString wide = "Анна Соколова, Игорь Белов, Мария Зуева, Олег Руднев";
    memo.LinesAdd(wide);
    memo.LinesAdd("short");
    const QStringList lines = memo.Lines();
    // Where the text breaks depends on the font, so the test asks only for more than two lines and
    // for pieces that make up the whole.
    ASSERT_GT(lines.size(), 2);
    // The pieces are joined with nothing between them, so the blank at each break must have stayed
    // in one of them.
    EXPECT_EQ(lines.mid(0, lines.size() - 1).join(""), wide);
    EXPECT_EQ(lines.back(), "short");
    memo.SetWordWrap(false);
    // Without wrapping the lines are again as they were added: wrapping changes what is displayed
    // and puts no breaks into the text.
    EXPECT_EQ(memo.Lines(), (QStringList{wide, "short"}));
}

TEST(Form, ShownMaximisedTakesItsCentredPlaceWhenFirstRestoredAndKeepsLaterMoves) {
    TForm form;
    form.resize(300, 200);
    // The place is set before the first show and must outlast the maximised state, to be used at
    // the first restore.
    form.CentreFrameOver(QRect(100, 50, 1000, 800));
    form.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.showNormal();
    // The offscreen platform's frame is as wide on every side, so the centred
    // frame puts the client area at the centre as well.
    const QRect centred(100 + (1000 - 300) / 2, 50 + (800 - 200) / 2, 300, 200);
    // The place works out at (450, 350). The restore goes through the event loop, so the test
    // waits for it instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.geometry() == centred; }, 2000))
        << form.geometry().x() << ", " << form.geometry().y();
    // The place is final once the restore is through; the user's move is kept.
    QTest::qWait(50);
    EXPECT_EQ(form.geometry(), centred);
    // A second round of maximising and restoring follows the move, and it must not centre the form
    // again.
    form.move(10, 20);
    QTest::qWait(20);
    form.showMaximized();
    QTest::qWait(20);
    form.showNormal();
    QTest::qWait(50);
    // Only a corner other than the centred one is asked for, not (10, 20) itself.
    EXPECT_NE(form.geometry().topLeft(), centred.topLeft());
}

TEST(Memo, ChangeEventOnlyForTheUsersEdits) {
    TMemo memo(nullptr);
    int changes = 0;
    memo.OnChange = [&](QObject*) { ++changes; };
    memo.LinesAdd("x");
    memo.SetText("abc");
    memo.Clear();
    // Adding, setting and clearing by the program raise nothing; below, the two typed characters
    // raise one change each.
    EXPECT_EQ(changes, 0);
    memo.show();
    memo.setFocus();
    QTest::keyClicks(&memo, "hi");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(memo.Text(), "hi");
}

TEST(Memo, ReturnsRefusedWhenNotWanted) {
    TMemo memo(nullptr);
    memo.SetWantReturns(false);
    memo.show();
    QTest::keyClicks(&memo, "a");
    // The key is dropped and does not split the text, so the next character joins the first.
    QTest::keyClick(&memo, Qt::Key_Return);
    QTest::keyClicks(&memo, "b");
    EXPECT_EQ(memo.Text(), "ab");
}

TEST(CheckBox, WriteThatChangesTheStateRaisesClickInsideTheWrite) {
    TCheckBox box(nullptr);
    std::vector<bool> seen;
    box.OnClick = [&](QObject*) { seen.push_back(box.Checked()); };
    // The box starts unchecked, so this write changes nothing and raises no click.
    box.SetChecked(false);
    EXPECT_TRUE(seen.empty());
    box.SetChecked(true);
    // The handler reads the state itself, so the recorded true shows that the new state is set
    // before the click is raised.
    EXPECT_EQ(seen, std::vector<bool>{true});
    box.show();
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    box.setFocus();
    // Space toggles the focused box as the mouse does, and the handler again sees the state after
    // the change.
    QTest::keyClick(&box, Qt::Key_Space);
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
}

// Keys typed on a focused button, through its window as a user types them.
TEST(Button, EnterOnTheFocusedButtonClicksItAsSpaceDoes) {
    // Here clicks is the count expected for each key. Shift, Control or Alt keeps Return from
    // pressing the button, but the keypad modifier that comes with Enter does not.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int clicks;
    } cases[] = {
        {Qt::Key_Return, Qt::NoModifier, 1},      {Qt::Key_Enter, Qt::KeypadModifier, 1},
        {Qt::Key_Space, Qt::NoModifier, 1},       {Qt::Key_Return, Qt::ShiftModifier, 0},
        {Qt::Key_Return, Qt::ControlModifier, 0}, {Qt::Key_Return, Qt::AltModifier, 0},
        {Qt::Key_A, Qt::NoModifier, 0},
    };
    // The plain button and the bitmap button must both pass the whole table.
    for (const bool bitmapButton : {false, true}) {
        TForm form;
        form.resize(200, 100);
        TButton* button = bitmapButton ? new TBitBtn(&form) : new TButton(&form);
        button->setGeometry(10, 10, 75, 25);
        int clicks = 0;
        button->OnClick = [&](QObject*) { ++clicks; };
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        button->setFocus();
        // Keys sent to the window go to the widget with the focus, so the cases must not start
        // before the button has it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }));
        for (const auto& c : cases) {
            clicks = 0;
            QTest::keyClick(form.windowHandle(), c.key, c.modifiers);
            EXPECT_EQ(clicks, c.clicks) << "bitmap button " << bitmapButton << ", key " << c.key
                                        << ", modifiers " << c.modifiers.toInt();
        }
    }
}

TEST(SpeedButton, GroupKeepsExactlyOneDownAndClickOnTheDownOneStillRaises) {
    QWidget parent;
    TSpeedButton a(&parent), b(&parent);
    // Sharing group 1 ties the two buttons together: pressing one releases the other.
    a.SetGroupIndex(1);
    b.SetGroupIndex(1);
    a.SetDown(true);
    int clicksA = 0;
    a.OnClick = [&](QObject*) { ++clicksA; };
    parent.show();
    // This click takes the down state from a, which was put down by a write before its handler was
    // set.
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_TRUE(b.Down());
    EXPECT_FALSE(a.Down());
    QTest::mouseClick(&a, Qt::LeftButton);
    // The first click brings a down; this one finds it down already, leaves it so and still raises
    // OnClick, which makes 2.
    QTest::mouseClick(&a, Qt::LeftButton);
    EXPECT_TRUE(a.Down());
    EXPECT_FALSE(b.Down());
    EXPECT_EQ(clicksA, 2);
}

TEST(Panel, ClickRaisedByALeftClickInside) {
    TPanel panel(nullptr);
    panel.resize(100, 26);
    int clicks = 0;
    panel.OnClick = [&](QObject*) { ++clicks; };
    panel.show();
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(50, 10));
    // The right button adds nothing to the count.
    QTest::mouseClick(&panel, Qt::RightButton, {}, QPoint(50, 10));
    EXPECT_EQ(clicks, 1);
}

TEST(GroupBox, ChildrenGoBelowTheCaption) {
    TGroupBox box(nullptr);
    box.SetCaption(" Описание ");
    box.resize(200, 150);
    auto* memo = new QWidget(&box);
    // Setting the alignment places the child at once, although the box is not shown.
    SetAlign(memo, TAlign::alClient);
    const QRect r = memo->geometry();
    // The caption's height depends on the font, so the top is only bounded from below. The other
    // sides lie 2 pixels in, and as QRect::right and bottom name the last pixel inside, they are
    // 200 - 2 - 1 = 197 and 150 - 2 - 1 = 147.
    EXPECT_GT(r.top(), 2);
    EXPECT_EQ(r.left(), 2);
    EXPECT_EQ(r.right(), 197);
    EXPECT_EQ(r.bottom(), 147);
}

TEST(Image, SurfaceIsMadeWhiteAtTheControlsSizeOnFirstUse) {
    TImage image(nullptr);
    image.resize(30, 20);
    EXPECT_EQ(image.Picture(), nullptr);
    // Asking for the canvas is what makes the picture; until then Picture is null.
    image.Canvas();
    ASSERT_NE(image.Picture(), nullptr);
    EXPECT_EQ(image.Picture()->Width(), 30);
    EXPECT_EQ(image.Picture()->Height(), 20);
    // The far corner of the 30 by 20 surface is opaque white, so the fill reaches its last pixel.
    EXPECT_EQ(image.Picture()->Image().pixel(29, 19), 0xFFFFFFFFu);
}

TEST(Image, GraphicShowsAtItsOwnSizeAndTheRestShowsTheParent) {
    QImage pattern(4, 3, QImage::Format_RGB32);
    pattern.fill(qRgb(200, 30, 30));
    TBitmap source(4, 3);
    source.Canvas().Draw(0, 0, pattern);
    TJPEGImage graphic;
    graphic.Assign(source);
    // JPEG does not keep colours exactly, so the graphic is loaded back from its own bytes and the
    // pixels below are compared with the decoded ones, not with the red drawn above.
    graphic.LoadFromBytes(graphic.Bytes());

    QWidget parent;
    SetControlColor(&parent, clBtnFace);
    parent.resize(20, 20);
    auto* image = new TImage(&parent);
    image->setGeometry(2, 2, 6, 5);
    image->SetGraphic(graphic);
    // Setting a graphic makes no drawing surface, so Picture stays null.
    EXPECT_EQ(image->Picture(), nullptr);
    // The parent is grabbed, not the image, so that its background shows wherever the image paints
    // nothing.
    const QImage shown =
        parent.grab(image->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(6, 5));
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            // The control is 6 by 5 and the graphic 4 by 3: pixel (3, 2) is the graphic's last,
            // while (4, 0) and (0, 3) already show the parent.
            const QRgb want = x < 4 && y < 3 ? image->Graphic().pixel(x, y) : clBtnFace;
            EXPECT_EQ(shown.pixel(x, y), want) << "at " << x << ", " << y;
        }
    }
    // If the graphic had the parent's colour, the loop above could not tell one from the other.
    EXPECT_NE(image->Graphic().pixel(0, 0), clBtnFace);
}

TEST(Image, MousePositionsAreRelativeToTheMovedImage) {
    QWidget panel;
    panel.resize(200, 100);
    auto* image = new TImage(&panel);
    // The image is far wider than its panel, so it still lies under the pointer after the move to
    // the left.
    image->setGeometry(1, 1, 1000, 50);
    std::vector<QPoint> downs, ups;
    std::vector<TMouseButton> buttons;
    image->OnMouseDown = [&](QObject*, TMouseButton b, TShiftState, int x, int y) {
        downs.emplace_back(x, y);
        buttons.push_back(b);
    };
    image->OnMouseUp = [&](QObject*, TMouseButton, TShiftState, int x, int y) {
        ups.emplace_back(x, y);
    };
    panel.show();
    QTest::mousePress(image, Qt::RightButton, {}, QPoint(10, 5));
    // The press at x 10 on the image was at 1 + 10 = 11 in the panel; from here on the same place
    // is 11 + 100 = 111 on the image.
    image->SetLeft(-100);
    // The pointer stays where it was in the panel: x 11 there is x 111 on the image.
    QTest::mouseRelease(image, Qt::RightButton, {}, QPoint(111, 5));
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0], QPoint(10, 5));
    EXPECT_EQ(buttons[0], TMouseButton::mbRight);
    // The release is reported where it falls on the moved image and not at the place of the press.
    EXPECT_EQ(ups, std::vector<QPoint>{QPoint(111, 5)});
    EXPECT_EQ(image->Left(), -100);
}

} // namespace
