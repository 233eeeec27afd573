// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

class QWidget;

// The platform's folder chooser, modal over parent's window, opening in start:
// the folder chosen, or an empty text when the user cancels.
QString SelectFolder(QWidget* parent, const QString& caption, const QString& start);

// Tests give the chooser its next answer instead of showing it: a folder, or
// no folder (cancelled). Used up by one SelectFolder.
void SetNextFolderAnswer(std::optional<QString> answer);
