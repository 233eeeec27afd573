// SPDX-License-Identifier: GPL-3.0-or-later
#include "editortestsupport.h"
#include "tests/mainwindow/formtestsupport.h"
#include "tests/toolkit/graphics/graphics_fixtures.h"

#include "editor/savequestion.h"
#include "store/poster.h"
#include "tests/support/foldersnapshot.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/openpicturedialog.h"
#include "toolkit/graphics/jpegimage.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

using PosterImport = FormTest;

// Runs the import as the author does: "Открыть", then a file confirmed in the dialog.
void Import(TForm1& form, const QString& path) {
    // The answer must be set before the click, because the click runs the dialog and the import
    // before it returns. After that Edit8 and Boxes hold the result.
    TOpenPictureDialog::SetNextAnswer(path);
    form.BitBtn1->click();
}

// The list is sorted by name, so a test that expects several files must sort its own list too. A
// missing folder gives an empty list.
QStringList PosterFiles() {
    return QDir("base/posters").entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

// Gives a path as the program's messages print it: absolute, with the platform's separators. Links
// are not resolved, so a linked folder keeps the path of the link itself.
QString FullPath(const QString& relative) {
    return QDir::toNativeSeparators(QFileInfo(relative).absoluteFilePath());
}

// Compares channel by channel because JPEG coding loses a little. The limit is inclusive: with a
// tolerance of 10, a red of 100 matches 110 but not 111. Alpha is ignored.
bool Near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The frame header of a JPEG stream: its marker and its number of components.
struct Frame {
    // The second byte of the marker, such as 0xC0 for baseline or 0xC2 for progressive coding. It
    // stays 0 when no frame header is found.
    int Marker = 0;
    int Components = 0;
};

// Frame headers use the markers C0 to CF, except C4 (Huffman tables), C8 (reserved) and CC
// (arithmetic coding conditions). The payload starts with one byte of precision, two of height and
// two of width, so the component count is at index 5. For 08 00 FA 00 B4 03 that is 250 high, 180
// wide and 3 components.
Frame FrameOf(const QByteArray& jpeg) {
    for (const TSegment& segment : Segments(jpeg)) {
        if (segment.Marker >= 0xC0 && segment.Marker <= 0xCF && segment.Marker != 0xC4 &&
            segment.Marker != 0xC8 && segment.Marker != 0xCC)
            return {segment.Marker, uchar(segment.Payload.at(5))};
    }
    // A stream without a frame header gives zeros, which fail a comparison with 0xC0 and 3.
    return {};
}

// Matches the bare name as Edit8 holds it; the extension .jpg is added just for the file.
const QRegularExpression kPosterName("^[0-9a-z]{10}$");

TEST_F(PosterImport, HalvesA360By500PictureExactly) {
    const QImage source = SmoothPattern(360, 500);
    Folder.WriteFile("pictures/big.jpg", EncodeWithLibjpeg(source, 95, JDCT_FLOAT));
    TJPEGImage sourceJpeg;
    sourceJpeg.LoadFromFile("pictures/big.jpg");
    // The poster is compared with the decoded file and not with the drawn image. This keeps the
    // loss of the first encoding out of the comparison, so the tolerance below covers the poster's
    // own encoding.
    const QImage decodedSource = sourceJpeg.Decode();
    const auto form = OpenForm();

    Import(*form, Folder.FilePath("pictures/big.jpg"));

    ASSERT_TRUE(Boxes.isEmpty()) << Boxes.join("\n").toStdString();
    const QString name = form->Edit8->Text();
    EXPECT_TRUE(kPosterName.match(name).hasMatch()) << name.toStdString();
    EXPECT_EQ(PosterFiles(), QStringList{name + ".jpg"});
    TJPEGImage poster;
    poster.LoadFromFile("base/posters/" + name + ".jpg");
    // The size must be right before pixels are read at fixed positions, hence an assertion that
    // stops the test.
    ASSERT_EQ(poster.Width(), 180);
    ASSERT_EQ(poster.Height(), 250);
    const QImage pixels = poster.Decode();
    // Every seventh pixel is enough of a sample. Poster pixel (7, 14) must match source pixel (14,
    // 28), and the last one, (175, 245), matches (350, 490), which is still inside 360 by 500.
    for (int y = 0; y < 250; y += 7) {
        for (int x = 0; x < 180; x += 7) {
            ASSERT_TRUE(Near(pixels.pixel(x, y), decodedSource.pixel(2 * x, 2 * y), 10))
                << "at " << x << ", " << y;
        }
    }
    const Frame frame = FrameOf(Folder.ReadFile("base/posters/" + name + ".jpg"));
    EXPECT_EQ(frame.Marker, 0xC0);
    EXPECT_EQ(frame.Components, 3);
    // The preview is not redrawn and no film changes.
    EXPECT_EQ(PixelAt(form->Image2, 90, 125), 0u);
}

// Both sides grow by a factor of two, from 90 by 125 to 180 by 250, so source column x fills
// poster columns 2x and 2x + 1.
TEST_F(PosterImport, SmallPictureIsEnlargedByRepeatedPixels) {
    QImage source(90, 125, QImage::Format_RGB32);
    source.fill(qRgb(20, 20, 200));
    // Columns 0 to 44 stay blue and 45 to 89 become yellow, which puts the edge at column 90 of
    // the poster.
    for (int y = 0; y < 125; ++y)
        for (int x = 45; x < 90; ++x)
            source.setPixel(x, y, qRgb(230, 200, 20));
    // The extension is not that of a JPEG, yet the import must succeed, so the content decides and
    // not the name.
    Folder.WriteFile("pictures/small.picture", EncodeWithLibjpeg(source, 95, JDCT_FLOAT));
    const auto form = OpenForm();

    Import(*form, Folder.FilePath("pictures/small.picture"));

    ASSERT_TRUE(Boxes.isEmpty()) << Boxes.join("\n").toStdString();
    TJPEGImage poster;
    poster.LoadFromFile("base/posters/" + form->Edit8->Text() + ".jpg");
    const QImage pixels = poster.Decode();
    ASSERT_EQ(pixels.size(), QSize(180, 250));
    // Columns 40 and 140 come from source columns 20 and 70. Both lie 50 pixels from the colour
    // edge, out of reach of the blur that JPEG coding leaves around it.
    EXPECT_TRUE(Near(pixels.pixel(40, 125), qRgb(20, 20, 200), 16));
    EXPECT_TRUE(Near(pixels.pixel(140, 125), qRgb(230, 200, 20), 16));
}

#ifndef _WIN32
// A "base", or its poster folder, that links out of the catalogue folder gets
// a poster only on Да to a question naming the folder; Нет writes nothing
// there.
TEST_F(PosterImport, AFolderLinkedOutGetsAPosterOnlyOnYes) {
    // The first row moves the whole catalogue base out, so its posters folder goes with it. The
    // second moves the poster folder alone and gives it another name, so the poster lands directly
    // in it.
    const struct {
        const char* Link;   // the folder moved out and linked
        const char* Target; // its name out there
        const char* Poster; // where a new poster lands out there
    } cases[] = {
        {"base", "base", "base/posters/"},
        {"base/posters", "pics", "pics/"},
    };
    QImage source(180, 250, QImage::Format_RGB32);
    source.fill(qRgb(20, 20, 200));
    Folder.WriteFile("pictures/p.jpg", EncodeWithLibjpeg(source, 95, JDCT_FLOAT));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Link);
        QTemporaryDir elsewhere;
        ASSERT_TRUE(elsewhere.isValid());
        // The temporary folder may itself be reached through a link. The question names the
        // resolved target, so the expected text must be built from the canonical path.
        const QString target = QFileInfo(elsewhere.path()).canonicalFilePath() + "/" + c.Target;
        // The form opens on a plain folder, which is then swapped for a link. The import therefore
        // has to notice the link when it writes, not when the form opens.
        const auto form = OpenForm();
        ASSERT_TRUE(QDir().mkpath(c.Link));
        ASSERT_TRUE(QFile::rename(c.Link, target));
        ASSERT_TRUE(QFile::link(target, c.Link));
        // Нет comes first and must change nothing, so the round with Да starts from the same
        // folder.
        for (const TSaveAnswer answer : {TSaveAnswer::No, TSaveAnswer::Yes}) {
            SCOPED_TRACE(answer == TSaveAnswer::Yes ? "Да" : "Нет");
            QStringList questions;
            // The handler refers to variables of this round, so the previous one is put back right
            // after the import, before they go out of scope.
            const TSaveQuestion previous =
                SetSaveQuestion([&](const QString&, const QString& text) {
                    questions << text;
                    return answer;
                });
            // The snapshot covers the whole outside folder, so a file written anywhere in it would
            // show, not just one in the poster folder.
            const TFolderSnapshot before(elsewhere.path());
            form->Edit8->SetText("");
            Import(*form, Folder.FilePath("pictures/p.jpg"));
            SetSaveQuestion(previous);
            EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join("\n").toStdString();
            // The lists must be equal, so the question is asked exactly once. It names the link
            // that leads out: for the first row that is base, although the poster goes into
            // base/posters.
            EXPECT_EQ(questions, QStringList{"Папка " + FullPath(c.Link) +
                                             " — символическая ссылка на папку " + target +
                                             " вне папки каталога. Записать постер в папку " +
                                             target + " по этой ссылке?"});
            const QStringList changed = TFolderSnapshot(elsewhere.path()).DifferencesFrom(before);
            if (answer == TSaveAnswer::No) {
                EXPECT_EQ(changed, QStringList{});
                EXPECT_EQ(form->Edit8->Text(), "");
            } else {
                // For the second row the difference is "new: pics/" followed by the name in Edit8
                // and ".jpg", and nothing else.
                EXPECT_EQ(changed,
                          QStringList{"new: " + QString(c.Poster) + form->Edit8->Text() + ".jpg"});
            }
        }
        // The next case starts from a catalogue of its own.
        QFile::remove(c.Link);
        // With the link gone, the real folder moves back to its place. This must happen before the
        // temporary folder is destroyed at the end of the round, which would delete the catalogue
        // with it.
        QFile::rename(target, c.Link);
    }
}
#endif

