// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

// The answer to the question asked before the main window drops unsaved stores.
enum class TSaveAnswer { Yes, No, Cancel };

// Asks a question with the buttons Yes, No and Cancel, modal for the whole
// application. Tests replace it to answer without a box.
using TSaveQuestion = std::function<TSaveAnswer(const QString& caption, const QString& text)>;

// Installs a question; an empty one restores the real message box. Returns the
// question that was installed before.
TSaveQuestion SetSaveQuestion(TSaveQuestion question);
// The question itself: the installed one, or the message box.
TSaveAnswer AskSaveQuestion(const QString& caption, const QString& text);
// Yes or No, Yes true, No the default: the save's questions before it replaces
// files that another program changed or writes through a link out of the
// catalogue folder. An installed question answers it too.
bool AskReplaceQuestion(const QString& caption, const QString& text);
