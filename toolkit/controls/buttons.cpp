// SPDX-License-Identifier: GPL-3.0-or-later
#include "buttons.h"

#include <QKeyEvent>

TButton::TButton(QWidget* parent) : QPushButton(parent) {
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick)
            OnClick(this);
    });
}

// Return or the keypad's Enter, with no Shift, Ctrl or Alt held, clicks the
// focused button at once; Space clicks it when released, as Qt does.
void TButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent) {
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QToolButton::clicked, this, [this] {
        if (groupIndex_ != 0)
            SetDown(true);
        if (OnClick)
            OnClick(this);
    });
}

void TSpeedButton::SetGroupIndex(int index) {
    groupIndex_ = index;
    setCheckable(index != 0);
}

void TSpeedButton::SetDown(bool down) {
    if (down && groupIndex_ != 0 && parentWidget()) {
        for (TSpeedButton* other :
             parentWidget()->findChildren<TSpeedButton*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (other != this && other->groupIndex_ == groupIndex_)
                other->setChecked(false);
        }
    }
    setChecked(down);
}
