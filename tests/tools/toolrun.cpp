// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolrun.h"

#include "tools/cataloguetool.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTextStream>

// Runs the tool inside the test's own process, with strings in place of its output streams, and
// reads a folder into a map from relative path to bytes, so that two states of a folder can be
// compared as values.
TToolRun RunTool(const QStringList& args, bool errIsTerminal) {
    TToolRun run;
    QTextStream out(&run.Out);
    QTextStream err(&run.Err);
    run.Code = RunCatalogueTool(args, out, err, errIsTerminal);
    // QTextStream buffers its text, so the strings are complete only after the flush.
    out.flush();
    err.flush();
    return run;
}

QMap<QString, QByteArray> FilesBelow(const QString& folder) {
    QMap<QString, QByteArray> files;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The writers' lock file stays in "base" between saves.
        if (it.fileName() == QStringLiteral("catalogue.lock"))
            continue;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(root.relativeFilePath(path), file.readAll());
    }
    return files;
}
