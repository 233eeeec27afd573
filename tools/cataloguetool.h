// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolio.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

// The command-line catalogue tool, zarvesta-catalogue: one subcommand a run.

// What the tool prints for help and after a bad subcommand.
QString CatalogueToolUsage();

// Runs the tool on its arguments (without the program's name): results go to
// `out`, messages and the usage after a bad argument to `err`, and progress to
// `err` when `errIsTerminal`. Returns the exit code: ToolDone, ToolFailed or
// ToolRefused.
int RunCatalogueTool(const QStringList& args, QTextStream& out, QTextStream& err,
                     bool errIsTerminal = false);
