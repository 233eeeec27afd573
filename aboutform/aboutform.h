// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/controls/form.h"

#include <cstdint>

class TButton;
class TImage;
class TLabel;
class TMemo;

// The modal window with the program's title and the number of films.
class TAbout : public TForm {
    Q_OBJECT
public:
    TAbout();

    TLabel* Label1;
    TButton* Button1;
    TMemo* Memo1;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label4;
    TImage* Image1;

    // The number of films to show; written by the main window before every showing.
    uint16_t FilmCount = 0;

    void Button1Click(QObject* Sender);
    void FormShow(QObject* Sender);

private:
    void DrawLogo();
    // Centres the window over the main window at its first showing only; later
    // showings keep the place it had when it was last hidden.
    void TakePlace();

    bool placed_ = false;
};

extern TAbout* About;
