// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The poster files on disk in a catalogue folder.

// The names (with ".jpg") of the poster files in FOLDER/base/posters: the files
// whose names end in ".jpg", sorted; none when there is no such folder.
QStringList PosterFilesOnDisk(const QString& folder);
