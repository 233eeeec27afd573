// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/controls/form.h"

#include <QComboBox>
#include <QStringList>
#include <QVariant>

// A drop-down list of fixed items, each with a value of its own. OnChange is
// raised when the user picks another item (the list, the arrow keys, the
// wheel), never by the program's writes. Escape while its list is open closes
// only the list, whatever key of the window Escape is besides.
class TComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBox(QWidget* parent);

    int ItemIndex() const { return currentIndex(); }
    // Selects an item without raising OnChange.
    void SetItemIndex(int index);
    // Replaces every item, keeping the one whose value is `keep` selected
    // when there is one and the first item otherwise; raises nothing.
    void SetItems(const QStringList& captions, const QList<QVariant>& values, const QVariant& keep);
    QVariant ItemValue() const { return currentData(); }

    TNotifyEvent OnChange;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool writing_ = false;
};
