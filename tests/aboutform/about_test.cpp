// SPDX-License-Identifier: GPL-3.0-or-later
#include "aboutform/aboutform.h"

#include "tests/support/captionfit.h"
#include "tests/support/referencepicture.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/image.h"
#include "toolkit/controls/label.h"
#include "toolkit/controls/memo.h"
#include "toolkit/graphics/color.h"
#include "toolkit/graphics/jpegimage.h"

#include <QFile>
#include <QFontInfo>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace {

// Shows the window modally and runs `whileOpen` inside its modal loop. A
// window the test leaves open is closed by a guard, so that a fault ends in a
// failure and not in a hang; returns whether the guard had to close it.
bool ShowModalWith(TAbout& about, const std::function<void()>& whileOpen) {
    // The flag is checked after the showing: without it, a test whose body was not run could pass
    // without having looked at anything.
    bool ran = false;
    // ShowModal blocks, so the body has to be queued beforehand. The zero timer fires once the
    // modal loop handles events; a direct call here would run before the window is shown.
    QTimer::singleShot(0, &about, [&] {
        ran = true;
        whileOpen();
    });
    bool stuck = false;
    // The guard lives on the stack and is gone when this function returns, so it cannot fire into
    // a later showing. Its 10000 ms run from just before ShowModal and include the time that the
    // body takes.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &about, [&] {
        stuck = true;
        about.Close();
    });
    guard.start(10000);
    about.ShowModal();
    EXPECT_TRUE(ran);
    return stuck;
}

// The closing click comes after the body, so the body sees the window still open. The body may be
// left out; calling an empty std::function would throw, hence the check.
void ShowAndClose(TAbout& about, const std::function<void()>& whileOpen = {}) {
    const bool stuck = ShowModalWith(about, [&] {
        if (whileOpen)
            whileOpen();
        about.Button1->click();
    });
    EXPECT_FALSE(stuck) << "the window did not close";
}

// A stand-in for the main window: a form named as the program's main window.
std::unique_ptr<TForm> MakeMainForm(const QRect& frame) {
    // The caller owns the form and has to keep it for as long as the dialog should find a main
    // window. The resize sets the area inside the window frame while the move places the frame's
    // corner, so tests compare with frameGeometry() and not with the rectangle passed in.
    auto main = std::make_unique<TForm>();
    main->setObjectName(QStringLiteral("Form1"));
    main->resize(frame.size());
    main->show();
    main->move(frame.topLeft());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    return main;
}

// Clicks sent to a QWindow take positions relative to that window, not to the control, hence the
// mapping.
QPoint CentreInWindow(QWidget* control) {
    return control->mapTo(control->window(), control->rect().center());
}

struct CountCase {
    uint16_t count;
    const char* text;
};

// Each count gets a dialog of its own, so no caption is left over from another case.
class FilmCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(FilmCountTest, ShowsTheCountInDecimalWithoutSeparators) {
    TAbout about;
    about.FilmCount = GetParam().count;
    QString shown;
    ShowAndClose(about, [&] { shown = about.Label4->Caption(); });
    EXPECT_EQ(shown, QString::fromUtf8(GetParam().text));
    // The label grows with its text.
    EXPECT_EQ(about.Label4->size(), about.Label4->sizeHint());
}

// 1000 would show a thousands separator and 65535 is the largest value that a uint16_t holds. The
// count also serves as the test's name suffix, so the counts must differ from one another.
INSTANTIATE_TEST_SUITE_P(Counts, FilmCountTest,
                         ::testing::Values(CountCase{0, "Фильмов: 0"}, CountCase{5, "Фильмов: 5"},
                                           CountCase{1000, "Фильмов: 1000"},
                                           CountCase{65535, "Фильмов: 65535"}),
                         [](const auto& testCase) { return std::to_string(testCase.param.count); });

// One object is opened twice with different counts, so a caption filled in at the first opening
// alone would still read 3 at the second.
TEST(AboutTest, ReadsTheCountAfreshAtEveryOpening) {
    TAbout about;
    about.FilmCount = 3;
    QString first;
    ShowAndClose(about, [&] { first = about.Label4->Caption(); });
    about.FilmCount = 5;
    QString second;
    ShowAndClose(about, [&] { second = about.Label4->Caption(); });
    EXPECT_EQ(first, QStringLiteral("Фильмов: 3"));
    EXPECT_EQ(second, QStringLiteral("Фильмов: 5"));
}

