// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowkeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

namespace {
const QString kFilterName = QStringLiteral("WindowKeyFilter");

// Watches the keys a focused control is asked whether it wants before they
// become shortcuts, and says no for the window's own keys.
class TWindowKeyFilter : public QObject {
public:
    explicit TWindowKeyFilter(QWidget* window) : QObject(window), window_(window) {
        setObjectName(kFilterName);
        qApp->installEventFilter(this);
    }

    void Add(const QKeyCombination& key) { keys_.append(key); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType())
            return false;
        const auto* widget = static_cast<QWidget*>(watched);
        if (widget == window_ || widget->window() != window_)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!keys_.contains(key->keyCombination()))
            return false;
        // Not accepted: the shortcut map gets the key; stopped: the control
        // never claims it.
        event->ignore();
        return true;
    }

private:
    QPointer<QWidget> window_;
    QList<QKeyCombination> keys_;
};

TWindowKeyFilter* FilterOf(QWidget* window) {
    if (QObject* filter = window->findChild<QObject*>(kFilterName, Qt::FindDirectChildrenOnly))
        return static_cast<TWindowKeyFilter*>(filter);
    return new TWindowKeyFilter(window);
}
} // namespace

QShortcut* AddWindowKey(QWidget* window, const QKeySequence& key, std::function<void()> action) {
    auto* shortcut = new QShortcut(key, window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, std::move(action));
    FilterOf(window)->Add(key[0]);
    return shortcut;
}
