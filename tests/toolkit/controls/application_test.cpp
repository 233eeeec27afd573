// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/controls/application.h"
#include "toolkit/controls/messagebox.h"
#include "toolkit/core/exception.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QStringList>
#include <QTest>
#include <QTimer>

namespace {

// Collects what the error handler would show instead of opening a box.
struct ShownBoxes {
    // The presenter keeps a pointer to this object, so the destructor must put the previous one
    // back before the object goes.
    ShownBoxes() {
        previous = SetMessagePresenter([this](const QString& caption, const QString& text) {
            captions << caption;
            texts << text;
        });
    }
    ~ShownBoxes() { SetMessagePresenter(previous); }
    QStringList captions, texts;
    TMessagePresenter previous;
};

TEST(ErrorBoxText, FullStopOnlyAfterCharactersBeyondTheDot) {
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"File access denied", "File access denied."},
        {"JPEG error #53", "JPEG error #53."},
        {"Invalid filename.", "Invalid filename."},
        {"trailing blank ", "trailing blank "},
        {"comma,", "comma,"},
        {"hyphen-", "hyphen-"},
        {"bang!", "bang!"},    // '!' comes before '.' in the code page
        {"paren)", "paren)"},  // so does ')'
        {"slash/", "slash/."}, // '/' comes after it
        {"Ошибка", "Ошибка."}, // Cyrillic letters lie in the upper half
        {"", ""},
    };
    // The last character decides: a full stop is added only when it sorts after '.'. The '3' of
    // "#53" does, while a comma, a blank and the dot itself do not, and an empty message stays
    // empty.
    for (const auto& c : cases)
        EXPECT_EQ(ErrorBoxText(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown))
            << c.message;
}

TEST(ApplicationTitle, ProgramNameWithoutFolderAndExtensionFirstLetterKept) {
    // The folder and a final .exe go, the first letter stays as it is and the others become small:
    // CatalogTool.v2.exe gives Catalogtool.v2, with only the last extension removed.
    EXPECT_EQ(ApplicationTitleFor("/usr/bin/zarvesta"), "zarvesta");
    EXPECT_EQ(ApplicationTitleFor("C:/Programs/ZARVESTA.EXE"), "Zarvesta");
    EXPECT_EQ(ApplicationTitleFor("/opt/zarvesta/CatalogTool.v2.exe"), "Catalogtool.v2");
}

TEST(HandleException, ShowsMessageWithTitleAndFullStop) {
    ShownBoxes boxes;
    HandleException(EInOutError(5, "File access denied"));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], "File access denied.");
    EXPECT_EQ(boxes.captions[0], ApplicationTitle());
}

TEST(RunHandler, ErrorEndsTheHandlerAndIsShownOnce) {
    ShownBoxes boxes;
    bool after = false;
    RunHandler([&] {
        throw EJPEG(53);
        after = true;
    });
    EXPECT_FALSE(after);
    // Comparing the whole list checks the text and that no second box was shown.
    EXPECT_EQ(boxes.texts, QStringList{"JPEG error #53."});
}

TEST(RunHandler, NestedErrorTravelsToTheOuterHandler) {
    ShownBoxes boxes;
    bool outerGoesOn = false;
    // The guarded handler shows nothing itself when it runs inside another one; its error passes
    // through and ends the outer handler too, which leaves one box in all.
    auto inner = Guarded(std::function<void(int)>([](int) { throw EJPEG(41); }));
    RunHandler([&] {
        inner(1);
        outerGoesOn = true;
    });
    EXPECT_FALSE(outerGoesOn);
    EXPECT_EQ(boxes.texts, QStringList{"JPEG error #41."});
}

TEST(RunHandler, ModalLoopHandlersShowTheirOwnErrors) {
    ShownBoxes boxes;
    bool outerGoesOn = false;
    RunHandler([&] {
        // The scope stands for a dialog's event loop inside the outer handler. The inner
        // RunHandler then shows the error itself, and the outer lambda goes on to its next line,
        // unlike in the nested case above.
        TModalLoopScope loop;
        RunHandler([] { throw Exception("inside the dialog"); });
        outerGoesOn = true;
    });
    EXPECT_TRUE(outerGoesOn);
    EXPECT_EQ(boxes.texts, QStringList{"inside the dialog."});
}

TEST(RunHandler, ForeignErrorsAreShownToo) {
    ShownBoxes boxes;
    // A standard exception brings its own text, to which the full stop is added; a thrown int has
    // none and gets a fixed text.
    RunHandler([] { throw std::runtime_error("bad"); });
    RunHandler([] { throw 7; });
    EXPECT_EQ(boxes.texts, (QStringList{"bad.", "Unknown error."}));
}

// The real question box: Нет is its default and its answer to Escape, so only
// a press of Да says yes.
TEST(YesNoQuestion, OnlyYesSaysYes) {
    const struct {
        const char* name;
        void (*answer)(QMessageBox& box);
        bool yes;
    } cases[] = {
        {"Return", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, false},
        {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
        {"Да",
         [](QMessageBox& box) {
             // The button is found by its caption, so the case does not depend on where the box
             // places it.
             for (QAbstractButton* button : box.buttons()) {
                 if (button->text() == QStringLiteral("Да"))
                     button->click();
             }
         },
         true},
    };
    // A box that the answer missed is closed, so that the test cannot hang.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    // The timer repeats, so it also covers a box opened by a later case.
    guard.start(10000);
    for (const auto& c : cases) {
        QStringList buttons;
        QString text;
        // AskYesNo does not return until its box is closed, so the answer is queued first and runs
        // inside the box's own event loop.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // If no message box is up, text stays empty and the check on it below fails.
            if (!box)
                return;
            // The text and captions are read before the answer, which closes the box.
            text = box->text();
            for (QAbstractButton* button : box->buttons())
                buttons << button->text();
            c.answer(*box);
        });
        EXPECT_EQ(AskYesNo(QStringLiteral("zarvesta"), QStringLiteral("Удалить фильм «Х»?")), c.yes)
            << c.name;
        EXPECT_EQ(text, QStringLiteral("Удалить фильм «Х»?")) << c.name;
        // Sorting makes the check independent of the order in which the box lists its buttons.
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{QStringLiteral("Да"), QStringLiteral("Нет")})) << c.name;
    }
}

} // namespace
