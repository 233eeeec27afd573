// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

// A label that sizes itself to its caption.
class TLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLabel(QWidget* parent);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);
    // Keeps the label's right edge at x while it sizes itself to its caption.
    void SetRightAligned(int right, int top);
};
