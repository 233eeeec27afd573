// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/controls/form.h"

#include <QCheckBox>

// A check box. A click or the Space key toggles it and then raises OnClick; a
// write of Checked that changes the state raises OnClick too, at once, inside
// the write. Writing the state it already has raises nothing.
class TCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TCheckBox(QWidget* parent);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked);

    TNotifyEvent OnClick;
};