// Adds a JPEG description as the parameter to the form fixture, so that each kind of source runs
// as a test of its own.
class ImportSource : public FormTest, public ::testing::WithParamInterface<TJpegSpec> {};

TEST_P(ImportSource, PosterIsBaselineColour) {
    Folder.WriteFile("pictures/source.jpg", MakeJpeg(GetParam()));
    const Frame source = FrameOf(Folder.ReadFile("pictures/source.jpg"));
    // A source that was already baseline with three components would let the checks below pass
    // without any conversion. A baseline grey one is allowed, as it has the marker 0xC0 but one
    // component.
    ASSERT_FALSE(source.Marker == 0xC0 && source.Components == 3)
        << "the source should not already be baseline colour";
    const auto form = OpenForm();

    Import(*form, Folder.FilePath("pictures/source.jpg"));

    ASSERT_TRUE(Boxes.isEmpty()) << Boxes.join("\n").toStdString();
    // The bytes are read once and used twice: for the frame header, and for a full decode which
    // shows that the stream is readable.
    const QByteArray poster = Folder.ReadFile("base/posters/" + form->Edit8->Text() + ".jpg");
    const Frame frame = FrameOf(poster);
    EXPECT_EQ(frame.Marker, 0xC0);
    EXPECT_EQ(frame.Components, 3);
    TJPEGImage decoded;
    decoded.LoadFromBytes(poster);
    // The size is the same for each source. A picture of 300 by 200 also becomes 180 by 250, so
    // the proportions are not kept.
    EXPECT_EQ(decoded.Width(), 180);
    EXPECT_EQ(decoded.Height(), 250);
}

