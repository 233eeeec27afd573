// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolio.h"

#include "store/catalogue.h"

#include <QString>
#include <QStringList>

// zarvesta-catalogue demo FOLDER: a catalogue of made-up films with posters.

QString DemoHelp();
int RunDemo(const QStringList& args, TToolIo& io, TCatalogue& catalogue);
