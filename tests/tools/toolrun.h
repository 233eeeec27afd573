// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// What one run of the catalogue tool gave.
struct TToolRun {
    int Code = -1;
    QString Out;
    QString Err;
};

// Runs the tool; with errIsTerminal its standard error counts as a terminal.
TToolRun RunTool(const QStringList& args, bool errIsTerminal = false);

// Every file below the folder, by its path relative to it, with its bytes; the
// writers' lock file is left out.
QMap<QString, QByteArray> FilesBelow(const QString& folder);