// The three sources are progressive colour, baseline grey and progressive grey, so coding and
// colour are changed both separately and together.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ImportSource,
    ::testing::Values(TJpegSpec{.Width = 300, .Height = 200, .Progressive = true},
                      TJpegSpec{.Width = 200, .Height = 300, .Grayscale = true},
                      TJpegSpec{
                          .Width = 120, .Height = 160, .Progressive = true, .Grayscale = true}));

TEST_F(PosterImport, BitmapIsRefusedAndWritesNothing) {
    QImage bitmap(40, 30, QImage::Format_RGB32);
    bitmap.fill(qRgb(1, 2, 3));
    // QImage::save does not create folders, so this one must exist first.
    Folder.MakeFolder("pictures");
    ASSERT_TRUE(bitmap.save(Folder.FilePath("pictures/picture.bmp"), "BMP"));
    const auto form = OpenForm();
    form->Edit8->SetText("keepme");

    Import(*form, Folder.FilePath("pictures/picture.bmp"));

    // This is a complete, valid bitmap, so the message is about the format and not about a damaged
    // file.
    EXPECT_EQ(Boxes, QStringList{"JPEG error #53."});
    EXPECT_EQ(form->Edit8->Text(), "keepme");
    EXPECT_TRUE(PosterFiles().isEmpty());
}

