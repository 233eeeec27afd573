// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Makes Qt's accessibility give the grid, the picture and the panel controls
// their own interfaces (tables with cells, pictures with parts, panels with
// a press action). The controls call it when they are made; once is enough.
void InstallControlAccessibility();
