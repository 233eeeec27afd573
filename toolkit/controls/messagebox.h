// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

// Shows an error box: caption, text, the stop icon and one OK button, modal for
// the whole application. Tests replace the presenter to read the box instead.
using TMessagePresenter = std::function<void(const QString& caption, const QString& text)>;

void ShowErrorBox(const QString& caption, const QString& text);

// Installs a presenter; an empty one restores the real message box. Returns the
// presenter that was installed before.
TMessagePresenter SetMessagePresenter(TMessagePresenter presenter);

// Asks a question with the buttons Да and Нет, Нет the default and the answer
// to Escape, modal for the whole application; true for Да. Tests replace the
// asker to answer without a box.
using TQuestionAsker = std::function<bool(const QString& caption, const QString& text)>;

bool AskYesNo(const QString& caption, const QString& text);

// Installs an asker; an empty one restores the real message box. Returns the
// asker that was installed before.
TQuestionAsker SetQuestionAsker(TQuestionAsker asker);
