// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolcatalogue.h"
#include "toolio.h"

#include "store/catalogue.h"

#include <QString>
#include <QStringList>

// zarvesta-catalogue poster FOLDER FILM IMAGE: a film's new poster from a JPEG.

// Makes the poster of the picture as the window's poster import does, writes it
// under a new name and gives film `film` (1 .. NextFilm - 1) that name; only its
// PosterName changes. Returns the name. On an error nothing is changed.
QString GivePoster(TCatalogue& catalogue, const QString& folder, int film, const QString& image,
                   TLinksOut links = TLinksOut::Refuse);

QString PosterHelp();
int RunPoster(const QStringList& args, TToolIo& io, TCatalogue& catalogue);
