// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/controls/form.h"

#include <QPlainTextEdit>
#include <QStringList>

// A multi-line edit box. Its lines are the lines as displayed: with word wrap
// on, a text wider than the box counts as several lines. As in a memo whose
// text ends with a line break, the empty place after the last break is no line.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent);

    void SetWordWrap(bool wrap);
    bool WordWrap() const { return wordWrap_; }
    // When false, Enter inserts no line break; Ctrl+Enter still does.
    void SetWantReturns(bool want) { wantReturns_ = want; }
    void SetVerticalScrollBar(bool shown);

    // The displayed lines, each without its line break.
    QStringList Lines() const;
    // Line index of Lines(), or an empty text beyond the last line.
    QString Line(int index) const;
    int LineCount() const { return static_cast<int>(Lines().size()); }

    // Removes every line; raises no OnChange.
    void Clear();
    // Appends one line after the existing ones; an empty text appends an empty line.
    void LinesAdd(const QString& line);
    QString Text() const { return toPlainText(); }
    void SetText(const QString& text);
    // Scrolls the view to the first line without moving the caret.
    void ScrollToTop();

    // Raised after each change the user makes to the text (typing, pasting, cutting).
    TNotifyEvent OnChange;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int WrapWidth() const;
    void ProgramEdit(const std::function<void()>& edit);

    bool wordWrap_ = true;
    bool wantReturns_ = true;
    bool programEdit_ = false;
};
