// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolio.h"

#include "store/catalogue.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// "site": the catalogue as a static web page that any browser shows from the
// disk or from a web server, with the wall, the details, find, filter and
// order. It only reads the catalogue.

// The list in OUT of the files the command made, so that a later run replaces
// those and nothing else.
inline constexpr const char* SiteListName = "zarvesta-site.txt";

// The page's texts, HTML-escaped where they go into markup.
QString HtmlEscaped(const QString& text);
// index.html with the title.
QByteArray SitePage(const QString& title);
// films.js: the title and every film of the loaded tables, each with the name
// of its poster file in OUT/posters (without ".jpg") where `posters` has one.
QByteArray SiteFilmsScript(const TCatalogue& catalogue, const QString& title,
                           const QHash<int, QString>& posters);

QString SiteHelp();
int RunSite(const QStringList& args, TToolIo& io, TCatalogue& catalogue);
