// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Qt's offscreen platform draws with the fonts of one folder. On Windows it is
// shown the system's font folder (unless QT_QPA_FONTDIR names another), so that
// a program drawing offscreen there has the user's fonts; elsewhere the
// platform asks the system's font configuration and nothing is done.
void ShowSystemFontsToOffscreen();
