// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What the program takes from the desktop it runs on, once the application
// object exists and before any window is made.

// The system colours follow the application's palette when the desktop's
// theme gave it one, one that differs from the style's built-in palette; with
// none, they keep their default values (toolkit/graphics/color.h). From then
// on a change of the theme while the program runs gives every control its
// system colours anew.
void FollowDesktopColors();

// Where Qt's own translations are: the folder Qt was built to read them from,
// or beside the program on Windows.
QString QtTranslationsFolder();

// Installs Qt's Russian translations from folder, whatever the locale, so that
// Qt's own dialogs and menus speak as the windows do. False, with nothing
// installed, when the folder holds none.
bool LoadQtTranslations(const QString& folder = QtTranslationsFolder());
