// SPDX-License-Identifier: GPL-3.0-or-later
#include "formtestsupport.h"

#include "aboutform/aboutform.h"
#include "tests/support/desktoppalette.h"
#include "toolkit/controls/desktop.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/label.h"
#include "toolkit/controls/memo.h"
#include "toolkit/controls/panel.h"
#include "toolkit/graphics/bitmap.h"
#include "toolkit/graphics/color.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// Checks which colours the controls of the main window and the about window end up with under the
// default, a dark and a high-contrast palette. Expected colours come from the installed palette or
// from fixed values, and Role gives the colour a control really resolves to. DesktopPalette holds
// a palette for the length of its scope, so the order of declarations matters: a form opened
// before it starts in the default colours, one opened after it in the new ones. The wall and the
// preview are compared as pixels, because they must not follow the palette.
constexpr QRgb kDefaultFace = 0xFFF0F0F0;

class DesktopColours : public FormTest {
protected:
    // Five films with posters of their own colour, the first one shown.
    std::unique_ptr<TForm1> OpenFilms() {
        // The poster colour depends on the number, so no two films look alike on the wall: film 1
        // gets (40, 170, 90) and film 5 gets (200, 50, 90).
        for (int k = 1; k <= 5; ++k) {
            PutFilm(k, {.Title = QString("Фильм %1").arg(k), .Poster = QString("p%1").arg(k)});
            WritePoster(QString("p%1").arg(k), 180, 250, qRgb(40 * k, 200 - 30 * k, 90));
        }
        auto form = OpenForm();
        form->ShowFilm(1);
        return form;
    }
    // A deep copy, so the picture can still be compared once the form it came from has been
    // destroyed.
    static QImage Wall(const TForm1& form) { return form.Image1->Picture()->Image().copy(); }
    static QRgb Role(const QWidget* control, QPalette::ColorRole role) {
        return control->palette().color(role).rgb();
    }
};

TEST_F(DesktopColours, DefaultPaletteGivesTheWindowItsOwnLook) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows gives the system's colours, not a palette's";
#else
    const auto form = OpenFilms();
    EXPECT_EQ(Role(form.get(), QPalette::Window), kDefaultFace);
    // The list type is spelt out because the edits and memos have different pointer types, from
    // which no common element type would be deduced.
    for (const QWidget* box : std::initializer_list<const QWidget*>{
             form->Edit1, form->Edit6, form->Edit8, form->Memo1, form->Memo2})
        EXPECT_EQ(Role(box, QPalette::Base), kDefaultFace) << box->objectName().toStdString();
    // The boxes that name no colour of their own take the window colour.
    EXPECT_EQ(Role(form->Edit7, QPalette::Base), 0xFFFFFFFFu);
    EXPECT_EQ(Role(form->Memo3, QPalette::Base), 0xFFFFFFFFu);
    EXPECT_EQ(Role(form->Label1, QPalette::WindowText), 0xFF000000u);
#endif
}

TEST_F(DesktopColours, ADarkPaletteColoursTheWindowAndLeavesTheWallAsItWas) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows gives the system's colours, not a palette's";
#else
    // The form is a temporary that is gone at the end of this statement, so the wall is drawn and
    // copied before the dark palette is installed.
    const QImage wall = Wall(*OpenFilms());
    const QPalette dark = DarkPalette();
    const DesktopPalette desktop(dark);
    const auto form = OpenFilms();
    const QRgb face = dark.color(QPalette::Window).rgb();
    EXPECT_EQ(Role(form.get(), QPalette::Window), face);
    EXPECT_EQ(Role(form->Edit1, QPalette::Base), face);
    EXPECT_EQ(Role(form->Memo1, QPalette::Base), face);
    EXPECT_EQ(Role(form->Edit7, QPalette::Base), dark.color(QPalette::Base).rgb());
    EXPECT_EQ(Role(form->Memo3, QPalette::Base), dark.color(QPalette::Base).rgb());
    EXPECT_EQ(Role(form->Edit1, QPalette::Text), dark.color(QPalette::WindowText).rgb());
    EXPECT_EQ(Role(form->Label1, QPalette::WindowText), dark.color(QPalette::WindowText).rgb());
    // The wall's and the preview's own colours are no desktop's.
    EXPECT_EQ(Wall(*form), wall);
    // Five films are stored, so 6 is the first free slot and the preview draws its placeholder: a
    // blue corner pixel and silver in the middle, the same values under any palette.
    form->ShowFilm(6);
    EXPECT_EQ(PixelAt(form->Image2, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(form->Image2, 90, 120), 0xFFC0C0C0u);
#endif
}

