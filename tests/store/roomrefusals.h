// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/catalogue.h"

#include <ostream>
#include <vector>

// The table that is full when the store refuses a film for want of room: the
// films, or the description lines.
enum class TFullTable { FilmSlots, Lines };

// A store of a film that the tables have no room for: the store itself and the
// window's store refuse it alike, with the message and without a write.
struct TRoomRefusal {
    const char* Name;
    TFullTable Full;
    int Slot;  // the film number stored into (a row of the window's list)
    int Lines; // the film's description lines
    const char* Message;
};

void PrintTo(const TRoomRefusal& refusal, std::ostream* out);

// Empties the tables of the catalogue given (or the program's) and fills the
// one that the refusal needs full: every film slot taken (the films themselves
// empty), or every description line owned by a film: films 1 to 255 own 32
// lines each, film 256 owns 30, film 257 two and film 258 none.
void FillTable(TCatalogue& catalogue, TFullTable full);
void FillTable(TFullTable full);

// Every refusal for want of room, of a new film and of a replaced one.
const std::vector<TRoomRefusal>& RoomRefusals();
