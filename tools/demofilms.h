// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "demorandom.h"

#include "store/filmstore.h"
#include "toolkit/graphics/color.h"

#include <QString>

#include <cstdint>
#include <vector>

// The invented films of the demo catalogue, as texts before they reach the tables.

inline constexpr int DemoDefaultFilms = 120;
inline constexpr std::uint64_t DemoDefaultSeed = 1930;

// A film of the demo catalogue: its fields as the store takes them, and the
// colour of the field its poster is painted on. The year is 1930 to 2020, the
// running time like "01:24:00", the cast 1 to 4 lines (the rest empty), the
// poster name 10 digits and small Latin letters, the hash 40 hexadecimal
// digits, the description 1 to 32 lines; every text fits its field.
struct TDemoFilm {
    TFilmFields Fields;
    TColor PosterColor = clBlack;
};

// Invents `count` films (1 to MaxFilms) from the seed: the same seed gives the
// same films. The poster names differ from each other, and the descriptions
// together fit the description lines table.
std::vector<TDemoFilm> MakeDemoFilms(int count, std::uint64_t seed);

// A fresh poster name: 10 characters, each one of the 36 digits and small Latin
// letters with the same chance.
QString DrawDemoPosterName(TDemoRandom& random);
