// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/controls/control.h"

#include <QGroupBox>

// A framed box with a caption that places its aligned children inside the frame.
class TGroupBox : public QGroupBox, public TAlignHost {
    Q_OBJECT
public:
    explicit TGroupBox(QWidget* parent);

    QString Caption() const { return title(); }
    void SetCaption(const QString& caption);
    QRect ClientRect() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
