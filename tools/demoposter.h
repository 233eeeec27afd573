// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "demofilms.h"

class TBitmap;

// Paints the film's poster on the bitmap, resized to the poster size (180 x 250): a field of the
// film's colour with a frame, the title, the kind of film and the year.
void DrawDemoPoster(const TDemoFilm& film, TBitmap& bitmap);
