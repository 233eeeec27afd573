// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeySequence>

#include <functional>

class QShortcut;
class QWidget;

// A key of a window that works whichever of the window's controls has the
// focus: a control that would take the key for itself (a one-line box takes
// Ctrl+E as "end of line") lets it through to the window. The action runs
// while the window is the active one and no modal window shadows it.
QShortcut* AddWindowKey(QWidget* window, const QKeySequence& key, std::function<void()> action);
