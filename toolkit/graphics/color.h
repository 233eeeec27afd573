// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRgb>

// Colours as the forms name them; opaque RGB values.
using TColor = QRgb;

// The named colours: the same on every desktop.
inline constexpr TColor clBlack = 0xFF000000;
inline constexpr TColor clWhite = 0xFFFFFFFF;
inline constexpr TColor clGreen = 0xFF008000;
inline constexpr TColor clSilver = 0xFFC0C0C0;
inline constexpr TColor clBlue = 0xFF0000FF;
inline constexpr TColor clMaroon = 0xFF800000;
inline constexpr TColor clNavy = 0xFF000080;

// The system colours: the user's, as the desktop's theme gives them (dark,
// high contrast), read each time one is used. On Windows they are the system
// colours; elsewhere the application's palette once the desktop has given it
// one (SetDesktopGivesColors), and until then the values of a default Windows
// desktop.
enum class TSystemColorName {
    BtnFace,       // the face of windows, panels and buttons
    BtnText,       // text on it, in buttons
    Window,        // the background of text boxes
    WindowText,    // text in windows and boxes
    Highlight,     // a selection
    HighlightText, // text in a selection
    BtnShadow,     // the dark edge of a bevel
    BtnHighlight,  // the light edge of a bevel
    GrayText,      // text that is not available
    InfoBk,        // a tool tip
    InfoText,      // text in a tool tip
};

class TSystemColor {
public:
    constexpr explicit TSystemColor(TSystemColorName name) : Name(name) {}
    // The colour as the desktop gives it now.
    operator TColor() const; // NOLINT(google-explicit-constructor): used as a colour
    TSystemColorName Name;
};

inline constexpr TSystemColor clBtnFace{TSystemColorName::BtnFace};
inline constexpr TSystemColor clBtnText{TSystemColorName::BtnText};
inline constexpr TSystemColor clWindow{TSystemColorName::Window};
inline constexpr TSystemColor clWindowText{TSystemColorName::WindowText};
inline constexpr TSystemColor clHighlight{TSystemColorName::Highlight};
inline constexpr TSystemColor clHighlightText{TSystemColorName::HighlightText};
inline constexpr TSystemColor clBtnShadow{TSystemColorName::BtnShadow};
inline constexpr TSystemColor clBtnHighlight{TSystemColorName::BtnHighlight};
inline constexpr TSystemColor clGrayText{TSystemColorName::GrayText};
inline constexpr TSystemColor clInfoBk{TSystemColorName::InfoBk};
inline constexpr TSystemColor clInfoText{TSystemColorName::InfoText};

// The RGB value of a system colour now.
TColor ColorToRGB(TSystemColor color);

// Whether the application's palette is the desktop's own (a theme gave one)
// rather than the toolkit's built-in one; the controls' layer tells. Where it
// is not, the system colours keep their default values.
void SetDesktopGivesColors(bool gives);
bool DesktopGivesColors();

// The contrast of two colours as the accessibility guidelines measure it,
// from 1 (the same) to 21 (black on white); text wants 4.5 at least.
double ContrastRatio(TColor a, TColor b);