// The dialog is run directly and not through the button, because the test needs the value that
// Execute returns.
TEST_F(PosterImport, MissingFileGivesTheOpenErrorAndTheDialogStillCloses) {
    const auto form = OpenForm();
    form->Edit8->SetText("keepme");
    TOpenPictureDialog::SetNextAnswer(Folder.FilePath("pictures/missing.jpg"));
    // The confirmation is accepted although the import failed.
    EXPECT_TRUE(form->OpenPictureDialog1->Execute());
    // The path in the message is absolute, although the file does not exist, so it must be built
    // without resolving it.
    EXPECT_EQ(Boxes, QStringList{"Cannot open file \"" + FullPath("pictures/missing.jpg") +
                                 "\". No such file or directory."});
    EXPECT_EQ(form->Edit8->Text(), "keepme");
    EXPECT_TRUE(PosterFiles().isEmpty());
}

TEST_F(PosterImport, TheCanCloseHandlerImportsAndLeavesCanCloseTrue) {
    Folder.WriteFile("pictures/p.jpg", MakeJpeg({.Width = 50, .Height = 60}));
    const auto form = OpenForm();
    TOpenPictureDialog::SetNextAnswer(Folder.FilePath("pictures/p.jpg"));
    // Without its handler the dialog just records the file name. Otherwise Execute would import
    // the picture too, and the direct call below would add a second poster.
    form->OpenPictureDialog1->OnCanClose = nullptr;
    ASSERT_TRUE(form->OpenPictureDialog1->Execute());
    ASSERT_EQ(form->OpenPictureDialog1->FileName(), Folder.FilePath("pictures/p.jpg"));

    // The flag starts as true, so the check shows that the handler does not clear it.
    bool canClose = true;
    EditorOf(*form).OpenPictureDialog1CanClose(form->OpenPictureDialog1, canClose);
    EXPECT_TRUE(canClose);
    EXPECT_EQ(PosterFiles(), QStringList{form->Edit8->Text() + ".jpg"});
}

TEST_F(PosterImport, MissingPosterFolderGivesTheCreateError) {
    Folder.WriteFile("pictures/p.jpg", MakeJpeg({.Width = 50, .Height = 60}));
    const auto form = OpenForm();
    // The folder is removed while the form is open. The last check of the test shows that the
    // import does not create it again.
    ASSERT_TRUE(QDir("base/posters").removeRecursively());
    form->Edit8->SetText("keepme");

    Import(*form, Folder.FilePath("pictures/p.jpg"));

    // The first message is read below, so the list must not be empty.
    ASSERT_EQ(Boxes.size(), 1);
    // The name in the message is random, so it is matched by a pattern. The rest is escaped,
    // because a path may contain characters with a meaning in a pattern, such as the backslash
    // that separates folders on Windows.
    const QRegularExpression message("^Cannot create file \"" +
                                     QRegularExpression::escape(FullPath("base/posters")) +
                                     QRegularExpression::escape(QDir::separator()) +
                                     "[0-9a-z]{10}\\.jpg\"\\. No such file or directory\\.$");
    EXPECT_TRUE(message.match(Boxes[0]).hasMatch()) << Boxes[0].toStdString();
    EXPECT_EQ(form->Edit8->Text(), "keepme");
    EXPECT_FALSE(QFileInfo::exists("base/posters"));
}

