// SPDX-License-Identifier: GPL-3.0-or-later
#include "files.h"

#include <QFileInfo>

// Symbolic links are followed, so a dangling one gives false.
bool FileExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}
