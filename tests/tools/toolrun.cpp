// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolrun.h"

#include "tools/cataloguetool.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTextStream>

#include <gtest/gtest.h>

// Runs the catalogue tool for tests and gathers what it did into plain values. One route calls the
// tool's code inside the test process with string-backed streams; the other starts the built
// program as a child with real channels and a time limit. A folder's files can be read into a map
// keyed by relative path, so two states compare byte for byte.
TToolRun RunTool(const QStringList& args, bool errIsTerminal) {
    TToolRun run;
    QTextStream out(&run.Out);
    QTextStream err(&run.Err);
    run.Code = RunCatalogueTool(args, out, err, errIsTerminal);
    out.flush();
    err.flush();
    return run;
}

TProgramRun RunProgram(const QStringList& args, const std::function<void(QProcess&)>& prepare) {
    QProcess process;
    process.setProgram(QStringLiteral(ZARVESTA_CATALOGUE_PROGRAM));
    process.setArguments(args);
    if (prepare)
        prepare(process);
    process.start();
    // Gives a child that reads its standard input an end of file at once instead of an endless
    // wait.
    process.closeWriteChannel();
    const bool ended = process.waitForFinished(60000);
    EXPECT_TRUE(ended) << "the tool was still running after a minute: "
                       << args.join(' ').toStdString();
    if (!ended) {
        process.kill();
        // kill() only requests the end; this wait lets it happen before the output is read.
        process.waitForFinished();
    }
    TProgramRun run;
    // An exit code means something only after a normal exit, so a timeout, a crash or a failed
    // start gives -1.
    run.Code = ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = process.readAllStandardOutput();
    run.Err = QString::fromUtf8(process.readAllStandardError());
#ifdef _WIN32
    // Standard error is a text stream on Windows: its lines end in CR LF.
    run.Err.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
#endif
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
