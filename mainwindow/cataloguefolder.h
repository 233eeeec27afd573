// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Checks of a catalogue folder (the folder that holds "base") before the
// window opens it, and the demo catalogue for the user's own folder.

// Why the catalogue in folder cannot be read, in the program's Russian; empty
// when it can. A folder that does not exist, is no folder, or may not be
// listed or entered cannot; nor can one whose "base", or one of whose
// catalogue files, is there but is of the wrong kind or may not be read. A
// missing "base" or file is an empty catalogue, which can.
QString UnreadableCatalogue(const QString& folder);

// True when the folder holds a catalogue: any of its three files exists.
bool HoldsCatalogue(const QString& folder);

// The catalogue tool beside the program: in programFolder itself (installed),
// in its "tools" folder (a build tree), or else on the PATH. Empty when none
// is found.
QString CatalogueToolPath(const QString& programFolder);

// Writes the demo catalogue into folder with the catalogue tool at toolPath
// ("zarvesta-catalogue demo FOLDER"), waiting for it. Returns the message of
// a failure, in the program's Russian with the tool's own words; empty when
// it was written.
QString WriteDemoCatalogue(const QString& toolPath, const QString& folder);
