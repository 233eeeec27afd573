#include "cataloguetool.h"

#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

#ifdef _WIN32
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

} // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(KeepQtQuiet);
    // The posters are painted with fonts, which need a GUI application; the
    // offscreen platform lets the tool run on machines without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return RunCatalogueTool(application.arguments().mid(1), out, err, isatty(fileno(stderr)) != 0);
}
