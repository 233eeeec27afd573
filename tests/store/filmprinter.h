// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/filmstore.h"

#include <ostream>

// Prints a film field by field, so that a comparison of two films that fails
// shows which field differs. Every test that compares films includes it.
void PrintTo(const TFilmFields& film, std::ostream* out);