TEST_F(PosterImport, CancellingTheDialogChangesNothing) {
    const auto form = OpenForm();
    form->Edit8->SetText("keepme");
    // An empty optional stands for a cancelled dialog.
    TOpenPictureDialog::SetNextAnswer(std::nullopt);
    form->BitBtn1->click();
    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_EQ(form->Edit8->Text(), "keepme");
    EXPECT_TRUE(PosterFiles().isEmpty());
}

// The same picture is imported twice, so the two names cannot come from its content or its file
// name.
TEST_F(PosterImport, TwoImportsGiveTwoNamesAndTwoFiles) {
    Folder.WriteFile("pictures/p.jpg", MakeJpeg({.Width = 50, .Height = 60}));
    const auto form = OpenForm();
    Import(*form, Folder.FilePath("pictures/p.jpg"));
    const QString first = form->Edit8->Text();
    Import(*form, Folder.FilePath("pictures/p.jpg"));
    const QString second = form->Edit8->Text();

    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_NE(first, second);
    for (const QString& name : {first, second})
        EXPECT_TRUE(kPosterName.match(name).hasMatch()) << name.toStdString();
    QStringList expected{first + ".jpg", second + ".jpg"};
    // PosterFiles lists by name, while the two names come in the order they were drawn.
    expected.sort();
    EXPECT_EQ(PosterFiles(), expected);
}

TEST_F(PosterImport, TakenNameIsDrawnAgainAndTheOldPosterIsKept) {
    Folder.WriteFile("pictures/p.jpg", MakeJpeg({.Width = 50, .Height = 60}));
    const auto form = OpenForm();
    // The same seed gives the same run of names. The test draws two, seeds again, and the import
    // then draws the same two in the same order: the first is taken and the second is free.
    RandomizeWithSeed(20240501);
    const QString taken = RandomPosterName();
    const QString next = RandomPosterName();
    ASSERT_NE(taken, next);
    // The content is not a picture. The import must go by the existence of the file, and the text
    // shows afterwards that it was not overwritten.
    Folder.WriteFile("base/posters/" + taken + ".jpg", "another film's poster");
    // Seeding again must be the last step before the import, as a further draw in between would
    // shift the run of names.
    RandomizeWithSeed(20240501);

    Import(*form, Folder.FilePath("pictures/p.jpg"));

    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join("\n").toStdString();
    EXPECT_EQ(form->Edit8->Text(), next);
    EXPECT_EQ(Folder.ReadFile("base/posters/" + taken + ".jpg"), "another film's poster");
    TJPEGImage poster;
    poster.LoadFromFile("base/posters/" + next + ".jpg");
    EXPECT_EQ(poster.Width(), 180);
}

TEST_F(PosterImport, GivesUpAfterARunOfTakenNames) {
    Folder.WriteFile("pictures/p.jpg", MakeJpeg({.Width = 50, .Height = 60}));
    const auto form = OpenForm();
    form->Edit8->SetText("keepme");
    RandomizeWithSeed(99);
    QStringList taken;
    // These are the first 64 names the import will draw. If it tried more than 64 it would reach a
    // free name and succeed, so the test holds the number of tries to 64 at most.
    for (int i = 0; i < 64; ++i) {
        taken << RandomPosterName();
        Folder.WriteFile("base/posters/" + taken.back() + ".jpg", "taken");
    }
    RandomizeWithSeed(99);

    Import(*form, Folder.FilePath("pictures/p.jpg"));

    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes[0].startsWith("Cannot create file")) << Boxes[0].toStdString();
    EXPECT_EQ(form->Edit8->Text(), "keepme");
    for (const QString& name : taken)
        ASSERT_EQ(Folder.ReadFile("base/posters/" + name + ".jpg"), "taken");
    // Equal numbers show that no poster was added, and also that the 64 drawn names were all
    // different, since a repeated one would have made fewer files.
    EXPECT_EQ(PosterFiles().size(), taken.size());
}

