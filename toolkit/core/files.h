// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// True for an existing file; false for a missing path or a folder.
bool FileExists(const QString& path);
