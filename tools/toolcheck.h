// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolio.h"

#include "store/catalogue.h"

#include <QString>
#include <QStringList>

#include <vector>

// zarvesta-catalogue check FOLDER: every problem an author or a reader would
// meet in the catalogue, one line each.

struct TProblem {
    int Film = 0; // 0: a problem of no one film (a poster file no film names)
    QString Text;
};

// The problems of the loaded tables and of FOLDER's poster files, by film number
// (those of no film last). Each poster file named by a film is decoded once,
// the files on every core; `progress` shows the files done when given.
std::vector<TProblem> CheckCatalogue(const TCatalogue& catalogue, const QString& folder,
                                     TProgress* progress = nullptr);

// "film N: text", or the text alone for a problem of no film.
QString FormatProblem(const TProblem& problem);

QString CheckHelp();
int RunCheck(const QStringList& args, TToolIo& io, TCatalogue& catalogue);
