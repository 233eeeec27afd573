// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class QProcess;

// What one run of the catalogue tool gave.
struct TToolRun {
    int Code = -1;
    QString Out;
    QString Err;
};

// Runs the tool; with errIsTerminal its standard error counts as a terminal.
TToolRun RunTool(const QStringList& args, bool errIsTerminal = false);

// What one run of the program itself, in a child process, gave.
struct TProgramRun {
    int Code = -1; // -1 when it crashed or was killed
    QByteArray Out;
    QString Err;
};

// Runs the program; `prepare` may redirect its channels first. A run that has
// not ended after a minute fails the test and is killed, so that a tool that
// waits for ever holds no test up.
TProgramRun RunProgram(const QStringList& args, const std::function<void(QProcess&)>& prepare = {});

// Every file below the folder, by its path relative to it, with its bytes; the
// writers' lock file is left out.
QMap<QString, QByteArray> FilesBelow(const QString& folder);
