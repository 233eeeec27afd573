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
