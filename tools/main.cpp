// SPDX-License-Identifier: GPL-3.0-or-later
#include "cataloguetool.h"

#include "toolio.h"

#include "toolkit/core/offscreenfonts.h"

#include <QGuiApplication>
#include <QTextStream>

#include <csignal>
#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define isatty _isatty
#else
#include <unistd.h>
#endif

namespace {

// Qt's own notes (a missing runtime folder, font fallbacks) are no messages of
// the tool: standard error carries only what the tool says.
void KeepQtQuiet(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// The results are written only once the work is done; a write that fails
// there (a full disk, a closed pipe, a failing close) fails the run.
int FinishOutput(TOutputDevice& output, QTextStream& out, QTextStream& err, int code) {
    const QString failure = FinishStandardOutput(out, output);
    if (failure.isEmpty())
        return code;
    err << "zarvesta-catalogue: cannot write to standard output: " << failure << '\n';
    err.flush();
    return code == 0 ? 1 : code;
}

} // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(KeepQtQuiet);
    // The posters are painted with fonts, which need a GUI application; the
    // offscreen platform lets the tool run on machines without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ShowSystemFontsToOffscreen();
#ifdef _WIN32
    // The files written to standard output and read from standard input are
    // the catalogue's bytes: no line ends are turned into CRLF and back.
    ::_setmode(_fileno(stdout), _O_BINARY);
    ::_setmode(_fileno(stdin), _O_BINARY);
#endif
#ifdef SIGPIPE
    // A closed pipe is a failed write to report, not a silent end.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    QGuiApplication application(argc, argv);
    TOutputDevice output(fileno(stdout));
    QTextStream out(&output);
#ifdef _WIN32
    // Messages as the results: in UTF-16 to a console.
    TOutputDevice errorOutput(_fileno(stderr));
    QTextStream err(&errorOutput);
#else
    QTextStream err(stderr);
#endif
    const int code =
        RunCatalogueTool(application.arguments().mid(1), out, err, isatty(fileno(stderr)) != 0);
    return FinishOutput(output, out, err, code);
}
