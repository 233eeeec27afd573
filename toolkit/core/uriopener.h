// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

// Hands a URI to the desktop's registered handler and returns at once, without
// waiting for it and without reporting whether it worked. Tests replace the
// opener to read the URI.
using TUriOpener = std::function<void(const QString& uri)>;

void OpenUri(const QString& uri);

// Installs an opener; an empty one restores the desktop's. Returns the previous one.
TUriOpener SetUriOpener(TUriOpener opener);
