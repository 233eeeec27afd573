// SPDX-License-Identifier: GPL-3.0-or-later
#include "memo.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetWordWrap(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!programEdit_ && OnChange)
            OnChange(this);
    });
}

// The scroll bars are set on their own: a memo without word wrap still
// scrolls sideways with its caret when it has no horizontal bar.
void TMemo::SetWordWrap(bool wrap) {
    wordWrap_ = wrap;
    setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TMemo::SetVerticalScrollBar(bool shown) {
    setVerticalScrollBarPolicy(shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

int TMemo::WrapWidth() const {
    // The width the view wraps at, worked out from the box's own geometry so
    // that the lines are right before the box is first shown.
    int width = contentsRect().width();
    if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        width -= verticalScrollBar()->sizeHint().width();
    width -= 2 * static_cast<int>(document()->documentMargin());
    return qMax(1, width);
}

QStringList TMemo::Lines() const {
    QStringList lines;
    const int width = WrapWidth();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (!wordWrap_ || text.isEmpty()) {
            lines << text;
            continue;
        }
        QTextLayout layout(text, font());
        QTextOption option(document()->defaultTextOption());
        option.setWrapMode(wordWrapMode());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << text.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    // The empty place after a final line break is no line.
    if (!lines.isEmpty() && lines.back().isEmpty() && document()->lastBlock().text().isEmpty())
        lines.removeLast();
    return lines;
}

QString TMemo::Line(int index) const {
    const QStringList lines = Lines();
    return index >= 0 && index < lines.size() ? lines[index] : QString();
}

void TMemo::ProgramEdit(const std::function<void()>& edit) {
    const bool was = programEdit_;
    programEdit_ = true;
    edit();
    programEdit_ = was;
}

void TMemo::Clear() {
    ProgramEdit([this] { QPlainTextEdit::clear(); });
}

void TMemo::SetText(const QString& text) {
    ProgramEdit([&] { setPlainText(text); });
}

void TMemo::LinesAdd(const QString& line) {
    ProgramEdit([&] {
        QTextCursor cursor(document());
        cursor.movePosition(QTextCursor::End);
        if (!document()->isEmpty() && !document()->lastBlock().text().isEmpty())
            cursor.insertText(QStringLiteral("\n"));
        cursor.insertText(line + QLatin1Char('\n'));
    });
}

void TMemo::ScrollToTop() {
    verticalScrollBar()->setValue(0);
}

void TMemo::keyPressEvent(QKeyEvent* event) {
    if (!wantReturns_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Return alone goes on to the window; with Ctrl held it still breaks
        // the line, as the platform's memo does.
        if (event->modifiers() & Qt::ControlModifier) {
            textCursor().insertBlock();
            ensureCursorVisible();
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}
