// SPDX-License-Identifier: GPL-3.0-or-later
#include "uriopener.h"

#ifdef _WIN32
#include <windows.h>
// shellapi.h needs the declarations of windows.h first.
#include <shellapi.h>
#else
#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#endif

#include <memory>

namespace {
TUriOpener& Opener() {
    static TUriOpener opener;
    return opener;
}

#ifdef _WIN32
void OpenWithDesktop(const QString& uri, const TUriFailure& failed) {
    // Values up to 32 are the shell's errors, among them "no program is
    // associated with the link's scheme".
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t*>(uri.utf16()), nullptr,
                      nullptr, SW_SHOWNORMAL));
    if (result <= 32 && failed)
        failed();
}
#else
void OpenWithDesktop(const QString& uri, const TUriFailure& failed) {
    // xdg-open says by its exit status whether a program took the link; it is
    // waited for in the event loop, never in the handler. The link is one
    // argument, never a shell command line. An xdg-open still running when the
    // program ends is ended with it; the program it started runs on.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(QStringLiteral("xdg-open"));
    process->setArguments(QStringList{uri});
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    auto told = std::make_shared<bool>(false);
    const auto fail = [failed, told] {
        if (!*told && failed) {
            *told = true;
            failed();
        }
    };
    QObject::connect(process, &QProcess::finished, process,
                     [process, fail](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (status != QProcess::NormalExit || exitCode != 0)
                             fail();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, fail](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         process->deleteLater();
                         fail();
                     });
    process->start();
}
#endif
} // namespace

void OpenUri(const QString& uri, TUriFailure failed) {
    if (Opener())
        Opener()(uri, failed);
    else
        OpenWithDesktop(uri, failed);
}

TUriOpener SetUriOpener(TUriOpener opener) {
    TUriOpener previous = std::move(Opener());
    Opener() = std::move(opener);
    return previous;
}
