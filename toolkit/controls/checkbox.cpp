// SPDX-License-Identifier: GPL-3.0-or-later
#include "checkbox.h"

// Qt's setChecked emits no clicked signal, so SetChecked calls OnClick itself, after the state has
// changed.
TCheckBox::TCheckBox(QWidget* parent) : QCheckBox(parent) {
    connect(this, &QCheckBox::clicked, this, [this] {
        if (OnClick)
            OnClick(this);
    });
}

void TCheckBox::SetChecked(bool checked) {
    if (checked == isChecked())
        return;
    setChecked(checked);
    if (OnClick)
        OnClick(this);
}
