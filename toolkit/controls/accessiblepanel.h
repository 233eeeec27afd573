// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleWidget>

class TPanel;

// A panel for assistive technology: a panel that takes clicks (OnClick) has a
// press action that runs them, as a click does.
class TPanelAccessible : public QAccessibleWidget {
public:
    explicit TPanelAccessible(TPanel* panel);

    QStringList actionNames() const override;
    QString localizedActionDescription(const QString& name) const override;
    void doAction(const QString& name) override;

private:
    TPanel* Panel() const;
};
