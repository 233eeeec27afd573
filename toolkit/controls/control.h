// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/graphics/color.h"

#include <QFont>
#include <QLatin1String>
#include <QRect>
#include <QWidget>

// Where a control sits in its parent: pinned to an edge, filling the rest, or at
// its own design position (alNone).
enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

void SetAlign(QWidget* control, TAlign align);
TAlign AlignOf(const QWidget* control);

// Creates a control of class T as a child of parent, under its object name.
template <typename T> T* Make(QWidget* parent, const char* name) {
    auto* control = new T(parent);
    control->setObjectName(QLatin1String(name));
    return control;
}

// Design position and size of a control, in its parent's client coordinates.
void SetBounds(QWidget* control, int left, int top, int width, int height);

// Shows or hides a control and lets its parent place its aligned children anew.
void SetControlVisible(QWidget* control, bool visible);

// Places the visible aligned children of parent inside clientRect. Top-aligned
// controls stack downwards in the order they were created, bottom-aligned ones
// upwards, then left, right, and a client-aligned control takes what is left.
// Children that host aligned controls of their own are placed in turn, at once,
// so the whole tree has its geometry even before the window is shown.
void AlignControls(QWidget* parent, QRect clientRect);

// A widget that places its aligned children within its client rectangle.
class TAlignHost {
public:
    virtual ~TAlignHost() = default;
    virtual QRect ClientRect() const = 0;
    void Realign();

protected:
    explicit TAlignHost(QWidget* self) : self_(self) {}

private:
    QWidget* self_;
};

// Realigns host's children when it is an align host; does nothing otherwise.
void RealignChildren(QWidget* widget);

// A font asked for by name and height in pixels (the platform's negative font
// heights are pixel sizes). Where the family is missing, a Liberation font of
// the same widths stands in (MS Sans Serif, Courier New, Times New Roman), so
// that captions keep to the room the forms give them; then fontconfig chooses.
QFont MakeFont(const QString& family, int pixelHeight, bool bold = false, bool italic = false);

// The background colour of a control (its window, base and button roles), which
// then fills its background, and its text colour (window text, text and button
// text). A system colour is taken again whenever the desktop's theme changes
// (ApplySystemColors).
void SetControlColor(QWidget* control, unsigned int rgb);
void SetFontColor(QWidget* control, unsigned int rgb);
void SetControlColor(QWidget* control, TSystemColor color);
void SetFontColor(QWidget* control, TSystemColor color);
// A text colour of the control's own where it can be read on background (a
// contrast of 4.5 at least), the desktop's fallback where the theme leaves it
// unreadable (a navy title on a dark face); weighed again at each change of
// the theme.
void SetReadableFontColor(QWidget* control, TColor own, TSystemColor background,
                          TSystemColor fallback);
// Gives the control the system colours it was given anew, as the theme has them now.
void ApplySystemColors(QWidget* control);
