// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

// Told once, on the thread that opened the URI, when the desktop could not hand
// it on: no program takes its scheme, or the opener failed. It may come before
// OpenUri returns or later, from the event loop.
using TUriFailure = std::function<void()>;

// Hands a URI to the desktop's registered handler and returns at once, without
// waiting for the handler; failed hears of a failure the desktop reports. Tests
// replace the opener to read the URI and to fail on purpose.
using TUriOpener = std::function<void(const QString& uri, const TUriFailure& failed)>;

void OpenUri(const QString& uri, TUriFailure failed = {});

// Installs an opener; an empty one restores the desktop's. Returns the previous one.
TUriOpener SetUriOpener(TUriOpener opener);
