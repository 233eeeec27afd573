// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Makes Qt's accessibility give the grid, the picture and the panel controls
// their own interfaces (tables with cells, pictures with parts, panels with
// a press action). The application installs it once, before it makes its
// windows; a second call changes nothing. Without it the controls are Qt's
// plain widgets to assistive technology.
void InstallControlAccessibility();
