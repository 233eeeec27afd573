// SPDX-License-Identifier: GPL-3.0-or-later
#include "offscreenfonts.h"

#include <QString>
#include <QtGlobal>

#ifdef _WIN32
#include <windows.h>
#endif

// Works through the process environment, so it must run before Qt loads its fonts.
void ShowSystemFontsToOffscreen() {
#ifdef _WIN32
    if (!qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR"))
        return;
    wchar_t windows[MAX_PATH];
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    // Zero means the call failed, MAX_PATH or more that the buffer was too small.
    if (length > 0 && length < MAX_PATH)
        qputenv(
            "QT_QPA_FONTDIR",
            (QString::fromWCharArray(windows, int(length)) + QStringLiteral("\\Fonts")).toUtf8());
#endif
}
