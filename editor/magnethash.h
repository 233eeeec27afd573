// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The info-hash of a pasted magnet link: the 40 characters after the 20 of
// "magnet:?xt=urn:btih:". The prefix is not checked and the rest of the link
// (a display name, trackers) is ignored.

// Characters 21 to 60 of the line, counted from 1; fewer when the line is
// shorter, none when it has 20 characters or fewer.
QByteArray HashFromMagnetLine(QByteArrayView line);
