// SPDX-License-Identifier: GPL-3.0-or-later
#include "aboutform/aboutform.h"
#include "editor/catalogueeditor.h"
#include "mainwindow/commandline.h"
#include "mainwindow/form1.h"
#include "store/catalogue.h"
#include "toolkit/controls/accessibility.h"
#include "toolkit/controls/application.h"
#include "toolkit/controls/desktop.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>
#include <memory>

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>
#endif

namespace {
const QString kVersion = QStringLiteral(ZARVESTA_VERSION);

QString DataHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

// What the program says before its window: on standard output or error, or,
// on Windows, in a message box when it has none (started from the desktop or
// a shortcut, as a GUI program is), so that a refused folder is not a silent end.
void Say(const QString& text, bool error) {
    if (text.isEmpty())
        return;
#ifdef _WIN32
    const HANDLE handle = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
        GetFileType(handle) == FILE_TYPE_UNKNOWN) {
        MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(text.trimmed().utf16()), L"zarvesta",
                    MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
        return;
    }
#endif
    std::fputs(text.toLocal8Bit().constData(), error ? stderr : stdout);
}

int Answer(const TCommandLine& commandLine) {
    const bool error = commandLine.Action == TCommandLine::TAction::Error;
    Say(commandLine.Text, error);
    return error ? 2 : 0;
}

// The catalogue's paths are relative to the working folder, so a folder
// argument becomes the working folder before anything is loaded.
bool EnterFolder(const TCommandLine& commandLine) {
    const QString problem = EnterCatalogueFolder(commandLine);
    Say(problem, true);
    return problem.isEmpty();
}
// The arguments after the program's name. On Windows they come from the wide
// command line: argv holds them in the ANSI code page, which loses every
// letter it lacks.
QStringList ProgramArguments(int argc, char** argv) {
    QStringList arguments;
#ifdef _WIN32
    (void)argc;
    (void)argv;
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i)
            arguments << QString::fromWCharArray(wide[i]);
        LocalFree(wide);
    }
#else
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
#endif
    return arguments;
}
} // namespace

int main(int argc, char** argv) {
    // The arguments are read before the display is opened, so that --help,
    // --version and a bad argument answer without one; the toolkit's own
    // options are passed over here and taken out by the application object.
    const TCommandLine commandLine =
        ParseCommandLine(ProgramArguments(argc, argv), DataHome(), kVersion);
    if (commandLine.Action != TCommandLine::TAction::Run)
        return Answer(commandLine);
    if (!EnterFolder(commandLine))
        return 1;

    QApplication app(argc, argv);
    // The desktop's colours, Qt's own dialogs in the windows' language, and
    // the controls' own interfaces for assistive technology.
    FollowDesktopColors();
    LoadQtTranslations();
    InstallControlAccessibility();
    // One id names the desktop entry, the icon and the AppStream data.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.zarvesta.Zarvesta"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("io.github.zarvesta.Zarvesta")));
    // The program's catalogue, on the heap for its size, outlives its window.
    const auto catalogue = std::make_unique<TCatalogue>();
    // Creating the main window runs its start-up and its first resize.
    Form1 = new TForm1(*catalogue);
    // The window's editor, its child, wires itself to the editing panel.
    new TCatalogueEditor(Form1);
    About = new TAbout;
    // Centred on the desktop when restored, shown maximised.
    if (const QScreen* screen = Form1->screen())
        Form1->CentreFrameOver(screen->availableGeometry());
    Form1->showMaximized();
    // The user's own folder without a catalogue: said once the window is up.
    if (commandLine.UserCatalogue)
        QTimer::singleShot(0, Form1, [] {
            RunHandler([] { Form1->WelcomeToEmptyCatalogue(QDir::currentPath()); });
        });
    const int result = app.exec();
    delete About;
    delete Form1;
    return result;
}
