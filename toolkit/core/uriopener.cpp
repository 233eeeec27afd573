// SPDX-License-Identifier: GPL-3.0-or-later
#include "uriopener.h"

#ifdef _WIN32
#include <windows.h>
// shellapi.h needs the declarations of windows.h first.
#include <shellapi.h>
#else
#include <QProcess>
#include <QStringList>
#endif

namespace {
TUriOpener& Opener() {
    static TUriOpener opener;
    return opener;
}

void OpenWithDesktop(const QString& uri) {
#ifdef _WIN32
    ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t*>(uri.utf16()), nullptr, nullptr,
                  SW_SHOWNORMAL);
#else
    // The link is one argument of xdg-open, never a shell command line.
    QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{uri});
#endif
}
} // namespace

void OpenUri(const QString& uri) {
    if (Opener())
        Opener()(uri);
    else
        OpenWithDesktop(uri);
}

TUriOpener SetUriOpener(TUriOpener opener) {
    TUriOpener previous = std::move(Opener());
    Opener() = std::move(opener);
    return previous;
}
