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

int main(int argc, char** argv) {
    // The posters are painted with fonts, which need a GUI application; the
    // offscreen platform lets the tool run on machines without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return RunCatalogueTool(application.arguments().mid(1), out, err, isatty(fileno(stderr)) != 0);
}
