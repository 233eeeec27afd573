// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/controls/form.h"

#include <QPushButton>
#include <QToolButton>

// A push button; OnClick runs on every click (mouse, Space or Enter on focus).
class TButton : public QPushButton {
    Q_OBJECT
public:
    explicit TButton(QWidget* parent);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }

    TNotifyEvent OnClick;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A push button that could carry a picture; the program sets none.
class TBitBtn : public TButton {
    Q_OBJECT
public:
    using TButton::TButton;
};

// A two-state button. Buttons of one parent with the same group index form an
// exclusive group: pressing one releases the others, and a click on the one
// that is down leaves it down and still raises OnClick.
class TSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget* parent);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    void SetGroupIndex(int index);
    bool Down() const { return isChecked(); }
    void SetDown(bool down);

    TNotifyEvent OnClick;

private:
    int groupIndex_ = 0;
};
