// SPDX-License-Identifier: GPL-3.0-or-later
#include "color.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <QGuiApplication>
#include <QPalette>
#endif

#include <algorithm>
#include <cmath>

namespace {
// Turns the names of system colours into opaque RGB values and measures the contrast between two
// colours. A system colour converts itself through ColorToRGB, which asks Windows directly; on
// other platforms it reads the application's palette or a fixed table. This flag, shared by the
// whole program, chooses between those two and starts out selecting the table.
bool desktopGivesColors = false;

#ifdef _WIN32
int SystemIndexOf(TSystemColorName name) {
    switch (name) {
    case TSystemColorName::BtnFace:
        return COLOR_BTNFACE;
    case TSystemColorName::BtnText:
        return COLOR_BTNTEXT;
    case TSystemColorName::Window:
        return COLOR_WINDOW;
    case TSystemColorName::WindowText:
        return COLOR_WINDOWTEXT;
    case TSystemColorName::Highlight:
        return COLOR_HIGHLIGHT;
    case TSystemColorName::HighlightText:
        return COLOR_HIGHLIGHTTEXT;
    case TSystemColorName::BtnShadow:
        return COLOR_BTNSHADOW;
    case TSystemColorName::BtnHighlight:
        return COLOR_BTNHIGHLIGHT;
    case TSystemColorName::GrayText:
        return COLOR_GRAYTEXT;
    case TSystemColorName::InfoBk:
        return COLOR_INFOBK;
    case TSystemColorName::InfoText:
        return COLOR_INFOTEXT;
    }
    // Reached only by a value outside the enumeration, which then counts as a button face.
    return COLOR_BTNFACE;
}
#else
// The palette's group and role that a desktop's theme gives for each name, as
// Qt fills its palette from the Windows system colours.
QColor PaletteColorOf(const QPalette& palette, TSystemColorName name) {
    switch (name) {
    case TSystemColorName::BtnFace:
        // The names cross here: BtnFace takes the palette's Window role, while Window, the
        // background of text boxes, takes Base.
        return palette.color(QPalette::Active, QPalette::Window);
    case TSystemColorName::BtnText:
        return palette.color(QPalette::Active, QPalette::ButtonText);
    case TSystemColorName::Window:
        return palette.color(QPalette::Active, QPalette::Base);
    case TSystemColorName::WindowText:
        return palette.color(QPalette::Active, QPalette::WindowText);
    case TSystemColorName::Highlight:
        return palette.color(QPalette::Active, QPalette::Highlight);
    case TSystemColorName::HighlightText:
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    case TSystemColorName::BtnShadow:
        return palette.color(QPalette::Active, QPalette::Dark);
    case TSystemColorName::BtnHighlight:
        return palette.color(QPalette::Active, QPalette::Light);
    case TSystemColorName::GrayText:
        // The one colour taken from the Disabled group, since the palette keeps unavailable text
        // as a state and not as a role.
        return palette.color(QPalette::Disabled, QPalette::Text);
    case TSystemColorName::InfoBk:
        return palette.color(QPalette::Active, QPalette::ToolTipBase);
    case TSystemColorName::InfoText:
        return palette.color(QPalette::Active, QPalette::ToolTipText);
    }
    return palette.color(QPalette::Active, QPalette::Window);
}
#endif

// A default Windows desktop's colours: the window's look where no theme
// gives another (Windows asks the system instead).
[[maybe_unused]] TColor DefaultColorOf(TSystemColorName name) {
    switch (name) {
    case TSystemColorName::BtnFace:
        return 0xFFF0F0F0;
    case TSystemColorName::BtnText:
    case TSystemColorName::WindowText:
    case TSystemColorName::InfoText:
        return 0xFF000000;
    case TSystemColorName::Window:
    case TSystemColorName::HighlightText:
    case TSystemColorName::BtnHighlight:
        return 0xFFFFFFFF;
    case TSystemColorName::Highlight:
        return 0xFF0078D7;
    case TSystemColorName::BtnShadow:
        return 0xFFA0A0A0;
    case TSystemColorName::GrayText:
        return 0xFF6D6D6D;
    case TSystemColorName::InfoBk:
        return 0xFFFFFFE1;
    }
    return 0xFFF0F0F0;
}

// Relative luminance from 0 for black to 1 for white, as the three weights add up to 1. Alpha is
// ignored.
double Luminance(TColor color) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        // Undoes the sRGB curve: channel values 0 to 10 fall on the straight part, and 128 gives
        // about 0.216, not 0.5.
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(color)) + 0.7152 * channel(qGreen(color)) +
           0.0722 * channel(qBlue(color));
}
} // namespace

TSystemColor::operator TColor() const {
    return ColorToRGB(*this);
}

TColor ColorToRGB(TSystemColor color) {
#ifdef _WIN32
    const COLORREF value = GetSysColor(SystemIndexOf(color.Name));
    // A COLORREF holds red in its lowest byte, the reverse of TColor, so the channels are taken
    // apart and put together again; qRgb also sets alpha to 0xFF.
    return qRgb(GetRValue(value), GetGValue(value), GetBValue(value));
#else
    // The cast also fails when there is no application object or only a console one, so the
    // palette is read only where a GUI application exists.
    if (!desktopGivesColors || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return DefaultColorOf(color.Name);
    return PaletteColorOf(QGuiApplication::palette(), color.Name).rgb();
#endif
}

// Affects later conversions only; a TColor already obtained keeps its value.
void SetDesktopGivesColors(bool gives) {
    desktopGivesColors = gives;
}

bool DesktopGivesColors() {
    return desktopGivesColors;
}

double ContrastRatio(TColor a, TColor b) {
    const double la = Luminance(a), lb = Luminance(b);
    // The order of the arguments does not matter. Adding 0.05 keeps the divisor above zero for
    // black: white on black gives 1.05 / 0.05 = 21, clSilver on white about 1.05 / 0.577 = 1.8.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
