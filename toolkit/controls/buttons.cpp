#include "buttons.h"

TButton::TButton(QWidget* parent) : QPushButton(parent) {
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick)
            OnClick(this);
    });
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
