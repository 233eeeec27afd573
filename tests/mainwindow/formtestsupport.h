// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/catalogueeditor.h"
#include "mainwindow/form1.h"
#include "tests/support/workfolder.h"
#include "toolkit/controls/messagebox.h"
#include "toolkit/core/uriopener.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRgb>
#include <QStringList>

#include <memory>
#include <ostream>

// One film of a test catalogue.
struct FilmSpec {
    QString Title{};
    QString Poster{};
    QString Hash{};
    QStringList Cast{};
    QStringList Description{};
    QString Category{}, Year{}, Duration{}, Premiere{}, Director{};
};

// A test with its own working folder, an empty catalogue, and the message box
// and the URI opener replaced by recorders.
class FormTest : public ::testing::Test {
protected:
    FormTest();
    ~FormTest() override;

    // Puts a film into slot, with a fresh description row and lines, as a
    // loaded catalogue would hold it; NextFilm follows the highest slot.
    void PutFilm(uint16_t slot, const FilmSpec& film);
    // Writes the tables to base/ and empties them, so that the form loads them.
    void SaveAndForget();
    // A poster file base/posters/<name>.jpg of one colour.
    void WritePoster(const QString& name, int width, int height, QRgb color);
    void WritePosterImage(const QString& name, const QImage& image);
    // Saves the catalogue, creates the main window on it with its editor,
    // shows it at the design size (not maximised) and lets it settle.
    std::unique_ptr<TForm1> OpenForm(bool show = true);

    WorkFolder Folder;
    QStringList Boxes;     // texts of the error boxes shown
    QStringList Uris;      // URIs handed to the desktop
    bool UrisFail = false; // the desktop has no program for them

private:
    TMessagePresenter previousPresenter_;
    TUriOpener previousOpener_;
};

// Whether the window's text boxes, the cast box and the description show
// `film` as it stands, line for line; a failure names every box that differs.
::testing::AssertionResult BoxesShow(const TForm1& form, const FilmSpec& film);

// The editor the window was made with, as the program makes it.
TCatalogueEditor& EditorOf(const TForm1& form);

QRgb PixelAt(const TImage* image, int x, int y);
// JPEG keeps a solid colour within a few levels.
bool NearColour(QRgb a, QRgb b);

void PrintTo(const QString& text, std::ostream* out);
