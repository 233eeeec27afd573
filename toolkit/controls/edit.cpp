// SPDX-License-Identifier: GPL-3.0-or-later
#include "edit.h"

// Passes only the parent on; the text stays in QLineEdit.
TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {}
