// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QTemporaryDir;
class TCatalogueEditor;
class TForm1;

// What the fuzz targets of the forms share: the application on the offscreen
// platform, a catalogue folder of their own and the main window, each made once
// per process. The process's working folder is never changed.

// Creates the application (offscreen), a fresh temporary catalogue folder and
// the main window on it (FuzzForm). Error boxes are recorded, never shown;
// those of the start-up are forgotten, so that an input is told only its own.
void StartFormFuzzing(int* argc, char*** argv);

// The temporary catalogue folder, an absolute path.
QString FuzzFolder();

// The main window on the catalogue folder with its editor, created on the
// first call; its constructor runs the start-up on an empty catalogue.
TForm1& FuzzForm();
TCatalogueEditor& FuzzEditor();

// The error boxes shown since the last call, their texts in order.
QStringList TakeErrorBoxes();

// Writes the bytes to a file below the catalogue folder (a path relative to
// it, or an absolute one), creating its folders.
void WriteFuzzFile(const QString& relative, const QByteArray& bytes);

// Stops the run with a message: a fault the target found.
[[noreturn]] void Fault(const char* what);
[[noreturn]] void Fault(const QString& what);