// The dialog is not shown here, so the caption is still the one it was built with, although the
// field already holds 7.
TEST(AboutTest, TheCountIsWrittenOnlyWhenTheWindowIsShown) {
    TAbout about;
    about.FilmCount = 7;
    EXPECT_EQ(about.Label4->Caption(), QStringLiteral("Фильмов: 0"));
}

TEST(AboutTest, ButtonClickEndsTheModalShowingAndHidesTheWindow) {
    TAbout about;
    bool visibleBefore = false;
    bool visibleAfterClick = true;
    // ShowAndClose would not do here: its own click on the button would end the loop and hide a
    // failure of the mouse click under test.
    const bool stuck = ShowModalWith(about, [&] {
        visibleBefore = about.isVisible();
        // The event goes to the native window at a position, so the button must really be there to
        // get it.
        QTest::mouseClick(about.windowHandle(), Qt::LeftButton, {}, CentreInWindow(about.Button1));
        visibleAfterClick = about.isVisible();
    });
    EXPECT_FALSE(stuck) << "ShowModal did not return after the click";
    EXPECT_TRUE(visibleBefore);
    EXPECT_FALSE(visibleAfterClick);
    EXPECT_FALSE(about.isVisible());
}

TEST(AboutTest, EscapeEndsTheModalShowingAsTheButtonDoes) {
    TAbout about;
    // From the button, where every opening starts, and from the memo.
    for (const bool fromMemo : {false, true}) {
        // The value starts as true so that a body that stops early counts as a failure.
        bool visibleAfterEscape = true;
        const bool stuck = ShowModalWith(about, [&] {
            about.activateWindow();
            // A failed ASSERT leaves the lambda alone, not the test. The window then stays open
            // until the guard closes it, and the expectations below report it.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
            // The two controls have different pointer types; casting one to QWidget* gives the
            // conditional expression a common type.
            QWidget* target = fromMemo ? static_cast<QWidget*>(about.Memo1) : about.Button1;
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Escape);
            visibleAfterEscape = about.isVisible();
        });
        EXPECT_FALSE(stuck) << "ShowModal did not return after Escape, from the memo: " << fromMemo;
        EXPECT_FALSE(visibleAfterEscape);
    }
}

TEST(AboutTest, TheCloseBoxEndsTheModalShowing) {
    TAbout about;
    // The window is closed through Qt's close() and not through the button, so this way out is
    // tested by itself.
    const bool stuck = ShowModalWith(about, [&] { about.close(); });
    EXPECT_FALSE(stuck) << "ShowModal did not return after closing";
    EXPECT_FALSE(about.isVisible());
    // Closing hides the window; it opens again.
    about.FilmCount = 2;
    QString shown;
    ShowAndClose(about, [&] { shown = about.Label4->Caption(); });
    EXPECT_EQ(shown, QStringLiteral("Фильмов: 2"));
}

TEST(AboutTest, TheMainWindowTakesNoInputWhileTheWindowIsOpen) {
    auto main = MakeMainForm(QRect(50, 40, 500, 400));
    // The form owns the button and deletes it. As the form is already visible, a child added now
    // stays hidden until it is shown itself.
    auto* button = new TButton(main.get());
    button->setGeometry(10, 10, 100, 30);
    button->show();
    int clicks = 0;
    button->OnClick = [&](QObject*) { ++clicks; };
    QWindow* mainWindow = main->windowHandle();
    ASSERT_NE(mainWindow, nullptr);

    TAbout about;
    ShowAndClose(about, [&] {
        // Both events go to the QWindow, on the path that window-system input takes, where modal
        // blocking applies. Events sent straight to the button would go round that block.
        QTest::mouseClick(mainWindow, Qt::LeftButton, {}, CentreInWindow(button));
        QTest::keyClick(mainWindow, Qt::Key_Space);
    });
    EXPECT_EQ(clicks, 0);
    // The same click reaches the button once the window is closed.
    QTest::mouseClick(mainWindow, Qt::LeftButton, {}, CentreInWindow(button));
    // This is the counter-check: it proves that the position does hit the button, so the zero
    // above comes from the blocking. A total of exactly 1 also shows that the blocked input was
    // not delivered late.
    EXPECT_EQ(clicks, 1);
}

TEST(AboutTest, IsAFixedSizeDialogWithItsCaption) {
    TAbout about;
    EXPECT_EQ(about.Caption(), QStringLiteral("О программе"));
    EXPECT_EQ(about.size(), QSize(662, 342));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(about.minimumSize(), QSize(662, 342));
    EXPECT_EQ(about.maximumSize(), QSize(662, 342));
    const Qt::WindowFlags flags = about.windowFlags();
    // The type is compared as a whole because Qt::Dialog shares a bit with Qt::Window: a test with
    // & would succeed for an ordinary window too.
    EXPECT_EQ(about.windowType(), Qt::Dialog);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // Still the same size once shown.
    QSize shownSize;
    ShowAndClose(about, [&] { shownSize = about.size(); });
    EXPECT_EQ(shownSize, QSize(662, 342));
}

