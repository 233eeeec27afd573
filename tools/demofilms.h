#pragma once

#include "demorandom.h"

#include "toolkit/graphics/color.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// The invented films of the demo catalogue, as texts before they reach the tables.

inline constexpr int DemoDefaultFilms = 120;
inline constexpr std::uint64_t DemoDefaultSeed = 1930;
// The longest description line and the most lines of one description: what a
// description line and a description row of the catalogue hold.
inline constexpr int DemoLineLength = 80;
inline constexpr int DemoMostLines = 32;
inline constexpr int DemoHashLength = 40;

struct TDemoFilm {
    QString Title;
    QString Category;
    QString Year;     // 1930 to 2020
    QString Duration; // "01:24:00"
    QString Premiere;
    QString Director;
    QStringList Cast; // 1 to 4 lines of at most 80 characters
    bool IsFilm = false;
    bool IsCartoon = false;
    bool IsSoviet = false;
    bool IsRussian = false;
    QString PosterName;           // 10 digits and small Latin letters
    QString MagnetHash;           // 40 hexadecimal digits
    QStringList Description;      // 1 to 32 lines of at most 80 characters
    TColor PosterColor = clBlack; // the field the poster is painted on
};

// Invents `count` films (1 to MaxFilms) from the seed: the same seed gives the
// same films. The poster names differ from each other, and the descriptions
// together fit the description lines table.
std::vector<TDemoFilm> MakeDemoFilms(int count, std::uint64_t seed);

// A fresh poster name: 10 characters, each one of the 36 digits and small Latin
// letters with the same chance.
QString DrawDemoPosterName(TDemoRandom& random);
