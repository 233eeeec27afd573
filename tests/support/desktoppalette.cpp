// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktoppalette.h"

#include "toolkit/controls/desktop.h"

#include <QApplication>

// Swaps the application's palette for the life of one object, and builds two palettes to swap in.
// The old palette is copied in the initialiser, before setPalette replaces it. FollowDesktopColors
// comes after setPalette in the constructor and the destructor alike, so that the system colours
// follow the palette just set. Nested objects must end in the reverse order of their making, as
// each puts back the palette it found.
DesktopPalette::DesktopPalette(const QPalette& palette) : previous_(QApplication::palette()) {
    QApplication::setPalette(palette);
    FollowDesktopColors();
}

DesktopPalette::~DesktopPalette() {
    QApplication::setPalette(previous_);
    FollowDesktopColors();
}

QPalette DarkPalette() {
    QPalette palette;
    const struct {
        QPalette::ColorRole Role;
        QRgb Colour;
    } roles[] = {
        {QPalette::Window, 0xFF202124},      {QPalette::WindowText, 0xFFE8E8E8},
        {QPalette::Base, 0xFF2B2B30},        {QPalette::Text, 0xFFF0F0F0},
        {QPalette::Button, 0xFF3A3A40},      {QPalette::ButtonText, 0xFFFAFAFA},
        {QPalette::Highlight, 0xFF3D6FB5},   {QPalette::HighlightedText, 0xFFFFFFFE},
        {QPalette::Light, 0xFF5A5A60},       {QPalette::Midlight, 0xFF4A4A50},
        {QPalette::Mid, 0xFF303034},         {QPalette::Dark, 0xFF101012},
        {QPalette::Shadow, 0xFF000001},      {QPalette::ToolTipBase, 0xFF303031},
        {QPalette::ToolTipText, 0xFFFFFFE0}, {QPalette::AlternateBase, 0xFF26262A},
    };
    // Without a group, setColor writes the role for the active, inactive and disabled states
    // alike.
    for (const auto& role : roles)
        palette.setColor(role.Role, QColor::fromRgb(role.Colour));
    // This has to follow the loop, which would otherwise put 0xFFF0F0F0 over the disabled grey.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor::fromRgb(0xFF707070));
    return palette;
}

QPalette HighContrastPalette() {
    // The constructor derives a whole palette from a white button and a black window; the lines
    // below then fix the named roles, and Button turns black.
    QPalette palette(QColor(Qt::white), QColor(Qt::black));
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(role, Qt::black);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, Qt::white);
    palette.setColor(QPalette::Highlight, Qt::yellow);
    palette.setColor(QPalette::HighlightedText, Qt::black);
    return palette;
}
