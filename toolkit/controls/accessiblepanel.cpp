// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessiblepanel.h"

#include "toolkit/controls/panel.h"

// Gives a panel's accessible interface a press action while the panel has an OnClick handler. Each
// action method tests OnClick anew, so the action comes and goes with the handler; other names go
// on to QAccessibleWidget.
TPanelAccessible::TPanelAccessible(TPanel* panel) : QAccessibleWidget(panel) {}

TPanel* TPanelAccessible::Panel() const {
    return static_cast<TPanel*>(widget());
}

// Press first, the widget's own actions (its context menu's) after it.
QStringList TPanelAccessible::actionNames() const {
    QStringList names = QAccessibleWidget::actionNames();
    if (Panel()->OnClick)
        names.prepend(pressAction());
    return names;
}

QString TPanelAccessible::localizedActionDescription(const QString& name) const {
    if (name == pressAction() && Panel()->OnClick)
        return QStringLiteral("Нажать");
    return QAccessibleWidget::localizedActionDescription(name);
}

void TPanelAccessible::doAction(const QString& name) {
    if (name == pressAction() && Panel()->OnClick) {
        // A disabled panel swallows the press: it neither runs OnClick nor reaches the base class.
        if (Panel()->isEnabled())
            Panel()->OnClick(Panel());
        return;
    }
    QAccessibleWidget::doAction(name);
}
