// SPDX-License-Identifier: GPL-3.0-or-later
#include "combobox.h"

#include <QAbstractItemView>
#include <QKeyEvent>

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!writing_ && OnChange)
            OnChange(this);
    });
    // The open list has the focus; its Escape is asked for as a shortcut first.
    view()->installEventFilter(this);
}

bool TComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view() && event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel)) {
        // Accepted: the list takes the key itself, and closes.
        event->accept();
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void TComboBox::SetItemIndex(int index) {
    writing_ = true;
    setCurrentIndex(index);
    writing_ = false;
}

void TComboBox::SetItems(const QStringList& captions, const QList<QVariant>& values,
                         const QVariant& keep) {
    writing_ = true;
    clear();
    // A caption without a matching entry in values gets an invalid QVariant.
    for (qsizetype i = 0; i < captions.size(); ++i)
        addItem(captions[i], values.value(i));
    const int kept = findData(keep);
    setCurrentIndex(kept >= 0 ? kept : 0);
    writing_ = false;
}
