// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPalette>

// A desktop's palette for one test: the application's palette while the object
// lives, the system colours following it as they follow a desktop's theme;
// the palette before it, and the system colours with it, afterwards.
class DesktopPalette {
public:
    explicit DesktopPalette(const QPalette& palette);
    ~DesktopPalette();
    DesktopPalette(const DesktopPalette&) = delete;
    DesktopPalette& operator=(const DesktopPalette&) = delete;

private:
    QPalette previous_;
};

// A dark theme, each role of its own colour; and a high-contrast one, white
// and yellow on black.
QPalette DarkPalette();
QPalette HighContrastPalette();
