#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// The command-line catalogue tool, zarvesta-catalogue.

inline constexpr int ToolDone = 0;
inline constexpr int ToolFailed = 1;  // the store or the picture class reported an error
inline constexpr int ToolRefused = 2; // bad arguments, or a catalogue already in the folder

// What the tool prints for help and after a bad argument.
QString CatalogueToolUsage();

// Runs the tool on its arguments (without the program's name): reports go to
// `out`, errors and the usage after a bad argument to `err`. Returns the exit
// code: ToolDone, ToolFailed or ToolRefused.
int RunCatalogueTool(const QStringList& args, QTextStream& out, QTextStream& err);