// Ways of confirming a folder in the real dialog, which is shown on the screen
// and driven by its own controls.
enum class FolderWay { Typed, TypedParent, SelectedAndOpen, DoubleClicked };

// One way of confirming together with the folder it must lead to. An empty folder means the
// working folder, the parent of the posters folder in which the dialog opens.
struct FolderCase {
    FolderWay way;
    const char* folder; // where the dialog should be afterwards, below the working folder
};

// GoogleTest calls this to describe a parameter. The names are indexed by the enum value, so they
// must stay in the order of FolderWay.
void PrintTo(const FolderCase& c, std::ostream* out) {
    static const char* const names[] = {"typed", "\"..\" typed", "selected and Open",
                                        "double-clicked"};
    *out << names[int(c.way)] << " to " << (*c.folder ? c.folder : "the working folder");
}

// Resolves links, so that two spellings of one folder compare equal. A path that does not exist
// gives an empty string.
QString Canonical(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}

// The dialog's list entry for a path, once the list has read its folder.
QModelIndex ListEntry(QFileDialog& dialog, const QString& path) {
    // These are the object names inside Qt's own file dialog; a native dialog has no such
    // children. If either is absent, the caller gets an invalid index and its assertion fails.
    auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!list || !model)
        return {};
    QModelIndex entry;
    (void)QTest::qWaitFor([&] {
        // The file system model reads folders in the background, so an index can be valid before
        // the list has laid it out. A click needs a real rectangle, hence the wait for a visible
        // one too.
        entry = model->index(path);
        return entry.isValid() && list->visualRect(entry).isValid() &&
               !list->visualRect(entry).isEmpty();
    });
    return entry;
}

// A failed assertion leaves this function but not the test, so the caller goes on to its own
// checks. The full path in sub serves the two ways that use the list; the typed ways enter a
// relative name.
void ConfirmFolder(QFileDialog& dialog, FolderWay way, const QString& sub) {
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_TRUE(edit && list && buttons);
    switch (way) {
    case FolderWay::Typed:
    case FolderWay::TypedParent:
        edit->setFocus();
        // The dialog stands in posters, so "sub" leads one level down and ".." one level up.
        QTest::keyClicks(edit, way == FolderWay::Typed ? QStringLiteral("sub") : "..");
        QTest::keyClick(edit, Qt::Key_Return);
        break;
    case FolderWay::SelectedAndOpen: {
        const QModelIndex entry = ListEntry(dialog, sub);
        ASSERT_TRUE(entry.isValid());
        // The click goes to the viewport, because an item view receives its mouse events there and
        // visualRect is measured in its coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(entry).center());
        ASSERT_TRUE(list->selectionModel()->isSelected(entry));
        QPushButton* open = buttons->button(QDialogButtonBox::Open);
        // Checks that selecting the folder has enabled the button, since a click on a disabled one
        // would do nothing.
        ASSERT_TRUE(open && open->isEnabled());
        QTest::mouseClick(open, Qt::LeftButton);
        break;
    }
    case FolderWay::DoubleClicked: {
        const QModelIndex entry = ListEntry(dialog, sub);
        ASSERT_TRUE(entry.isValid());
        const QPoint at = list->visualRect(entry).center();
        // The second press of a double click, as the window system reports it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QMouseEvent second(QEvent::MouseButtonDblClick, at, list->viewport()->mapToGlobal(at),
                           Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &second);
        // The double-click event stands for a press, so a release has to follow to complete the
        // sequence.
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
        break;
    }
    }
}