// Every text of the window, on the background it is drawn on, can be read.
TEST_F(DesktopColours, EveryTextIsReadableInADarkAndAHighContrastPalette) {
    for (const QPalette& palette : {DarkPalette(), HighContrastPalette()}) {
        // Declared before the form, so that the form is destroyed first and the palette is put
        // back with no window of this round left.
        const DesktopPalette desktop(palette);
        const auto form = OpenFilms();
        EditorOf(*form).ToggleEditor();
        form->ToggleFindBox();
        form->ToggleFilterStrip();
        // The search goes through nested children too, so the editor, the find box and the filter
        // strip toggled above are measured along with the rest.
        for (const QWidget* control : form->findChildren<QWidget*>()) {
            const QPalette& p = control->palette();
            // Input boxes draw Text on Base, while other controls draw WindowText on Window;
            // measuring the wrong pair would judge colours that are never seen together.
            const bool box = qobject_cast<const QLineEdit*>(control) ||
                             qobject_cast<const QPlainTextEdit*>(control) ||
                             qobject_cast<const QComboBox*>(control);
            const double contrast =
                box ? ContrastRatio(p.color(QPalette::Text).rgb(), p.color(QPalette::Base).rgb())
                    : ContrastRatio(p.color(QPalette::WindowText).rgb(),
                                    p.color(QPalette::Window).rgb());
            EXPECT_GE(contrast, 4.5) << control->objectName().toStdString();
        }
        // The find box's red behind a text no film holds.
        form->Edit9->setText("нет такого");
        // None of the titles "Фильм 1" to "Фильм 5" contains the text, so the step finds nothing
        // and the palette read next is the one for a failed search.
        form->FindFilmStep(TFindStep::FromCurrent);
        const QPalette& find = form->Edit9->palette();
        EXPECT_GE(ContrastRatio(find.color(QPalette::Text).rgb(), find.color(QPalette::Base).rgb()),
                  4.5);
    }
}

// The desktop switches its theme while the windows are open.
TEST_F(DesktopColours, AThemeChangedWhileTheWindowsAreOpenIsFollowed) {
#ifdef _WIN32
    // GTEST_SKIP returns from the test, so the rest is still compiled on Windows but does not run
    // there.
    GTEST_SKIP() << "Windows gives the system's colours, not a palette's";
#endif
    // Both windows below are opened once and never reopened, so a new colour can reach them only
    // by being followed.
    FollowDesktopColors();
    const auto form = OpenFilms();
    TAbout about;
    const QImage wall = Wall(*form);
    const QPalette dark = DarkPalette();
    {
        const DesktopPalette desktop(dark);
        EXPECT_EQ(Role(form.get(), QPalette::Window), dark.color(QPalette::Window).rgb());
        EXPECT_EQ(Role(form->Edit1, QPalette::Base), dark.color(QPalette::Window).rgb());
        EXPECT_EQ(Role(form->Edit7, QPalette::Base), dark.color(QPalette::Base).rgb());
        EXPECT_EQ(Role(form->Label1, QPalette::WindowText), dark.color(QPalette::WindowText).rgb());
        EXPECT_EQ(Role(about.Label2, QPalette::WindowText), dark.color(QPalette::WindowText).rgb());
        EXPECT_EQ(Wall(*form), wall);
    }
    // The inner block has ended and the default palette is back, so the same open windows must
    // find their way back as well, including the navy that Label2 gave up for the dark palette's
    // text colour.
    EXPECT_EQ(Role(form.get(), QPalette::Window), kDefaultFace);
    EXPECT_EQ(Role(form->Edit1, QPalette::Base), kDefaultFace);
    EXPECT_EQ(Role(form->Edit7, QPalette::Base), 0xFFFFFFFFu);
    EXPECT_EQ(Role(about.Label2, QPalette::WindowText), clNavy);
    EXPECT_EQ(Role(about.Label4, QPalette::WindowText), 0xFF000000u);
}

TEST_F(DesktopColours, TheAboutWindowKeepsItsColoursWhereTheyCanBeRead) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows gives the system's colours, not a palette's";
#else
    TAbout about;
    EXPECT_EQ(Role(about.Memo1, QPalette::Base), 0xFFFFFFFFu);
    EXPECT_EQ(Role(about.Label1, QPalette::WindowText), clMaroon);
    EXPECT_EQ(Role(about.Label2, QPalette::WindowText), clNavy);
    EXPECT_EQ(Role(about.Label3, QPalette::WindowText), clGreen);

    const QPalette dark = DarkPalette();
    const DesktopPalette desktop(dark);
    TAbout darkAbout;
    EXPECT_EQ(Role(darkAbout.Memo1, QPalette::Base), dark.color(QPalette::Base).rgb());
    // The first three labels have their own maroon, navy and green in the default palette; in the
    // dark one they take the plain text colour, just as Label4 does.
    for (const TLabel* label :
         {darkAbout.Label1, darkAbout.Label2, darkAbout.Label3, darkAbout.Label4})
        EXPECT_EQ(Role(label, QPalette::WindowText), dark.color(QPalette::WindowText).rgb())
            << label->objectName().toStdString();
#endif
}

} // namespace
