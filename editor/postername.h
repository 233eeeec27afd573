#pragma once

#include <QString>

#include <cstdint>
#include <string_view>

// Random names for imported posters: 10 characters of digits and small Latin
// letters, valid file names everywhere and exactly a full poster-name field.

inline constexpr std::string_view PosterNameAlphabet = "0123456789abcdefghijklmnopqrstuvwxyz";
inline constexpr int PosterNameSize = 10;

// Seeds the program's one generator from the system's entropy source, so that
// the names differ from run to run. Called once at start-up.
void Randomize();

// Seeds the generator with a fixed value, so that a test can repeat a sequence.
void RandomizeWithSeed(uint32_t seed);

// A new name of 10 characters, each drawn independently and uniformly from the
// 36 of PosterNameAlphabet. A draw before any seeding seeds from the entropy
// source first, so names never repeat a fixed sequence.
QString RandomPosterName();