// Cyrillic letters that look like the Latin "OK" in most fonts.
TEST(AboutTest, ButtonIsTheCyrillicOk) {
    TAbout about;
    // The code points are spelled out so that Latin letters, which look the same in an editor,
    // cannot slip into the expected text.
    EXPECT_EQ(about.Button1->Caption(), QString::fromUtf16(u"\u041E\u041A"));
}

// The picture shows the memo's first lines only.
TEST(AboutTest, MemoHoldsTheEighteenLineText) {
    TAbout about;
    // A line end after the last line would add a nineteenth, empty entry, so the count covers that
    // as well.
    const QStringList lines = about.Memo1->Text().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.size(), 18);
    for (const QString& line : lines)
        EXPECT_FALSE(line.trimmed().isEmpty());
    EXPECT_EQ(about.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_FALSE(about.Memo1->isReadOnly());
}

TEST(AboutTest, TextTypedIntoTheMemoStaysAcrossOpenings) {
    TAbout about;
    // The text is set during one showing and read during the next of the same object; a memo
    // refilled at opening would lose it.
    ShowAndClose(about, [&] { about.Memo1->SetText(QStringLiteral("заметка")); });
    QString shown;
    ShowAndClose(about, [&] { shown = about.Memo1->Text(); });
    EXPECT_EQ(shown, QStringLiteral("заметка"));
}

TEST(AboutTest, ButtonHasTheFocusAtEveryOpeningThenTheMemo) {
    TAbout about;
    EXPECT_EQ(about.Button1->nextInFocusChain(), about.Memo1);
    QWidget* first = nullptr;
    ShowAndClose(about, [&] {
        first = about.focusWidget();
        // The focus is left on the memo when the window closes, so the second opening finds the
        // button focused only if the dialog puts the focus back.
        about.Memo1->setFocus();
    });
    QWidget* second = nullptr;
    ShowAndClose(about, [&] { second = about.focusWidget(); });
    EXPECT_EQ(first, about.Button1);
    EXPECT_EQ(second, about.Button1);
}

TEST(AboutTest, EnterAtOpeningClosesTheWindowThroughTheFocusedButton) {
    // The main Enter key and the one on the number pad are different keys in Qt, and the latter
    // comes with the keypad modifier.
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Return, Qt::NoModifier},
                                         std::pair{Qt::Key_Enter, Qt::KeypadModifier}}) {
        TAbout about;
        bool closed = false;
        const bool stuck = ShowModalWith(about, [&] {
            // The key goes to the window and not to the button, so it reaches the button only
            // through the focus that the opening has set.
            QTest::keyClick(about.windowHandle(), key, modifiers);
            closed = !about.isVisible();
        });
        EXPECT_FALSE(stuck) << "the window stayed open after the key " << key;
        EXPECT_TRUE(closed) << key;
    }
}

