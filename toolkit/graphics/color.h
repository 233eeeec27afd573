// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRgb>

// Colours as the forms name them; opaque RGB values.
using TColor = QRgb;

inline constexpr TColor clBlack = 0xFF000000;
inline constexpr TColor clWhite = 0xFFFFFFFF;
inline constexpr TColor clGreen = 0xFF008000;
inline constexpr TColor clSilver = 0xFFC0C0C0;
inline constexpr TColor clBlue = 0xFF0000FF;
inline constexpr TColor clMaroon = 0xFF800000;
inline constexpr TColor clNavy = 0xFF000080;
inline constexpr TColor clBtnFace = 0xFFF0F0F0;
inline constexpr TColor clWindowText = 0xFF000000;
