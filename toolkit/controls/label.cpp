// SPDX-License-Identifier: GPL-3.0-or-later
#include "label.h"

// Shows its caption as plain text, markup included, and resizes to fit.
TLabel::TLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

void TLabel::SetCaption(const QString& caption) {
    setText(caption);
    adjustSize();
}

void TLabel::SetRightAligned(int right, int top) {
    adjustSize();
    // Right 100 and width 30 give left 70.
    move(right - width(), top);
}
