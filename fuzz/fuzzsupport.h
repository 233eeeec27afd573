#pragma once

#include <QString>
#include <QStringList>

class QTemporaryDir;
class TForm1;

// What the fuzz targets of the forms share: the application on the offscreen
// platform, a working folder of their own and the main window, each made once
// per process.

// Creates the application (offscreen) and a fresh temporary working folder,
// which becomes the current folder. Error boxes are recorded, never shown.
void StartFormFuzzing(int* argc, char*** argv);

// The main window, created on the first call inside the working folder; its
// constructor runs the start-up on an empty catalogue.
TForm1& FuzzForm();

// The error boxes shown since the last call, their texts in order.
QStringList TakeErrorBoxes();

// Writes the bytes to a file below the working folder, creating its folders.
void WriteFuzzFile(const QString& relative, const QByteArray& bytes);

// Stops the run with a message: a fault the target found.
[[noreturn]] void Fault(const char* what);
[[noreturn]] void Fault(const QString& what);
