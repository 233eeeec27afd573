// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/controls/form.h"

#include <QString>

class TButton;
class TLabel;
class TMemo;

// What the main window's keys and mouse do, one line each: the text of the
// keys window.
QString WindowKeysText();

// The modal window that F1 opens over the main window: the keys and the mouse
// actions of the window, closed by Escape, Enter or its button.
class TKeysForm : public TForm {
    Q_OBJECT
public:
    // Centred over owner at each opening.
    explicit TKeysForm(QWidget* owner);

    TLabel* Label1;
    TMemo* Memo1;
    TButton* Button1;

    void Button1Click(QObject* Sender);

private:
    QWidget* owner_;
};