class ConfirmedFolder : public FormTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(ConfirmedFolder, OnlyChangesTheFolder) {
    const FolderCase c = GetParam();
    // Writing the picture also creates posters and posters/sub below the working folder, where the
    // dialog is expected to open.
    Folder.WriteFile("posters/sub/picture.jpg", MakeJpeg({.Width = 50, .Height = 60}));
    const auto form = OpenForm();
    EditorOf(*form).ToggleEditor();
    form->Edit8->SetText("keepme");
    int confirmations = 0;
    // The form's own handler is kept and called from a counting one, so the import still works
    // while each confirmation that reaches it is counted.
    const TCanCloseEvent import = form->OpenPictureDialog1->OnCanClose;
    form->OpenPictureDialog1->OnCanClose = [&](QObject* sender, bool& canClose) {
        ++confirmations;
        import(sender, canClose);
    };

    QString folderAfter;
    bool stillOpen = false;
    QString editAfter;
    QStringList boxesAfter;
    bool ran = false;
    // A dialog that the steps below fail to close is closed here, so that a
    // fault ends in a failure and not in a hang.
    QTimer guard;
    // The form is the context object of the connection, so the timer's action is dropped if the
    // form is destroyed first.
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, form.get(), [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    guard.start(20000);
    // The click further down blocks until the dialog closes. These steps are therefore queued
    // first and run from the dialog's own event loop. They hand their results back through the
    // variables above, as a failed assertion in here leaves just this function.
    QTimer::singleShot(0, form.get(), [&] {
        ran = true;
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Closes the dialog on an early return from a failed assertion, so that the waiting click
        // can return. After a successful import the dialog is already hidden and nothing is done.
        const auto close = qScopeGuard([&] {
            if (dialog->isVisible())
                dialog->reject();
        });
        // The relative folders of the cases hold just for a dialog that starts in posters.
        ASSERT_EQ(Canonical(dialog->directory().absolutePath()), Canonical("posters"));
        ConfirmFolder(*dialog, c.way, Folder.FilePath("posters/sub"));
        (void)QTest::qWaitFor(
            [&] {
                return Canonical(dialog->directory().absolutePath()) ==
                       Canonical(Folder.FilePath(c.folder));
            },
            2000);
        // The state is copied at this point because the file confirmed next changes the name in
        // Edit8 and closes the dialog.
        folderAfter = Canonical(dialog->directory().absolutePath());
        stillOpen = dialog->isVisible();
        editAfter = form->Edit8->Text();
        boxesAfter = Boxes;
        // Confirming a folder must not reach the handler at all, or the import would try to read
        // the folder as a picture.
        EXPECT_EQ(confirmations, 0);
        // A file confirmed afterwards in the same dialog is imported.
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        // A full path works from whichever folder the case has led to.
        edit->setText(Folder.FilePath("posters/sub/picture.jpg"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_NE(buttons, nullptr);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
    });
    // Opens the dialog and returns once it is closed, with the queued steps done in between.
    form->BitBtn1->click();

    // If the queued steps had not run, the values below would still be the initial ones and say
    // nothing about the dialog.
    ASSERT_TRUE(ran);
    EXPECT_EQ(folderAfter, Canonical(Folder.FilePath(c.folder)));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(editAfter, "keepme");
    EXPECT_TRUE(boxesAfter.isEmpty()) << boxesAfter.join("\n").toStdString();
    // The one confirmation is that of the file; the folder before it added none.
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(form->OpenPictureDialog1->FileName(), Folder.FilePath("posters/sub/picture.jpg"));
    EXPECT_TRUE(kPosterName.match(form->Edit8->Text()).hasMatch())
        << form->Edit8->Text().toStdString();
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join("\n").toStdString();
}

// Three ways go down into posters/sub. Typing ".." goes up instead, and its empty folder makes
// FilePath give the working folder.
INSTANTIATE_TEST_SUITE_P(Ways, ConfirmedFolder,
                         ::testing::Values(FolderCase{FolderWay::Typed, "posters/sub"},
                                           FolderCase{FolderWay::TypedParent, ""},
                                           FolderCase{FolderWay::SelectedAndOpen, "posters/sub"},
                                           FolderCase{FolderWay::DoubleClicked, "posters/sub"}));

} // namespace
