// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QWidget;

// The captions of a window's controls as its fonts and style draw them: one
// line for each caption that its control cuts off (a button's text must keep
// clear of the frame and the focus rectangle), that runs out of its parent,
// or that meets what a visible neighbour draws (a check box's box and text, a
// label's text, any other control whole). Empty when every caption fits.
QStringList CaptionClashes(const QWidget* window);