// With the longest count; the widths are the texts' own, in the fonts that the
// window really gets.
TEST(AboutTest, EveryCaptionFitsWhereItIsPlaced) {
    TAbout about;
    about.FilmCount = 65535;
    QStringList clashes;
    ShowAndClose(about, [&] { clashes = CaptionClashes(&about); });
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // clashes themselves.
    EXPECT_EQ(clashes, QStringList());
    // QFontInfo tells the font really in use, while font().family() would repeat the name asked
    // for. With a substitute font the widths checked above would say nothing about the intended
    // ones.
    EXPECT_EQ(QFontInfo(about.font()).family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(QFontInfo(about.Label1->font()).family(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(QFontInfo(about.Label2->font()).family(), QStringLiteral("Liberation Mono"));
}

// The window as it opens on an empty catalogue, drawn offscreen: the places,
// fonts and colours of its texts, the logo, the memo and the button.
TEST(AboutTest, LooksAsDesigned) {
#ifdef _WIN32
    GTEST_SKIP() << "the reference picture is drawn with Debian's fonts";
#endif
    // The count is left untouched and the dialog is not opened: grab() draws the widget without
    // showing it.
    TAbout about;
    EXPECT_TRUE(MatchesReferencePicture(about.grab().toImage(), "about"));
}

TEST(AboutTest, LogoIsDrawnUnscaledFromTheTopLeftCorner) {
    QFile file(QStringLiteral(":/about/logo.jpg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TJPEGImage logo;
    logo.LoadFromBytes(file.readAll());
    // The sizes are asserted first because the loop below reads pixels by these numbers.
    ASSERT_EQ(logo.Width(), 192);
    ASSERT_EQ(logo.Height(), 192);
    const QImage expected = logo.Decode();

    TAbout about;
    ASSERT_EQ(about.Image1->size(), QSize(193, 193));
    // What the window shows where the control is: the column and the row that
    // the picture leaves uncovered show the window's colour.
    const QImage shown =
        about.grab(about.Image1->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(193, 193));
    for (int y = 0; y < 193; ++y) {
        for (int x = 0; x < 193; ++x) {
            // Columns and rows 0 to 191 come from the logo; index 192, the last of the 193, lies
            // outside it. A logo stretched to the control would differ here. ASSERT stops at the
            // first wrong pixel instead of reporting up to 37249 of them.
            const QRgb want = x < 192 && y < 192 ? expected.pixel(x, y) : clBtnFace;
            ASSERT_EQ(shown.pixel(x, y), want) << "at " << x << ", " << y;
        }
    }
}

TEST(AboutTest, IsCentredOverTheMainWindowAtTheFirstOpening) {
    auto main = MakeMainForm(QRect(100, 50, 1000, 700));
    TAbout about;
    QRect placed;
    ShowAndClose(about, [&] { placed = about.frameGeometry(); });
    const QRect over = main->frameGeometry();
    // QRect::center() rounds to whole pixels, so the centres may differ by one when the sizes
    // differ by an odd number. The two checks after these are exact.
    EXPECT_LE(std::abs(placed.center().x() - over.center().x()), 1);
    EXPECT_LE(std::abs(placed.center().y() - over.center().y()), 1);
    // Without window frames, the dialog's 662 by 342 over a form of 1000 by 700 at (100, 50) gives
    // left 100 + 338 / 2 = 269 and top 50 + 358 / 2 = 229.
    EXPECT_EQ(placed.left(), over.left() + (over.width() - placed.width()) / 2);
    EXPECT_EQ(placed.top(), over.top() + (over.height() - placed.height()) / 2);
}

TEST(AboutTest, ACoordinateThatWouldBeNegativeBecomesZero) {
    // Narrower than the dialog but taller: only the left edge would be negative.
    auto main = MakeMainForm(QRect(0, 100, 300, 1000));
    TAbout about;
    QRect placed;
    ShowAndClose(about, [&] { placed = about.frameGeometry(); });
    const QRect over = main->frameGeometry();
    // Without frames, the left edge would be (300 - 662) / 2 = -181 and becomes 0, while the top
    // stays at 100 + (1000 - 342) / 2 = 429: the two coordinates are limited separately.
    EXPECT_EQ(placed.left(), 0);
    EXPECT_EQ(placed.top(), over.top() + (over.height() - placed.height()) / 2);

    // Smaller both ways: the top-left corner of the screen.
    auto small = MakeMainForm(QRect(0, 0, 300, 200));
    // The first form goes, so that the small one is the only form left under the main window's
    // name. A new dialog is needed as well, because one that was already shown keeps its place.
    main.reset();
    TAbout other;
    // The start value differs from the expected corner, so a body that did not run cannot pass for
    // a dialog at (0, 0).
    QPoint corner(-1, -1);
    ShowAndClose(other, [&] { corner = other.frameGeometry().topLeft(); });
    EXPECT_EQ(corner, QPoint(0, 0));
}

TEST(AboutTest, KeepsItsPlaceAtLaterOpenings) {
    auto main = MakeMainForm(QRect(100, 50, 1000, 700));
    TAbout about;
    QPoint first;
    ShowAndClose(about, [&] { first = about.pos(); });
    // The main window moves; the dialog does not follow it.
    main->move(300, 200);
    QPoint second;
    ShowAndClose(about, [&] {
        second = about.pos();
        // The user drags the dialog elsewhere.
        about.move(30, 40);
    });
    // The main window moves again before the third opening, so a dialog centred anew would land
    // neither at its first place nor at the point it was dragged to.
    main->move(10, 10);
    QPoint third;
    ShowAndClose(about, [&] { third = about.pos(); });
    EXPECT_EQ(second, first);
    // The place kept is the one where the dialog was last closed, not the one computed at the
    // first opening.
    EXPECT_EQ(third, QPoint(30, 40));
}

} // namespace
