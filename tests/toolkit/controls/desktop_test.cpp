// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/desktoppalette.h"
#include "tests/support/workfolder.h"
#include "toolkit/controls/desktop.h"
#include "toolkit/graphics/color.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks that the system colours follow a palette set for the application and return to their
// defaults without one, that contrast ratios come out right, and that Qt's own texts turn Russian
// once its translations load. The table of cases ties each colour to the palette role it is read
// from and to its default; two tests go through it, one under DarkPalette and one under no desktop
// palette. Palette and translators belong to the whole application, so DesktopPalette and the
// destructor of QtTranslations undo what a test has set.
struct SystemColourCase {
    const char* Name;
    TSystemColor Colour;
    QPalette::ColorGroup Group;
    QPalette::ColorRole Role;
    QRgb Default;
};

// Only clGrayText is read from the disabled group. DarkPalette has 0xFF707070 there and 0xFFF0F0F0
// for active text, so a mix-up of groups shows.
const SystemColourCase kSystemColours[] = {
    {"clBtnFace", clBtnFace, QPalette::Active, QPalette::Window, 0xFFF0F0F0},
    {"clBtnText", clBtnText, QPalette::Active, QPalette::ButtonText, 0xFF000000},
    {"clWindow", clWindow, QPalette::Active, QPalette::Base, 0xFFFFFFFF},
    {"clWindowText", clWindowText, QPalette::Active, QPalette::WindowText, 0xFF000000},
    {"clHighlight", clHighlight, QPalette::Active, QPalette::Highlight, 0xFF0078D7},
    {"clHighlightText", clHighlightText, QPalette::Active, QPalette::HighlightedText, 0xFFFFFFFF},
    {"clBtnShadow", clBtnShadow, QPalette::Active, QPalette::Dark, 0xFFA0A0A0},
    {"clBtnHighlight", clBtnHighlight, QPalette::Active, QPalette::Light, 0xFFFFFFFF},
    {"clGrayText", clGrayText, QPalette::Disabled, QPalette::Text, 0xFF6D6D6D},
    {"clInfoBk", clInfoBk, QPalette::Active, QPalette::ToolTipBase, 0xFFFFFFE1},
    {"clInfoText", clInfoText, QPalette::Active, QPalette::ToolTipText, 0xFF000000},
};

TEST(SystemColours, FollowTheDesktopsPalette) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows gives the system's colours, not a palette's";
#else
    // The roles differ in colour, so reading the wrong one fails: Text is 0xFFF0F0F0, WindowText
    // 0xFFE8E8E8.
    const QPalette dark = DarkPalette();
    const DesktopPalette desktop(dark);
    EXPECT_TRUE(DesktopGivesColors());
    for (const SystemColourCase& c : kSystemColours)
        EXPECT_EQ(ColorToRGB(c.Colour), dark.color(c.Group, c.Role).rgb()) << c.Name;
#endif
}

// Qt's own palette is no desktop's: the window keeps the look it had.
TEST(SystemColours, KeepTheirDefaultsWithoutADesktopPalette) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows gives the system's colours, not a palette's";
#else
    // Takes the colours from the palette the application has now, so that the defaults are checked
    // from a known state.
    FollowDesktopColors();
    ASSERT_FALSE(DesktopGivesColors());
    for (const SystemColourCase& c : kSystemColours)
        EXPECT_EQ(TColor(c.Colour), c.Default) << c.Name;
    {
        // The inner block ends the palette's life before the last checks, which look at what its
        // destructor restored.
        const DesktopPalette desktop(DarkPalette());
        // Without proof that the colour did change, finding the default again below would show
        // nothing.
        ASSERT_NE(TColor(clBtnFace), 0xFFF0F0F0u);
    }
    EXPECT_FALSE(DesktopGivesColors());
    EXPECT_EQ(TColor(clBtnFace), 0xFFF0F0F0u);
#endif
}

TEST(SystemColours, ContrastIsMeasuredAsTheGuidelinesDo) {
    // The ratio is the lighter luminance plus 0.05 over the darker plus 0.05: white on black gives
    // 1.05 / 0.05 = 21, and a colour on itself 1.
    EXPECT_DOUBLE_EQ(ContrastRatio(clBlack, clWhite), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(clNavy, clNavy), 1.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(clWhite, clBlack), ContrastRatio(clBlack, clWhite));
    // The credit line's green on the default face only just passes.
    EXPECT_NEAR(ContrastRatio(clGreen, 0xFFF0F0F0), 4.51, 0.01);
    // The same green on DarkPalette's window colour falls below 4.5, the guidelines' least ratio
    // for ordinary text.
    EXPECT_LT(ContrastRatio(clGreen, 0xFF202124), 4.5);
}

// Qt's translators this program installed, taken away again.
class QtTranslations : public ::testing::Test {
protected:
    ~QtTranslations() override {
        // The search goes by ownership: it finds the translators whose parent is the application.
        // Each is removed before it is deleted.
        for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }

    static QString CancelButtonText() {
        // A new box each time, since a button takes its text when it is made and would not show a
        // translator installed later.
        QMessageBox box;
        return box.addButton(QMessageBox::Cancel)->text();
    }
    static QStringList ContextMenuTexts() {
        QLineEdit edit;
        // The caller owns the menu that createStandardContextMenu returns.
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        for (const QAction* action : menu->actions())
            texts << action->text();
        return texts;
    }
};

TEST_F(QtTranslations, AreRussianWhateverTheLocale) {
    // With an English default locale, Russian texts below cannot have come from the machine's own
    // settings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(QFileInfo::exists(QtTranslationsFolder() + "/qtbase_ru.qm"))
        << "Qt's translations (qt6-translations-l10n) are not installed in "
        << QtTranslationsFolder().toStdString();
    // Shows that no translator is at work yet, so the change further down is the doing of
    // LoadQtTranslations.
    ASSERT_EQ(CancelButtonText(), "Cancel");

    EXPECT_TRUE(LoadQtTranslations());

    EXPECT_EQ(CancelButtonText(), "Отмена");
    const QString menu = ContextMenuTexts().join(", ");
    EXPECT_TRUE(menu.contains("&Копировать")) << menu.toStdString();
    QLocale::setDefault(QLocale::system());
}

TEST_F(QtTranslations, MissingOnesLeaveQtsOwnTexts) {
    WorkFolder empty;
    // The first folder exists and is empty, the second does not exist; both must fail in the same
    // way.
    EXPECT_FALSE(LoadQtTranslations(empty.Path()));
    EXPECT_FALSE(LoadQtTranslations(empty.FilePath("nowhere")));
    // A failed load must not leave a translator behind under the application.
    EXPECT_TRUE(qApp->findChildren<QTranslator*>().isEmpty());
    EXPECT_EQ(CancelButtonText(), "Cancel");
}

} // namespace
