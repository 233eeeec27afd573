// SPDX-License-Identifier: GPL-3.0-or-later
#include "editortestsupport.h"
#include "tests/mainwindow/formtestsupport.h"
#include "tests/toolkit/graphics/graphics_fixtures.h"

#include "toolkit/controls/edit.h"
#include "toolkit/graphics/jpegimage.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QRegularExpression>

#include <jpeglib.h>

namespace {

// Drops on the preview as a file manager's drag delivers them: an enter, a
// move over the control, then the drop, all at its centre.
class PosterDrop : public FormTest {
protected:
    // The three flags are read after each event has been handled. Action comes from the drop event
    // even when the drop was refused, so it means something only together with DropAccepted.
    struct Outcome {
        bool EnterAccepted = false;
        bool MoveAccepted = false;
        bool DropAccepted = false;
        Qt::DropAction Action = Qt::IgnoreAction;
    };

    // By default the source offers both copy and move, which leaves the choice to the form. The
    // enter has to be sent first, because QApplication passes moves and drops on to the widget
    // that accepted the enter.
    static Outcome Drop(TForm1& form, const QList<QUrl>& urls,
                        Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
        // The three events keep a pointer to this object, not a copy. It can live on the stack
        // because sendEvent returns after the event has been handled.
        QMimeData data;
        data.setUrls(urls);
        // The centre is in the control's own coordinates. The halves may be fractions: a height of
        // 125 gives 62.5, which the drop takes as it is and toPoint rounds to 63 for the enter and
        // the move.
        const QPointF centre(form.Image2->width() / 2.0, form.Image2->height() / 2.0);
        Outcome outcome;
        QDragEnterEvent enter(centre.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.Image2, &enter);
        outcome.EnterAccepted = enter.isAccepted();
        QDragMoveEvent move(centre.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.Image2, &move);
        outcome.MoveAccepted = move.isAccepted();
        QDropEvent drop(centre, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.Image2, &drop);
        outcome.DropAccepted = drop.isAccepted();
        outcome.Action = drop.dropAction();
        return outcome;
    }

    // The path is relative, so the test's folder must be the current one. A missing folder also
    // gives an empty list.
    static QStringList PosterFiles() {
        return QDir("base/posters").entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }

