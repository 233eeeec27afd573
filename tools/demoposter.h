#pragma once

#include "demofilms.h"

class TBitmap;

// The size of every poster of the catalogue.
inline constexpr int DemoPosterWidth = 180;
inline constexpr int DemoPosterHeight = 250;

// Paints the film's poster on the bitmap, resized to 180 x 250: a field of the
// film's colour with a frame, the title, the kind of film and the year.
void DrawDemoPoster(const TDemoFilm& film, TBitmap& bitmap);
