// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolio.h"

#include "store/catalogue.h"

#include <QString>
#include <QStringList>

#include <vector>

// zarvesta-catalogue remove FOLDER FILM...: deletes films by their numbers
// ("3") and ranges ("3-7"), all or nothing; their poster files stay.

// The film numbers that the arguments name, each once, in increasing order.
// Raises TArgumentError for an argument that is neither a number nor a range
// of two numbers, the lower first.
std::vector<unsigned> FilmNumbersOf(const QStringList& films);

// Deletes the films from the loaded tables (DeleteFilms), or with `dryRun`
// only checks them, and returns what it says of them. Raises Exception,
// deleting nothing, when a number holds no film.
QString RemoveFilms(TCatalogue& catalogue, const std::vector<unsigned>& films, bool dryRun);

QString RemoveHelp();
int RunRemove(const QStringList& args, TToolIo& io, TCatalogue& catalogue);