    QUrl Picture(const char* name, int width, int height) {
        Folder.WriteFile(QString("pictures/") + name,
                         EncodeWithLibjpeg(SmoothPattern(width, height), 90, JDCT_FLOAT));
        return QUrl::fromLocalFile(Folder.FilePath(QString("pictures/") + name));
    }
};

// The panel must be shown before the drop, because the preview refuses files while it is hidden.
TEST_F(PosterDrop, AJpegDroppedOnThePreviewIsImportedWhileTheEditorIsShown) {
    const QUrl picture = Picture("big.jpg", 360, 500);
    const auto form = OpenForm();
    EditorOf(*form).ToggleEditor();

    const Outcome outcome = Drop(*form, {picture});

    EXPECT_TRUE(outcome.EnterAccepted);
    EXPECT_TRUE(outcome.MoveAccepted);
    EXPECT_TRUE(outcome.DropAccepted);
    // A copy, never a move: the file manager keeps its file.
    EXPECT_EQ(outcome.Action, Qt::CopyAction);
    EXPECT_TRUE(QFileInfo::exists(picture.toLocalFile()));
    // The checks below read the new name from Edit8. A message here means that the import failed,
    // so the test stops and prints it.
    ASSERT_TRUE(Boxes.isEmpty()) << Boxes.join("\n").toStdString();
    const QString name = form->Edit8->Text();
    EXPECT_TRUE(QRegularExpression("^[0-9a-z]{10}$").match(name).hasMatch()) << name.toStdString();
    // Comparing the whole list also shows that the import left no second file beside the poster.
    EXPECT_EQ(PosterFiles(), QStringList{name + ".jpg"});
    TJPEGImage poster;
    poster.LoadFromFile("base/posters/" + name + ".jpg");
    // The source of 360 by 500 is halved: 360 / 2 = 180 and 500 / 2 = 250.
    EXPECT_EQ(poster.Width(), 180);
    EXPECT_EQ(poster.Height(), 250);

    // A second drop is a second poster under a new name.
    Drop(*form, {Picture("small.jpg", 90, 125)});
    EXPECT_NE(form->Edit8->Text(), name);
    EXPECT_EQ(PosterFiles().size(), 2);
}

// The import's checks and messages are the picture dialog's.
TEST_F(PosterDrop, APictureThatIsNoJpegGivesTheImportsMessage) {
    // These 62 bytes do not begin with the JPEG marker FF D8. The file is local and single, so
    // what fails is its content and not the form of the drop.
    Folder.WriteFile("pictures/picture.bmp", QByteArray("BM") + QByteArray(60, '\0'));
    const auto form = OpenForm();
    EditorOf(*form).ToggleEditor();
    // A known text in the field shows that a failed import leaves the old poster name alone.
    form->Edit8->SetText(QStringLiteral("kept"));

    Drop(*form, {QUrl::fromLocalFile(Folder.FilePath("pictures/picture.bmp"))});

    EXPECT_EQ(Boxes, QStringList{"JPEG error #53."});
    EXPECT_EQ(form->Edit8->Text(), "kept");
    EXPECT_TRUE(PosterFiles().isEmpty());
}

// A freshly opened form has the panel hidden, so nothing is toggled before the first drop.
TEST_F(PosterDrop, WithoutTheEditingPanelEveryDropIsRefused) {
    const QUrl picture = Picture("big.jpg", 360, 500);
    const auto form = OpenForm();
    const QString before = form->Edit8->Text();

    const Outcome outcome = Drop(*form, {picture});

    EXPECT_FALSE(outcome.EnterAccepted);
    EXPECT_FALSE(outcome.MoveAccepted);
    EXPECT_FALSE(outcome.DropAccepted);
    EXPECT_EQ(form->Edit8->Text(), before);
    EXPECT_TRUE(PosterFiles().isEmpty());
    EXPECT_TRUE(Boxes.isEmpty());

    // Hidden again after being shown: refused again.
    EditorOf(*form).ToggleEditor();
    // The first toggle shows the panel and this one hides it, so the same picture must be refused
    // as before.
    EditorOf(*form).ToggleEditor();
    EXPECT_FALSE(Drop(*form, {picture}).DropAccepted);
    EXPECT_TRUE(PosterFiles().isEmpty());
}

// Each row breaks one condition. The last uses a picture that would be taken if a copy were
// offered, so its refusal comes from the offered action.
TEST_F(PosterDrop, OnlyOneLocalFileIsTaken) {
    const QUrl first = Picture("first.jpg", 180, 250);
    const QUrl second = Picture("second.jpg", 180, 250);
    const auto form = OpenForm();
    EditorOf(*form).ToggleEditor();
    const struct {
        const char* what;
        QList<QUrl> urls;
        Qt::DropActions actions;
    } refused[] = {
        {"two files", {first, second}, Qt::CopyAction},
        {"a remote file", {QUrl("https://example.org/poster.jpg")}, Qt::CopyAction},
        {"no file", {}, Qt::CopyAction},
        {"a move only", {first}, Qt::MoveAction},
    };
    // One form serves all four rows. A drop taken by mistake in any of them would still show in
    // the checks after the loop.
    for (const auto& c : refused) {
        const Outcome outcome = Drop(*form, c.urls, c.actions);
        EXPECT_FALSE(outcome.EnterAccepted) << c.what;
        EXPECT_FALSE(outcome.DropAccepted) << c.what;
    }
    EXPECT_EQ(form->Edit8->Text(), "");
    EXPECT_TRUE(PosterFiles().isEmpty());
    EXPECT_TRUE(Boxes.isEmpty());
}

// Nothing but the preview takes drops: the wall refuses them.
TEST_F(PosterDrop, TheWallRefusesDrops) {
    // The panel is shown, so the refusal cannot come from its being hidden. An enter is enough, as
    // a drop needs an accepted enter first.
    const QUrl picture = Picture("big.jpg", 360, 500);
    const auto form = OpenForm();
    EditorOf(*form).ToggleEditor();
    QMimeData data;
    data.setUrls({picture});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->Image1, &enter);
    EXPECT_FALSE(enter.isAccepted());
}

} // namespace
